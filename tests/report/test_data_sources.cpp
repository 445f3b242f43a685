// The rows a report lists: an in-memory table read live, and query rows with their types.
#include <QTest>

#include "core/regional.h"
#include "core/report/report.h"
#include "core/ui/mem_table.h"
#include "test_classes.h"

using namespace report;

namespace {
// One data band with three cells side by side: tgl under a date pattern, n grouped with no
// decimals, and s as it comes. The fields are named in lower case while the sources below use
// upper-case columns, and the expected lines show they still match.
Layout oneLine() {
    Layout l;
    Band& d = l.addBand(BandKind::MasterData, 16);
    d.cells.push_back(Cell{0, 0, 80, 16}.formatted("dd/mm/yyyy").with({field("tgl")}));
    d.cells.push_back(Cell{80, 0, 80, 16}.formatted("#,0").with({field("n")}));
    d.cells.push_back(Cell{160, 0, 80, 16}.with({field("s")}));
    return l;
}

// Joins each run of three texts on page 1 into "a|b|c". This assumes every row yields exactly
// three texts in cell order; the i + 2 bound drops any trailing partial run.
QStringList linesOf(const BuiltReport& r) {
    QStringList out;
    const auto& texts = r.pages[0].texts;
    for (size_t i = 0; i + 2 < texts.size(); i += 3)
        out << texts[i].text + "|" + texts[i + 1].text + "|" + texts[i + 2].text;
    return out;
}
} // namespace

class DataSourcesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { core::setRegionalOverride(core::testRegional()); }
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }

    // The report holds the table itself rather than a copy of its rows, so each build sees the
    // rows the table has at that moment.
    void memTableIsReadAtEveryBuild() {
        ui::MemTable table({{"tgl", ui::FieldType::DateTime},
                            {"n", ui::FieldType::Integer},
                            {"s", ui::FieldType::Text, 5}});
        Report rep;
        rep.layout = oneLine();
        rep.setMasterData(std::make_shared<MemTableSource>(&table));
        QCOMPARE(rep.build()->pages[0].texts.size(), size_t(0)); // closed: no rows
        table.append();
        table.setValue("tgl", "03/04/2026");
        table.setValue("n", 1234567);
        table.setValue("s", "abcdefgh"); // cut to the field's width
        // Its three cells still produce three empty texts, which is why the second line reads
        // "||".
        table.append();                  // a row of nulls prints nothing
        QCOMPARE(linesOf(*rep.build()), (QStringList{"03/04/2026|1,234,567|abcde", "||"}));
        // Closing and reopening empties the table, so the next build lists only the one row
        // appended afterwards.
        table.close();
        table.open();
        table.append();
        table.setValue("n", 7);
        QCOMPARE(linesOf(*rep.build()), QStringList{"|7|"});
    }

    void queryRowsKeepTheirTypes() {
        using core::db::Value;
        // The second row has nulls for date and text and a 64-bit integer for n.
        std::vector<core::db::Row> rows{
            {Value::dateTime(46000.5), Value(2500.4), Value("  kas  ")},
            {Value(), Value(12LL), Value()},
        };
        Report rep;
        rep.layout = oneLine();
        rep.setMasterData(std::make_shared<RowsSource>(QStringList{"TGL", "N", "S"}, rows));
        // Under "#,0", 2500.4 rounds to "2,500". The spaces of "  kas  " stay because the part is
        // not trimmed, and the null date and text print nothing.
        QCOMPARE(linesOf(*rep.build()), (QStringList{"09/12/2025|2,500|  kas  ", "|12|"}));
        const BuiltReportPtr b = rep.build();
        // The date cell's text keeps its date flag.
        QVERIFY(b->pages[0].texts[0].isDate);
        QCOMPARE(b->pages[0].texts[1].number, 2500.4); // exports keep the unrounded number
    }

    void headerRowFollowsItsCurrentRow() {
        auto header = std::make_shared<RowsSource>(
            QStringList{"NOACCT"},
            std::vector<core::db::Row>{{core::db::Value("1101")}, {core::db::Value("1102")}});
        Layout l;
        l.addBand(BandKind::Title, 20)
            .cells.push_back(
                Cell{0, 0, 100, 20}.with({text("HISTORY "), field("cds_noacct", "noacct")}));
        Report rep;
        rep.layout = l;
        rep.setDataSet("CDS_NOACCT", header);
        QCOMPARE(rep.build()->pages[0].texts[0].text, QString("HISTORY 1101"));
        // Moving the data set's current row changes what the next build prints.
        header->setCurrentRow(1);
        QCOMPARE(rep.build()->pages[0].texts[0].text, QString("HISTORY 1102"));
        // With no rows left, the field prints nothing and only the literal text remains.
        header->reset({"NOACCT"}, {});
        QCOMPARE(rep.build()->pages[0].texts[0].text, QString("HISTORY "));
    }
};

// Registers the class with the shared test runner.
REGISTER_TEST(DataSourcesTest);
#include "test_data_sources.moc"
