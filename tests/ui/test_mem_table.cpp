// In-memory tables and the grid model over them.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/error.h"
#include "core/formats.h"
#include "core/regional.h"
#include "core/ui/mem_table.h"
#include "test_classes.h"

// Lets ui::FieldType be held in a QVariant and passed through Qt's meta-type system.
Q_DECLARE_METATYPE(ui::FieldType)

namespace {

// Column order matters: setValueAt and fieldIndex address fields by position, so "kode" is 0,
// "tgl" 1, "jumlah" 2 and "nomor" 3. The width 4 on "kode" is what cuts "0101X" to "0101" in the
// tests below.
QList<ui::FieldDef> mixedFields() {
    return {{"kode", ui::FieldType::Text, 4},
            {"tgl", ui::FieldType::DateTime},
            {"jumlah", ui::FieldType::Float},
            {"nomor", ui::FieldType::Integer}};
}

// Gives the numeric day value the table stores for DateTime fields, so expected values compare as
// doubles. A fraction adds time of day: day(...) + 0.5 is read back as 12:00:00.
double day(int y, int m, int d) {
    return core::toDateValue(QDate(y, m, d));
}

} // namespace

class MemTableTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt runs init before and cleanup after each test function and each data row. Every test
    // therefore sees core::testRegional(), which the expected texts such as "03/04/2026" and
    // "1,234,567.6" rely on. Resetting to std::nullopt keeps the override from reaching other test
    // classes.
    void init() { core::setRegionalOverride(core::testRegional()); }
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    // Each row gives the value written, the QVariant expected back from value() and the string
    // expected from text(). Text and QDate inputs for "tgl" end up as the same stored number.
    // Integer input is rounded (2.6 becomes 3) or trimmed (" 12 " becomes 12) and is kept as a
    // 64-bit integer. Empty text written to a Float field stores an invalid QVariant, which reads
    // back as "".
    void valuesAreKeptInTheFieldsType_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("text cut to width")
            << "kode" << QVariant("0101X") << QVariant("0101") << "0101";
        QTest::newRow("short text kept") << "kode" << QVariant("01") << QVariant("01") << "01";
        QTest::newRow("date from a date")
            << "tgl" << QVariant(QDate(2026, 4, 3)) << QVariant(day(2026, 4, 3)) << "03/04/2026";
        QTest::newRow("date from text")
            << "tgl" << QVariant("03/04/2026") << QVariant(day(2026, 4, 3)) << "03/04/2026";
        QTest::newRow("date with time") << "tgl" << QVariant(day(2026, 4, 3) + 0.5)
                                        << QVariant(day(2026, 4, 3) + 0.5) << "03/04/2026 12:00:00";
        QTest::newRow("float from text")
            << "jumlah" << QVariant("1234.5") << QVariant(1234.5) << "1234.5";
        QTest::newRow("integer rounds a float") << "nomor" << QVariant(2.6) << QVariant(3LL) << "3";
        QTest::newRow("integer from text") << "nomor" << QVariant(" 12 ") << QVariant(12LL) << "12";
        QTest::newRow("empty text is null") << "jumlah" << QVariant("") << QVariant() << "";
    }
    void valuesAreKeptInTheFieldsType() {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        // Each data row gets a fresh table. append() opens it and makes the new row current, and
        // setValue, value and text all act on that current row.
        ui::MemTable table(mixedFields());
        table.append();
        table.setValue(field, input);
        QCOMPARE(table.value(field), stored);
        QCOMPARE(table.text(field), text);
    }

    void nullValuesReadAsEmptyAndZero_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("text") << "kode";
        QTest::newRow("date") << "tgl";
        QTest::newRow("float") << "jumlah";
        QTest::newRow("integer") << "nomor";
    }
    // The reads are checked twice: first with no row at all, where there is no current row, and
    // then on a fresh row whose cells are all invalid. Both cases give an empty string and 0.0 for
    // every field type.
    void nullValuesReadAsEmptyAndZero() {
        QFETCH(QString, field);
        ui::MemTable table(mixedFields());
        QCOMPARE(table.text(field), QString()); // no row at all
        QCOMPARE(table.number(field), 0.0);
        table.append();
        QVERIFY(!table.value(field).isValid());
        QCOMPARE(table.text(field), QString());
        QCOMPARE(table.number(field), 0.0);
    }

    // Only a fragment of each message is checked. An unknown name, text that is not a number, an
    // impossible date such as 31 February, and "1.5" for an Integer field all throw. This differs
    // from the double 2.6 in the earlier test, which is rounded instead.
    void badInputThrows_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << "nope" << QVariant(1) << "Field 'nope' not found";
        QTest::newRow("float") << "jumlah" << QVariant("abc") << "abc";
        QTest::newRow("integer") << "nomor" << QVariant("1.5") << "'1.5' is not a valid integer";
        QTest::newRow("date") << "tgl" << QVariant("31/02/2026") << "31/02/2026";
    }
    void badInputThrows() {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        QFETCH(QString, message);
        ui::MemTable table(mixedFields());
        // The object name is set because error messages can carry it; the closed-table message in
        // test_tick_grid.cpp starts with the table's name.
        table.setObjectName("RxMemData");
        table.append();
        try {
            table.setValue(field, input);
            // QFAIL runs only when setValue returns normally. An exception of a type other than
            // core::Error is not caught here.
            QFAIL("no error");
        } catch (const core::Error& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void writingWithoutACurrentRowThrows() {
        ui::MemTable table(mixedFields());
        // open() gives an active table with no rows, so the current row is -1 and a write has no
        // row to go to.
        table.open();
        QVERIFY_THROWS_EXCEPTION(core::Error, table.setValue("kode", "x"));
    }

    void fieldNamesMatchWithoutCase() {
        ui::MemTable table(mixedFields());
        // Lookup ignores case, and an unknown name gives -1 rather than throwing, unlike setValue,
        // which throws "Field 'nope' not found".
        QCOMPARE(table.fieldIndex("JUMLAH"), 2);
        QCOMPARE(table.fieldIndex("missing"), -1);
    }

    // The table holds the rows A, B, B and C. Text matching is exact and case-sensitive: "b" is
    // not found, so the current row stays at row 3. Of the two "B" rows, row 1 is chosen. The text
    // "7" finds the integer 7 in row 0. A null QVariant finds row 3's null cells.
    void locateMakesTheFirstMatchCurrent_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("row");
        QTest::newRow("text, first of two") << "kode" << QVariant("B") << true << 1;
        QTest::newRow("text is exact") << "kode" << QVariant("b") << false << 3;
        QTest::newRow("number") << "jumlah" << QVariant(2.5) << true << 2;
        QTest::newRow("integer by text") << "nomor" << QVariant("7") << true << 0;
        QTest::newRow("date") << "tgl" << QVariant(QDate(2026, 1, 2)) << true << 1;
        QTest::newRow("null value finds a null cell") << "jumlah" << QVariant() << true << 3;
    }
    void locateMakesTheFirstMatchCurrent() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, found);
        QFETCH(int, row);
        ui::MemTable table(mixedFields());
        const QList<QVariantList> rows = {{"A", QDate(2026, 1, 1), 1.0, 7},
                                          {"B", QDate(2026, 1, 2), 1.5, 8},
                                          {"B", QDate(2026, 1, 3), 2.5, 9},
                                          {"C", QVariant(), QVariant(), QVariant()}};
        // Each append moves the current row to the new row, so the loop fills rows 0 to 3 and
        // leaves the current row at 3. Row 3 keeps invalid QVariants in its last three columns.
        for (const QVariantList& values : rows) {
            table.append();
            for (int c = 0; c < values.size(); ++c)
                table.setValueAt(table.currentRow(), c, values[c]);
        }
        QCOMPARE(table.locate(field, value), found);
        QCOMPARE(table.currentRow(), row); // unchanged (the last row) when not found
    }

    // The lifecycle checked here: append on a closed table opens it, clear keeps it active with no
    // rows, open on an open table keeps its rows, and close makes it inactive and empties it. Only
    // four of these steps raise reset. The second append and the open of an already open table
    // raise none.
    void clearCloseAndReopen() {
        ui::MemTable table(mixedFields());
        QSignalSpy resets(&table, &ui::MemTable::reset);
        QVERIFY(!table.isActive());
        table.append(); // opens the table
        QVERIFY(table.isActive());
        table.append();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.currentRow(), 1);

        table.clear();
        QVERIFY(table.isActive());
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.currentRow(), -1);

        table.append();
        table.setValue("kode", "X");
        table.open(); // already open: keeps its rows
        QCOMPARE(table.rowCount(), 1);

        table.close();
        QVERIFY(!table.isActive());
        QCOMPARE(table.rowCount(), 0);
        table.open();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.currentRow(), -1);
        QCOMPARE(resets.size(), 4); // first open, clear, close, reopen
    }

    void currentRowFollowsAppendAndMoves() {
        ui::MemTable table(mixedFields());
        // The expected count of 4 is three moves from the appends plus the move to row 0.
        // setCurrentRow(3) on a three-row table and setCurrentRow(-1) are ignored and raise
        // nothing.
        QSignalSpy moves(&table, &ui::MemTable::currentRowChanged);
        for (const char* code : {"A", "B", "C"}) {
            table.append();
            table.setValue("kode", code);
        }
        QCOMPARE(table.currentRow(), 2);
        table.setCurrentRow(0);
        QCOMPARE(table.text("kode"), QString("A"));
        table.setCurrentRow(3); // outside: ignored
        table.setCurrentRow(-1);
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(moves.size(), 4);
        // textAt and valueAt read any row without moving the current row. Row 5 is past the end
        // and gives an invalid QVariant.
        QCOMPARE(table.textAt(1, 0), QString("B"));
        QVERIFY(!table.valueAt(5, 0).isValid());
    }

    // ---- the grid model

    void modelShowsFormattedValues_data() {
        // The format ",0.##" groups thousands and keeps up to two decimals, so 1234567.6 shows as
        // "1,234,567.6". "#,0" has no decimals and rounds to "1,234,568". With an empty format the
        // value's own text is shown, so 0.1 + 0.2 appears as "0.3", and a null amount shows "".
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("amount ,0.##") << "jumlah"
                                      << ",0.##" << QVariant(1234567.6) << "1,234,567.6";
        QTest::newRow("total #,0") << "jumlah"
                                   << "#,0" << QVariant(1234567.6) << "1,234,568";
        QTest::newRow("amount, value text") << "jumlah"
                                            << "" << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("null amount") << "jumlah"
                                     << ",0.##" << QVariant() << "";
        QTest::newRow("integer") << "nomor"
                                 << "" << QVariant(42) << "42";
        QTest::newRow("date dd/mm/yyyy")
            << "tgl"
            << "dd/mm/yyyy" << QVariant(QDate(2026, 4, 3)) << "03/04/2026";
        QTest::newRow("date, value text") << "tgl"
                                          << "" << QVariant(QDate(2026, 4, 3)) << "03/04/2026";
        QTest::newRow("text") << "kode"
                              << "" << QVariant("0101") << "0101";
    }
    void modelShowsFormattedValues() {
        QFETCH(QString, field);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        ui::MemTable table(mixedFields());
        // The column spec is the field, the header, the format and the alignment. headerData in
        // the next test returns the second item, and TextAlignmentRole below returns the fourth.
        ui::MemTableModel model(&table, {{field, "Kolom", format, Qt::AlignRight}});
        table.append();
        table.setValue(field, value);
        QModelIndex index = model.index(0, 0);
        QCOMPARE(model.data(index, Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.data(index, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
        // EditRole must return exactly what the table stores, not the formatted display text.
        QCOMPARE(model.data(index, Qt::EditRole), table.value(field));
    }

    void modelFollowsTheTable() {
        ui::MemTable table(mixedFields());
        ui::MemTableModel model(&table, {{"kode", "Kode"}, {"jumlah", "Jumlah", ",0.##"}});
        // The tester checks index and signal consistency on every change below and fails the test
        // through QtTest if any check breaks.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Jumlah"));
        for (int i = 0; i < 3; ++i) {
            table.append();
            table.setValue("kode", QString::number(i));
            table.setValue("jumlah", 1000.0 * i);
        }
        QCOMPARE(model.rowCount(), 3);
        // 2000.0 formatted with ",0.##" drops the empty decimals and shows as "2,000".
        QCOMPARE(model.index(2, 1).data().toString(), QString("2,000"));

        changes.clear();
        // Table column 2 ("jumlah") is model column 1, so exactly one dataChanged is expected, for
        // index (1, 1). Column 3 ("nomor") is not in the model, so writing to it raises none.
        table.setValueAt(1, 2, 5.5);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<QModelIndex>(), model.index(1, 1));
        table.setValueAt(1, 3, 5); // a field the model does not show
        QCOMPARE(changes.size(), 1);

        // rowCount follows clear, append and close without any call on the model.
        table.clear();
        QCOMPARE(model.rowCount(), 0);
        table.append();
        QCOMPARE(model.rowCount(), 1);
        table.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void gridAndTableShareTheCurrentRow() {
        ui::MemTable table(mixedFields());
        ui::MemTableModel model(&table, {{"kode", "Kode"}});
        QTableView grid;
        // The binding works both ways. Appends and locate move the grid's current index, a move in
        // the grid moves the table's current row, and clear leaves the grid with no valid current
        // index.
        ui::bindCurrentRow(&grid, &model);
        for (const char* code : {"A", "B", "C"}) {
            table.append();
            table.setValue("kode", code);
        }
        QCOMPARE(grid.currentIndex().row(), 2); // the last appended row, as in the table

        grid.setCurrentIndex(model.index(0, 0)); // the user moves
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.text("kode"), QString("A"));

        QVERIFY(table.locate("kode", "B"));
        QCOMPARE(grid.currentIndex().row(), 1);

        table.clear();
        QVERIFY(!grid.currentIndex().isValid());
        QCOMPARE(table.currentRow(), -1);
    }
};

// REGISTER_TEST comes from test_classes.h. The .moc include is needed because a Q_OBJECT class is
// declared inside a .cpp file.
REGISTER_TEST(MemTableTest);
#include "test_mem_table.moc"
