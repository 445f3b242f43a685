// Paging and group breaks: which band lands on which page, with row numbers and totals.
#include <QTest>

#include "core/regional.h"
#include "core/report/report.h"
#include "core/ui/mem_table.h"
#include "test_classes.h"

using namespace report;

namespace {

// Every band shows one text naming it; data 200 high, so four rows fit under the title
// on page 1 and five on a continuation page (A4 portrait, 1122.5 high).
Layout pagingLayout() {
    // Page arithmetic: the page footer keeps its 50 at the bottom, leaving 1072.5 for other bands.
    // On page 1 the title, page header, master header and group header use 220, and four rows
    // bring this to 1020. A continuation page uses 50 for its header plus five rows of 200, a
    // total of 1050.
    Layout l;
    // Every cell sits at x 10, 300 wide, as high as its band.
    auto cell = [](std::vector<Part> parts, double h) {
        return Cell{10, 0, 300, h}.with(std::move(parts));
    };
    l.addBand(BandKind::Title, 100).cells.push_back(cell({text("T")}, 100));
    l.addBand(BandKind::PageHeader, 50).cells.push_back(cell({text("PH")}, 50));
    l.addBand(BandKind::MasterHeader, 30).cells.push_back(cell({text("MH")}, 30));
    Band& gh = l.addBand(BandKind::GroupHeader, 40);
    gh.groupField = "g";
    gh.cells.push_back(cell({text("GH:"), field("g")}, 40));
    l.addBand(BandKind::MasterData, 200)
        .cells.push_back(cell({text("D"), rowNumber(), text(":"), field("x")}, 200));
    l.addBand(BandKind::GroupFooter, 30).cells.push_back(cell({text("GF:"), total("x")}, 30));
    l.addBand(BandKind::MasterFooter, 30)
        .cells.push_back(cell({text("MF:"), total("x"), text("/"),
                               total([](const RowView& r) { return r.number("x") * 2; })},
                              30));
    l.addBand(BandKind::PageFooter, 50).cells.push_back(cell({text("PF:"), pageNumber()}, 50));
    return l;
}

// "A1 A2 B3": group A with x = 1 and 2, group B with x = 3.
std::shared_ptr<ValuesSource> rows(const QString& text) {
    // Each word is split into its first character as the group and the rest as x, so "B10" means
    // group B with x 10.
    auto src = std::make_shared<ValuesSource>(QStringList{"G", "X"});
    for (const QString& r : text.split(' ', Qt::SkipEmptyParts))
        src->append({Value(r.left(1)), Value(r.mid(1).toDouble())});
    return src;
}

// One string per page: its texts in order, joined by spaces.
QStringList pagesOf(const BuiltReport& r) {
    QStringList pages;
    for (const BuiltPage& p : r.pages) {
        QStringList texts;
        for (const TextItem& t : p.texts)
            texts << t.text;
        pages << texts.join(' ');
    }
    return pages;
}

} // namespace

class PaginatorTest : public QObject {
    Q_OBJECT
  private slots:
    // Every test in this class runs under the test regional settings, so grouping and dates print
    // alike.
    void initTestCase() { core::setRegionalOverride(core::testRegional()); }
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }

    void paging_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("pages");
        // With no rows, the master header, group bands and master footer are left out entirely.
        QTest::newRow("no rows: title, page header and footer only")
            << "" << QStringList{"T PH PF:1"};
        QTest::newRow("one group on one page")
            << "A1 A2" << QStringList{"T PH MH GH:A D1:1 D2:2 GF:3 MF:3/6 PF:1"};
        // Each group footer totals only its own group (3, then 4), while the master footer totals
        // all rows: 7 and 14.
        QTest::newRow("row numbers and totals per group")
            << "A1 A2 B4" << QStringList{"T PH MH GH:A D1:1 D2:2 GF:3 GH:B D1:4 GF:4 MF:7/14 PF:1"};
        // The fifth row would reach 1220, past 1072.5, so it starts page 2. That page repeats the
        // page header but not the title, the master header or the group header.
        QTest::newRow("a group runs on without its header again")
            << "A1 A2 A3 A4 A5 A6"
            << QStringList{"T PH MH GH:A D1:1 D2:2 D3:3 D4:4 PF:1",
                           "PH D5:5 D6:6 GF:21 MF:21/42 PF:2"};
        // After four rows at 1020 the group footer fits at 1050, but the master footer would reach
        // 1080, so it moves to page 2.
        QTest::newRow("a footer that does not fit moves on")
            << "A1 A1 A1 A1"
            << QStringList{"T PH MH GH:A D1:1 D2:1 D3:1 D4:1 GF:4 PF:1", "PH MF:4/8 PF:2"};
        // After the group footer at 1050, B's header would reach 1090, so it moves and starts page
        // 2 under the page header.
        QTest::newRow("a group header that does not fit moves on")
            << "A1 A1 A1 A1 B1"
            << QStringList{"T PH MH GH:A D1:1 D2:1 D3:1 D4:1 GF:4 PF:1",
                           "PH GH:B D1:1 GF:1 MF:5/10 PF:2"};
        // Three rows end at 820, then the footer reaches 850 and B's header 890. The next row
        // would reach 1090, so it moves on while B's header stays on page 1.
        QTest::newRow("a row that does not fit moves on, without its group header")
            << "A1 A1 A1 B1 B1"
            << QStringList{"T PH MH GH:A D1:1 D2:1 D3:1 GF:3 GH:B PF:1",
                           "PH D1:1 D2:1 GF:2 MF:5/10 PF:2"};
    }
    void paging() {
        QFETCH(QString, data);
        QFETCH(QStringList, pages);
        Report rep;
        rep.layout = pagingLayout();
        rep.setMasterData(rows(data));
        QCOMPARE(pagesOf(*rep.build()), pages);
    }

    // The page footer ends every page, and it is placed at the page height minus its own height of
    // 50.
    void pageFooterSitsAtTheBottom() {
        Report rep;
        rep.layout = pagingLayout();
        rep.setMasterData(rows("A1 A1 A1 A1 A1 A1"));
        const BuiltReportPtr built = rep.build();
        QCOMPARE(built->pageCount(), 2);
        for (const BuiltPage& p : built->pages) {
            QCOMPARE(p.texts.back().text.left(3), QString("PF:"));
            QCOMPARE(p.texts.back().y, float(rep.layout.page.height() - 50));
        }
        // Page header at the top of page 2, rows right below it.
        QCOMPARE(built->pages[1].texts[0].y, 0.0f);
        QCOMPARE(built->pages[1].texts[1].y, 50.0f);
    }

    // Groups by a computed value instead of a field, and checks that the master header prints only
    // once.
    void groupByExpressionAndMasterHeaderOnce() {
        Layout l = pagingLayout();
        Band* gh = l.band(BandKind::GroupHeader);
        gh->groupField.clear();
        // With groupField cleared, the expression decides the groups: x of 1 and 2 gives "small"
        // and x of 3 gives "big".
        gh->groupExpression = [](const RowView& r) {
            return Value(r.number("x") > 2 ? "big" : "small");
        };
        Report rep;
        rep.layout = l;
        rep.setMasterData(rows("A1 A2 A3"));
        const QStringList pages = pagesOf(*rep.build());
        QCOMPARE(pages.join(' ').count("MH"), 1);
        QCOMPARE(pages.join(' ').count("GH:"), 2);
        // The header cell still prints field g, so both groups show "GH:A" although the split
        // comes from the expression; the row number restarts at D1 in the second group.
        QVERIFY(pages[0].contains("GH:A D1:1 D2:2 GF:3 GH:A D1:3 GF:3"));
    }

    // References returned by addBand must stay valid while more bands are added; storage that
    // moved bands as it grew would fail these comparisons.
    void bandsStayPutWhileOthersAreAdded() {
        Layout l;
        Band& title = l.addBand(BandKind::Title, 20);
        Band& header = l.addBand(BandKind::PageHeader, 20);
        for (BandKind k : {BandKind::MasterHeader, BandKind::GroupHeader, BandKind::MasterData,
                           BandKind::GroupFooter, BandKind::MasterFooter, BandKind::PageFooter})
            l.addBand(k, 20);
        QCOMPARE(&title, l.band(BandKind::Title));
        QCOMPARE(&header, l.band(BandKind::PageHeader));
        // A change made through an earlier reference still reaches the layout that is copied into
        // the report.
        title.cells.push_back(Cell{0, 0, 100, 20}.with({text("T")}));
        Report rep;
        rep.layout = l;
        // No master data is set, yet the title still prints.
        QCOMPARE(rep.build()->pages[0].texts[0].text, QString("T"));
    }

    // A wrapped cell grows with its text and stretches its band; the next row then starts below
    // the grown band.
    void stretchedBandGrowsWithItsText() {
        Layout l;
        Band& d = l.addBand(BandKind::MasterData, 20);
        d.cells.push_back(Cell{10, 0, 60, 20}.wrapped().framed(Frame::All).with({field("x")}));
        d.cells.push_back(Cell{70, 0, 60, 20}.framed(Frame::All).with({text("n")}));
        Report rep;
        rep.layout = l;
        rep.setMasterData(std::make_shared<ValuesSource>(
            QStringList{"X"}, std::vector<std::vector<Value>>{
                                  {Value("short")},
                                  {Value("a rather long text that wraps onto several lines")},
                                  {Value("x")}}));
        const BuiltReportPtr built = rep.build();
        const BuiltPage& p = built->pages[0];
        // Each row yields two texts, so texts 2 and 3 belong to the long second row and text 4 to
        // the third row.
        QCOMPARE(p.texts[0].height, 20.0f);
        QVERIFY(p.texts[2].height > 40);
        QCOMPARE(p.texts[3].height, 20.0f); // a fixed cell keeps its height
        QCOMPARE(p.texts[4].y, p.texts[2].y + p.texts[2].height);
    }

    void variablesAndHeaderDataSets() {
        Layout l;
        Band& t = l.addBand(BandKind::Title, 40);
        t.cells.push_back(
            Cell{0, 0, 400, 20}
                .formatted("dd/mm/yyyy")
                .with({field("cds_nmlemb", "NMLEMB").trim(), text("|"), variable("TGL1")}));
        // Neither name is answered by the callback: "unknown" prints nothing and "x" falls back to
        // the list's field x, which is 7.
        t.cells.push_back(
            Cell{0, 20, 400, 20}.with({variable("unknown"), text("|"), variable("x")}));
        Report rep;
        rep.layout = l;
        rep.setMasterData(rows("A7"));
        rep.setDataSet("cds_nmlemb", std::make_shared<ValuesSource>(
                                         QStringList{"NMLEMB"},
                                         std::vector<std::vector<Value>>{{Value("  KOPERASI  ")}}));
        QStringList asked;
        // The callback sets a value only for names it knows. The layout asks for "TGL1", so the
        // name is compared without regard to case.
        rep.setVariables([&](const QString& name, QVariant& value) {
            asked << name;
            if (name.compare("tgl1", Qt::CaseInsensitive) == 0) value = QDate(2026, 3, 4);
        });
        const BuiltReportPtr built = rep.build();
        // An unanswered name falls back to a field of the list, else prints nothing.
        QCOMPARE(built->pages[0].texts[0].text, QString("KOPERASI|04/03/2026"));
        QCOMPARE(built->pages[0].texts[1].text, QString("|7"));
        QVERIFY(asked.contains("TGL1"));
    }

    // A field that neither the list nor any data set has makes build throw a ReportError that
    // names the field.
    void unknownFieldStopsTheBuild() {
        Layout l;
        l.addBand(BandKind::MasterData, 16)
            .cells.push_back(Cell{0, 0, 10, 16}.with({field("nope")}));
        Report rep;
        rep.layout = l;
        rep.setMasterData(rows("A1"));
        try {
            rep.build();
            QFAIL("built");
        } catch (const ReportError& e) {
            QVERIFY(e.message().contains("nope"));
        }
    }

    void builtMomentIsPrinted() {
        Layout l;
        // The build date and time come from the moment passed to build, not from the clock.
        l.addBand(BandKind::PageFooter, 20)
            .cells.push_back(Cell{0, 0, 300, 20}.with({buildDate(), text(" "), buildTime()}));
        Report rep;
        rep.layout = l;
        const BuiltReportPtr b = rep.build(QDateTime(QDate(2026, 1, 31), QTime(7, 5, 9)));
        QCOMPARE(b->pages[0].texts[0].text, QString("31/01/2026 07:05:09"));
    }

    // Pages are made when first read: in any order, and from the data and variables as
    // they were at the build, although the table, the layout and the answers have changed
    // since (a run that fails after refilling its table keeps showing the previous report).
    void pagesMadeLaterShowTheDataOfTheBuild() {
        // Groups A, B and C with six, five and one rows fill three pages.
        const QString data = "A1 A2 A3 A4 A5 A6 B7 B8 B9 B10 B11 C12";
        ui::MemTable table({{"g", ui::FieldType::Text}, {"x", ui::FieldType::Float}});
        // Reopening empties the table before the rows are appended.
        const auto fill = [&](const QString& rows) {
            table.close();
            table.open();
            for (const QString& r : rows.split(' ', Qt::SkipEmptyParts)) {
                table.append();
                table.setValue("g", r.left(1));
                table.setValue("x", r.mid(1).toDouble());
            }
        };
        Layout layout = pagingLayout();
        // The title's only cell now shows the variable judul, which is answered from title.
        layout.band(BandKind::Title)->cells.front().content = {variable("judul")};
        QString title = "KOPERASI";
        // Each call builds a new report from the table, layout and title as they are at that
        // moment.
        const auto build = [&] {
            Report rep;
            rep.layout = layout;
            rep.setMasterData(std::make_shared<MemTableSource>(&table));
            rep.setVariables([&](const QString&, QVariant& value) { value = title; });
            return rep.build(QDateTime(QDate(2026, 1, 31), QTime(7, 5, 9)));
        };
        fill(data);
        const BuiltReportPtr inOrder = build();
        const QStringList expected = pagesOf(*inOrder);
        QCOMPARE(expected.size(), 3);
        QVERIFY(expected.front().startsWith("KOPERASI PH MH GH:A D1:1"));

        const BuiltReportPtr later = build(); // no page made yet but the first
        // The table, the title and the layout all change before any page after the first is read.
        fill("Z99");
        title = "LAIN";
        layout = Layout();
        QStringList backwards;
        // Reading the pages from last to first must still produce the pages the first build made
        // in order.
        for (int p = later->pageCount() - 1; p >= 0; --p) {
            QStringList texts;
            for (const TextItem& t : later->pages[size_t(p)].texts)
                texts << t.text;
            backwards.prepend(texts.join(' '));
        }
        QCOMPARE(backwards, expected);
        // The whole built report compares equal to the one read in order.
        QVERIFY(*later == *inOrder);
        // A copy keeps the pages made and makes the rest alike.
        const BuiltReport copy = *later;
        QCOMPARE(pagesOf(copy), expected);
    }

    // A band that cannot be made fails the build, also one that stands on a later page only.
    void aBandOfALaterPageThatCannotBeMadeStopsTheBuild() {
        // The master footer reads a missing field through an expression. With six rows it would
        // stand only on page 2, yet build still throws.
        Layout l = pagingLayout();
        l.band(BandKind::MasterFooter)->cells.front().content = {
            expression([](const RowView& r) { return Value(r.number("nope")); })};
        Report rep;
        rep.layout = l;
        rep.setMasterData(rows("A1 A1 A1 A1 A1 A1"));
        try {
            rep.build();
            QFAIL("built");
        } catch (const ReportError& e) {
            QVERIFY(e.message().contains("nope"));
        }
    }
};

// Registers the class with the shared test runner.
REGISTER_TEST(PaginatorTest);
#include "test_paginator.moc"
