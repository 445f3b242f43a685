// The grid with row ticks, the column bands lined up with it, and filling a table from
// a query.
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "../db/temp_database.h"
#include "core/error.h"
#include "core/ui/column_band.h"
#include "core/ui/query_table.h"
#include "core/ui/tick_grid.h"
#include "test_classes.h"

namespace {

// Five rows of a list with amounts; the grid shows code and amount.
struct Fixture {
    // assign loads five rows, "T1" to "T5" with amounts 100 to 500. The grid is then bound to the
    // model and shown at a fixed size, so that mouse clicks and panel geometry map to real pixel
    // positions.
    Fixture() {
        table.setObjectName("CDS_list");
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= 5; ++i)
            rows.push_back({QString("T%1").arg(i), i * 100.0});
        table.assign(rows);
        grid.setTableModel(&model);
        grid.setColumnWidths({60, 80});
        grid.resize(300, 200);
        grid.show();
    }
    // Clicks the tick box in the vertical header at half the indicator width across and halfway
    // down the row, both in viewport coordinates.
    void clickTick(int row) {
        QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(ui::TickGrid::kIndicatorWidth / 2,
                                 grid.rowViewportPosition(row) + grid.rowHeight(row) / 2));
    }
    // Members are built in declaration order, so the table exists before the model takes its
    // address, and both exist before the constructor binds the grid. They are destroyed in reverse
    // order.
    ui::MemTable table{{{"kode", ui::FieldType::Text, 4}, {"jumlah", ui::FieldType::Float}}};
    ui::MemTableModel model{&table, {{"kode", "Kode"}, {"jumlah", "Jumlah", ",0.##"}}};
    ui::TickGrid grid;
};

} // namespace

class TickGridTest : public QObject {
    Q_OBJECT
  private slots:
    void checkBoxClickTicksAndMakesTheRowCurrent() {
        Fixture f;
        QList<std::pair<int, bool>> seen; // row current and its tick, when raised
        // The slot checks that the table's current row already equals the ticked row by the time
        // tickChanged is raised.
        connect(&f.grid, &ui::TickGrid::tickChanged, this, [&](int row) {
            QCOMPARE(f.table.currentRow(), row);
            seen.append({row, f.grid.currentRowTicked()});
        });
        // Row 3 is clicked twice, so its tick goes on and then off, which leaves only row 1
        // ticked.
        f.clickTick(3);
        f.clickTick(1);
        f.clickTick(3);
        QCOMPARE(seen, (QList<std::pair<int, bool>>{{3, true}, {1, true}, {3, false}}));
        QCOMPARE(f.grid.tickedCount(), 1);
        QVERIFY(f.grid.isTicked(1));
    }

    // Clicks in a cell and arrow keys move the current row but raise no tickChanged and keep the
    // tick on row 0. Space is the only key here that turns a tick over.
    void plainClicksAndKeysKeepTheTicks() {
        Fixture f;
        f.clickTick(0);
        QSignalSpy changes(&f.grid, &ui::TickGrid::tickChanged);
        const QRect cell = f.grid.visualRect(f.model.index(4, 1));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.table.currentRow(), 4);
        QTest::keyClick(&f.grid, Qt::Key_Up);
        QCOMPARE(f.table.currentRow(), 3);
        QCOMPARE(changes.count(), 0);
        QVERIFY(f.grid.isTicked(0));
        // Space turns the current row's tick over.
        QTest::keyClick(&f.grid, Qt::Key_Space);
        QCOMPARE(changes.count(), 1);
        QVERIFY(f.grid.isTicked(3));
    }

    // The signal is raised only on a real change. Setting false on an unticked row, or true a
    // second time, raises nothing, so the single signal carries row 2.
    void codeTicksRaiseOnlyRealChanges() {
        Fixture f;
        QSignalSpy changes(&f.grid, &ui::TickGrid::tickChanged);
        f.table.setCurrentRow(2);
        f.grid.setCurrentRowTicked(false);
        f.grid.setCurrentRowTicked(true);
        f.grid.setCurrentRowTicked(true);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toInt(), 2);
    }

    void reloadingStartsWithoutTicks() {
        Fixture f;
        f.clickTick(1);
        // assign replaces all rows and drops every tick. A row added later can still be ticked.
        f.table.assign({{"X1", 1.0}, {"X2", 2.0}});
        QCOMPARE(f.grid.tickedCount(), 0);
        QVERIFY(!f.grid.isTicked(1));
        f.table.append();
        f.table.setCurrentRow(2);
        f.grid.setCurrentRowTicked(true);
        QVERIFY(f.grid.isTicked(2));
    }

    // beginUpdate and endUpdate nest. Updates come back only when the last endUpdate matches the
    // first beginUpdate.
    void repaintLockNests() {
        Fixture f;
        f.grid.beginUpdate();
        f.grid.beginUpdate();
        QVERIFY(!f.grid.updatesEnabled());
        f.grid.endUpdate();
        QVERIFY(!f.grid.updatesEnabled());
        f.grid.endUpdate();
        QVERIFY(f.grid.updatesEnabled());
    }

    void bandPanelsStandOverTheirColumns() {
        Fixture f;
        // This band has two tiers of 20 pixels. Each panel gives its first column, last column and
        // tier, with an optional tier span. "group" covers columns 0 and 1, so it is 60 + 80 = 140
        // wide. "amount" sits in tier 1 at column 0's width of 60. "first" runs from the frame
        // edge to the end of column 0 and spans both tiers, 40 high.
        ui::ColumnBand heading(&f.grid, 2, 20, nullptr);
        heading.setGeometry(0, 0, 300, 40);
        QLabel* group = heading.addPanel({"group", "KELOMPOK", 0, 1, 0});
        QLabel* amount = heading.addPanel({"amount", "Jumlah", 1, 1, 1});
        QLabel* first = heading.addPanel({"first", "Tgl", ui::ColumnBand::kIndicator, 0, 0, 2});
        heading.show();
        const int origin = f.grid.viewport()->geometry().x();
        QCOMPARE(group->geometry(), QRect(origin, 0, 140, 20));
        QCOMPARE(amount->geometry(), QRect(origin + 60, 20, 80, 20));
        QCOMPARE(first->geometry(),
                 QRect(f.grid.frameWidth(), 0, origin - f.grid.frameWidth() + 60, 40));
        QCOMPARE(heading.panel("amount"), amount);

        // Panels follow the grid. Widening column 0 to 90 moves "amount" to origin + 90, and after
        // a shrink and a horizontal scroll its x still equals the column's viewport position.
        f.grid.setColumnWidth(0, 90);
        QCOMPARE(amount->x(), origin + 90);
        f.grid.resize(80, 200);
        f.grid.horizontalScrollBar()->setValue(f.grid.horizontalScrollBar()->maximum());
        QCOMPARE(amount->x(), origin + f.grid.columnViewportPosition(1));
        QVERIFY(f.grid.horizontalScrollBar()->value() > 0);
    }

    void bandAtFixedEdges() {
        // Fixed columns are given as a left edge and a width: column 1 is 30 to 102 and column 2
        // is 102 to 248. A panel over columns 1 and 2 is therefore at x 30 with width 218, in a
        // single tier 21 high.
        ui::ColumnBand footer({{6, 25}, {30, 72}, {102, 146}}, 1, 21, nullptr);
        QLabel* total = footer.addPanel({"total", "0", 1, 2, 0, 1, Qt::AlignRight});
        QCOMPARE(total->geometry(), QRect(30, 0, 218, 21));
        QCOMPARE(total->alignment(), Qt::AlignRight);
    }

    void assignAndTheClosedTable() {
        ui::MemTable table({{"kode", ui::FieldType::Text, 2}, {"tgl", ui::FieldType::DateTime}});
        table.setObjectName("CDS_x");
        // requireActive on a table that was never opened throws, and the message starts with the
        // object name. The lambda returns the message so it can be compared.
        const QString closed = [&] {
            try {
                table.requireActive();
            } catch (const core::Error& e) {
                return e.message();
            }
            return QString();
        }();
        QCOMPARE(closed, "CDS_x: Cannot perform this operation on a closed dataset");
        QSignalSpy resets(&table, &ui::MemTable::reset);
        // assign opens the table with one reset and makes row 0 current. It cuts "ABC" to the
        // field width of 2 and parses the date text. A short row such as {"D"} leaves its later
        // cells null.
        table.assign({{"ABC", "03/04/2026"}, {"D"}});
        QCOMPARE(resets.count(), 1);
        QVERIFY(table.isActive());
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.text("kode"), "AB");
        QCOMPARE(table.text("tgl"), "03/04/2026");
        QVERIFY(!table.valueAt(1, 1).isValid());
        table.requireActive();
        // A value that does not convert leaves the table as it was.
        QVERIFY_THROWS_EXCEPTION(core::Error, table.assign({{"Z", "no date"}}));
        QCOMPARE(table.rowCount(), 2);
    }

    // fillFromQuery matches query columns to fields by name without regard to case. The column
    // "lain" has no field and the field "absent" has no column, so "absent" stays null. SQL nulls
    // become null cells, which number() reads as 0.0.
    void queryFillsTheFieldsOfTheSameName() {
        testdb::TempDatabase database;
        {
            // The table is created and committed in its own transaction before the transaction
            // that inserts rows begins.
            core::db::Transaction ddl(*database.db);
            ddl.execute("create table t (notran char(15), tgl date, jumlah double precision, "
                        "nomor integer, lain varchar(5))");
            ddl.commit();
        }
        core::db::Transaction tr(*database.db);
        tr.execute("insert into t values ('A1', '2026-04-03', 12.5, 7, 'x')");
        tr.execute("insert into t values ('A2', null, null, null, 'y')");
        ui::MemTable table({{"NOTRAN", ui::FieldType::Text, 15},
                            {"TGL", ui::FieldType::DateTime},
                            {"jumlah", ui::FieldType::Float},
                            {"NOMOR", ui::FieldType::Integer},
                            {"absent", ui::FieldType::Text}});
        core::db::Query query(tr, "select notran, tgl, jumlah, nomor, lain from t order by 1");
        ui::fillFromQuery(table, query);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.text("NOTRAN"), "A1");
        QCOMPARE(table.value("TGL").toDouble(), testdb::days(2026, 4, 3));
        QCOMPARE(table.number("jumlah"), 12.5);
        QCOMPARE(table.value("NOMOR").toLongLong(), 7LL);
        QVERIFY(!table.value("absent").isValid());
        table.setCurrentRow(1);
        QVERIFY(!table.value("jumlah").isValid());
        QCOMPARE(table.number("jumlah"), 0.0);

        // A failing query leaves the table closed.
        core::db::Query broken(tr, "select 1 / 0 from t");
        QVERIFY_THROWS_EXCEPTION(core::Error, ui::fillFromQuery(table, broken));
        QVERIFY(!table.isActive());
        tr.rollback();
    }
};

REGISTER_TEST(TickGridTest);
#include "test_tick_grid.moc"
