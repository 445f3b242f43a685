// The transaction list: its requests, totals, closing refusal, deletion and the way it
// opens the entry window.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/test_classes.h"
#include "core/ui/date_edit.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "entry_fixture.h"
#include "test_classes.h"
#include "u_daftar_set_mast.h"
#include "u_inp_trans.h"

using namespace enttest;

// Each slot runs against a fresh list window: init sets up the fixture, showList builds and shows
// the window, and cleanup destroys the window before tearing the fixture down.
class ListWindowTest : public EntryTest {
    Q_OBJECT

    std::unique_ptr<Tfrm_daftar_set_mast> list;

    // A double-click in the grid's rows area, where a user would make it.
    void doubleClick(const QPoint& at) {
        // A plain click comes before the double-click so the viewport gets the same press sequence
        // a user produces: a click, then a double-click at the same point.
        QTest::mouseClick(list->grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->grid->viewport(), Qt::LeftButton, {}, at);
    }
    // A point 200 pixels in and 10 above the viewport's bottom edge; with the default two-row
    // reply this lands below the last row, on no index, so the tests reach the double-click path
    // with no row under the cursor.
    QPoint belowTheRows() const { return {200, list->grid->viewport()->height() - 10}; }

    // inputUser is set before the window is built because its requests carry it as idinpt; an
    // empty user ends up as TOLVEK, as showingListsWithTolvekAndAllVillages asserts.
    void showList(const QString& user = {}) {
        inputUser = user;
        list = std::make_unique<Tfrm_daftar_set_mast>();
        list->show();
    }

  private slots:
    void init() { initFixture(); }
    void cleanup() {
        // The window is destroyed first, while the fixture is still in place.
        list.reset();
        cleanupFixture();
    }

    void showingListsWithTolvekAndAllVillages() {
        showList();
        // Opening makes exactly two requests, in this order: the village list, then the rows for
        // all villages.
        QCOMPARE(sent(),
                 QStringList({line("/inp_trans/set_desa.php"),
                              line("/inp_trans/set_mast.php", "&idinpt=TOLVEK&iddesa=%25")}));
        QCOMPARE(inputUser, QString("TOLVEK"));
        // The village lookup starts at "<all>", which matches the all-villages row request.
        QCOMPARE(list->lk_iddesa->displayText(), QString("<all>"));
        QCOMPARE(list->RxMem_setMast->rowCount(), 2);
        QCOMPARE(list->grid->model()->index(0, 0).data().toString(), QString("26/03/2024"));
        // The grid keeps one decimal and adds thousands separators, e.g. 1,234,000.6.
        QCOMPARE(list->grid->model()->index(0, 4).data().toString(), QString("1,234,000.6"));
    }

    void totals_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("debet");
        QTest::addColumn<QString>("kredit");
        // Each total uses thousands separators plus trailing spaces that differ by panel: one
        // after the drop and debit totals, three after the credit total. The drop 1234567.6 is
        // rounded to 1,234,568 in the total, whereas the grid keeps the decimal.
        QTest::newRow("example") << R"([{"NOTRAN":"1","NOREFS":"","TGLTRA":null,"TGLBYR":null,
            "IDDESA":"D","IDMAJELIS":"M","NAMAMAJELIS":"","KDTELR":"","NMTELR":"",
            "DEBDRP":1234567.6,"DEBET":0,"KREDIT":2500}])"
                                 << "1,234,568 "
                                 << "0 "
                                 << "2,500   ";
        // An empty array gives zero in every total, with the same trailing spaces.
        QTest::newRow("empty") << "[]"
                               << "0 "
                               << "0 "
                               << "0   ";
        // Rows wrapped in an object's "items" field are read like a bare array; the expected
        // totals for kList match the example row's.
        QTest::newRow("items object") << QString(R"({"items":%1})").arg(kList) << "1,234,568 "
                                      << "0 "
                                      << "2,500   ";
    }
    void totals() {
        QFETCH(QString, rows);
        // The reply is set before showList because the rows are requested while the window opens.
        server.reply("/inp_trans/set_mast.php", rows.toStdString());
        showList("ADI");
        QFETCH(QString, drop);
        QFETCH(QString, debet);
        QFETCH(QString, kredit);
        QCOMPARE(list->pnl_totdrop->text(), drop);
        QCOMPARE(list->pnl_totdebM->text(), debet);
        QCOMPARE(list->pnl_totcreM->text(), kredit);
    }

    // A draft (a new transaction whose save did not complete) is not shown as a saved one:
    // its row is marked and says what to do; a pending one and a list without FLOTOR are
    // plain.
    void draftRowsAreMarked() {
        // The two rows differ only in NOTRAN, FLOTOR and DEBDRP: FLOTOR "D" marks the draft and
        // "T" the pending one.
        server.reply("/inp_trans/set_mast.php",
                     R"([{"NOTRAN":"1","NOREFS":"","TGLTRA":null,"TGLBYR":null,"IDDESA":"D",
                         "IDMAJELIS":"M","NAMAMAJELIS":"","KDTELR":"","NMTELR":"",
                         "FLOTOR":"T","DEBDRP":5,"DEBET":0,"KREDIT":0},
                        {"NOTRAN":"2","NOREFS":"","TGLTRA":null,"TGLBYR":null,"IDDESA":"D",
                         "IDMAJELIS":"M","NAMAMAJELIS":"","KDTELR":"","NMTELR":"",
                         "FLOTOR":"D","DEBDRP":0,"DEBET":0,"KREDIT":0}])");
        showList("ADI");
        // drafts() holds the NOTRAN of each draft row, here only "2".
        QCOMPARE(list->drafts(), QSet<QString>({"2"}));
        const QAbstractItemModel* model = list->grid->model();
        // Every column of the draft row carries the mark, while the pending row carries none in
        // any column.
        for (int column = 0; column < model->columnCount(); ++column) {
            QVERIFY(!model->index(0, column).data(Qt::ToolTipRole).isValid());
            QCOMPARE(model->index(1, column).data(Qt::ToolTipRole).toString(),
                     QString("Belum selesai disimpan: pilih Ubah lalu Simpan untuk "
                             "menyelesaikannya, atau Hapus."));
            // The accessible description repeats the tooltip text.
            QCOMPARE(model->index(1, column).data(Qt::AccessibleDescriptionRole),
                     model->index(1, column).data(Qt::ToolTipRole));
            QCOMPARE(model->index(1, column).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(160, 0, 0));
            QVERIFY(model->index(1, column).data(Qt::FontRole).value<QFont>().italic());
        }
        // Reloading with kList, which has no FLOTOR, empties the drafts set and removes the marks,
        // so marks do not carry over from an earlier load.
        server.reply("/inp_trans/set_mast.php", kList);
        list->lk_iddesa->setKeyValue("D00001");
        QVERIFY(list->drafts().isEmpty());
        QVERIFY(!model->index(0, 0).data(Qt::ToolTipRole).isValid());
    }

    void villageFilterAndNamadbReadAfresh() {
        showList("ADI");
        // Clearing the captured requests leaves only the one caused by the filter change.
        server.clearTargets();
        // The path written after opening shows up as namadb in the next request, so it is read
        // again on each load rather than kept from when the window opened.
        writeIni("Cabang/LAIN.FDB");
        list->lk_iddesa->setKeyValue("D00002");
        QCOMPARE(sent(), QStringList({"/inp_trans/set_mast.php?token=TOK&email=adm%40delfus.id&"
                                      "namadb=Cabang%2FLAIN.FDB&idinpt=ADI&iddesa=D00002"}));
    }

    void failedRefreshKeepsTotalsAndShowsError() {
        showList("ADI");
        const QString before = list->pnl_totdrop->text();
        // A reply whose second row lacks its fields produces one error box; the row count becomes
        // 1 while the totals keep their text from the earlier load.
        server.reply("/inp_trans/set_mast.php",
                     R"([{"NOTRAN":"1","NOREFS":"","TGLTRA":null,"TGLBYR":null,"IDDESA":"D",
                         "IDMAJELIS":"M","NAMAMAJELIS":"","KDTELR":"","NMTELR":"",
                         "DEBDRP":5,"DEBET":0,"KREDIT":0},{"NOTRAN":"2"}])");
        list->lk_iddesa->setKeyValue("D00001");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(list->RxMem_setMast->rowCount(), 1);
        QCOMPARE(list->pnl_totdrop->text(), before);
        // An HTTP 500 with an empty body also produces an error box, and the window stays open.
        server.reply("/inp_trans/set_mast.php", "", 500);
        list->lk_iddesa->setKeyValue("D00002");
        QCOMPARE(boxes.size(), 2);
        QVERIFY(list->isVisible());
    }

    void closedDayRefusesAddAndChange_data() {
        QTest::addColumn<QString>("stpros");
        QTest::addColumn<bool>("closed");
        // Only "1", as text or as a number, counts as closed; a leading blank or "Y" does not, so
        // the value is compared exactly, not trimmed.
        QTest::newRow("text 1") << R"("1")" << true;
        QTest::newRow("number 1") << "1" << true;
        QTest::newRow("blank 1") << R"(" 1")" << false;
        QTest::newRow("Y") << R"("Y")" << false;
    }
    void closedDayRefusesAddAndChange() {
        QFETCH(QString, stpros);
        QFETCH(bool, closed);
        server.reply("/cek_closing.php", QString(R"({"STPROS":%1})").arg(stpros).toStdString());
        showList("ADI");
        bool opened = false;
        // Three triggers are tried in turn: Tambah, Ubah and, for the nullptr entry, a
        // double-click below the rows.
        for (QPushButton* button : {list->BrowbtnMAdd, list->BrowbtnMChg, (QPushButton*)nullptr}) {
            server.clearTargets();
            // A window that opens while it should not would wait for ever: the test times out.
            if (!closed) whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans&) { opened = true; });
            if (button)
                button->click();
            else
                doubleClick(belowTheRows());
            if (closed) {
                // On a closed day the closing check is the only request: nothing for the entry
                // window is fetched.
                QCOMPARE(sent(), QStringList({line("/cek_closing.php")}));
                QCOMPARE(boxes.last().text, QString("Transaksi Sudah Closing !!!"));
                QCOMPARE(boxes.last().caption, QString("Perhatian"));
                QCOMPARE(boxes.last().icon, ui::Icon::Question);
            }
            QCOMPARE(opened, !closed);
            // Reset so each trigger is judged on its own.
            opened = false;
        }
    }

    void deleteAsksFirst() {
        showList("ADI");
        // Row 1 is made current, so the delete request names that row's NOTRAN.
        list->grid->setCurrentIndex(list->grid->model()->index(1, 0));
        server.clearTargets();
        // Answering No must send nothing; the same click is then repeated with Yes.
        answer = ui::No;
        list->btnMDelete->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("Hapus Data ???"));
        QCOMPARE(boxes[0].caption, QString("Pertanyaan"));
        QCOMPARE(boxes[0].buttons, int(ui::Yes | ui::No));
        QVERIFY(sent().isEmpty());
        answer = ui::Yes;
        list->btnMDelete->click();
        // After the delete the list reloads with the same user and filter.
        QCOMPARE(sent(), QStringList({line("/inp_trans/del_mast.php", "&notran=000124032700002"),
                                      line("/inp_trans/set_mast.php", "&idinpt=ADI&iddesa=%25")}));
    }

    void deleteOnEmptyListDoesNothing() {
        server.reply("/inp_trans/set_mast.php", "[]");
        showList("ADI");
        server.clearTargets();
        // With no rows the button asks nothing and sends nothing.
        list->btnMDelete->click();
        QVERIFY(boxes.isEmpty());
        QVERIFY(sent().isEmpty());
    }

    void changePresetsHeaderAndLoadsRows() {
        showList("ADI");
        server.clearTargets();
        // These are filled in by the callback when the entry window is shown and compared after
        // the double-click returns.
        QString mode, village, group, cash, date, notran, norefs;
        bool editing = false;
        whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans& entry) {
            mode = entry.Mode;
            village = entry.lk_desa->keyValue();
            group = entry.lk_majelis->keyValue();
            cash = entry.lk_Petugas->keyValue();
            date = entry.ed_tglbyr->text();
            notran = entry.ed_notran->text();
            norefs = entry.ed_norefs->text();
            // Edit state means Save is enabled and Add is disabled.
            editing = entry.btnSave->isEnabled() && !entry.btnAdd->isEnabled();
        });
        doubleClick(list->grid->visualRect(list->grid->model()->index(0, 0)).center());
        // Opening for change checks closing first, loads the entry window's lookups, then the
        // village's groups and the transaction's rows, and finally reloads the list. The grid's
        // day-first 26/03/2024 is sent month-first as tgltra.
        QCOMPARE(sent(),
                 QStringList({line("/cek_closing.php"), line("/inp_trans/set_desa.php"),
                              line("/inp_trans/set_kas.php"), line("/inp_trans/set_absen.php"),
                              line("/inp_trans/set_rumpun.php", "&iddesa=D00001"),
                              line("/inp_trans/set_inptran.php",
                                   "&iddesa=D00001&idmajelis=M0000001&notran=000124032700001"
                                   "&tgltra=03%2F26%2F2024"),
                              line("/inp_trans/set_mast.php", "&idinpt=ADI&iddesa=%25")}));
        QCOMPARE(mode, QString("E"));
        QVERIFY(editing);
        QCOMPARE(village, QString("D00001"));
        QCOMPARE(group, QString("M0000001"));
        QCOMPARE(cash, QString("T0000001"));
        // The entry window shows the date day-first, as the grid does.
        QCOMPARE(date, QString("26/03/2024"));
        QCOMPARE(notran, QString("000124032700001"));
        QCOMPARE(norefs, QString("REF1"));
    }

    // "Ubah" opens the entry window loaded, with the keyboard in the grid: Enter walks
    // down the first column and saves nothing.
    void enterAfterUbahWalksTheGrid() {
        showList("ADI");
        QString focused, afterEnter;
        bool open = false;
        whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans& entry) {
            // If focus never arrives, the captured strings stay empty and the comparisons after
            // the click fail.
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; })) return;
            QWidget* first = QApplication::focusWidget();
            focused = first->objectName();
            server.clearTargets();
            QTest::keyClick(first, Qt::Key_Return);
            const bool moved = QTest::qWaitFor([&] {
                return QApplication::focusWidget() && QApplication::focusWidget() != first;
            });
            if (moved) afterEnter = QApplication::focusWidget()->objectName();
            // After Enter the window must still be open, with three rows in its grid.
            open = entry.isVisible() && entry.grid()->rowCount() == 3;
        });
        // The first row is made current so Ubah loads an existing transaction.
        list->RxMem_setMast->setCurrentRow(0);
        list->BrowbtnMChg->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(focused, QString("creskr00"));
        QCOMPARE(afterEnter, QString("creskr01"));
        QVERIFY(open);
        // No request path contains post_, so Enter saved nothing.
        QVERIFY(!sent().join(' ').contains("post_"));
    }

    void addPresetsTheListsVillage() {
        showList("ADI");
        // The village chosen here must reach the entry window.
        list->lk_iddesa->setKeyValue("D00002");
        server.clearTargets();
        QString village, mode = "?";
        whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans& entry) {
            village = entry.lk_desa->keyValue();
            mode = entry.Mode;
        });
        list->BrowbtnMAdd->click();
        QCOMPARE(village, QString("D00002"));
        // An empty Mode marks adding; changing sets it to "E".
        QVERIFY(mode.isEmpty());
        // Index 4 is the fifth request: the groups of the preset village.
        QCOMPARE(sent().at(4), line("/inp_trans/set_rumpun.php", "&iddesa=D00002"));
        QCOMPARE(sent().last(), line("/inp_trans/set_mast.php", "&idinpt=ADI&iddesa=D00002"));
    }

    void changeOnEmptyListActsAsAdd_data() {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("Ubah") << false;
        QTest::newRow("double-click") << true;
    }
    // With no rows, both Ubah and a double-click open the entry window for adding, and no
    // transaction rows are requested.
    void changeOnEmptyListActsAsAdd() {
        QFETCH(bool, byDoubleClick);
        server.reply("/inp_trans/set_mast.php", "[]");
        showList("ADI");
        server.clearTargets();
        QString mode = "?";
        whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans& entry) { mode = entry.Mode; });
        if (byDoubleClick)
            doubleClick(belowTheRows());
        else
            list->BrowbtnMChg->click();
        QVERIFY(mode.isEmpty());
        // The closing check still comes first.
        QCOMPARE(sent().first(), line("/cek_closing.php"));
        QCOMPARE(sent().last(), line("/inp_trans/set_mast.php", "&idinpt=ADI&iddesa=%25"));
        QVERIFY(!sent().join(' ').contains("set_inptran"));
    }

    void doubleClickBelowTheRowsChangesTheCurrentRow() {
        showList("ADI");
        list->grid->setCurrentIndex(list->grid->model()->index(0, 0));
        server.clearTargets();
        QString notran;
        whenShown<Tfrm_inp_trans>([&](Tfrm_inp_trans& entry) { notran = entry.ed_notran->text(); });
        // A double-click below the rows opens the current row, chosen beforehand, for change.
        doubleClick(belowTheRows());
        QCOMPARE(notran, QString("000124032700001"));
    }

    void failedPresetFreesTheEntryWindowUnshown_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("failing");
        QTest::newRow("Ubah, the rows") << true << "/inp_trans/set_inptran.php";
        QTest::newRow("Tambah, the village's groups") << false << "/inp_trans/set_rumpun.php";
    }
    void failedPresetFreesTheEntryWindowUnshown() {
        QFETCH(bool, change);
        QFETCH(QString, failing);
        showList("ADI");
        // For Tambah a village is set, so that the groups request, the failing one here, is made.
        if (!change) list->lk_iddesa->setKeyValue("D00001");
        // A body that is not JSON makes the chosen preset request fail.
        server.reply(failing.toStdString(), "{not json", 200);
        list->grid->setCurrentIndex(list->grid->model()->index(0, 0));
        server.clearTargets();
        (change ? list->BrowbtnMChg : list->BrowbtnMAdd)->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        // The list is not reloaded, because the entry window never opened.
        QVERIFY(!sent().join(' ').contains("set_mast"));
        // At least one top-level window remains and none of them is an entry window, so the failed
        // entry window was freed rather than left hidden.
        QVERIFY(QApplication::topLevelWidgets().size() >= 1);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<Tfrm_inp_trans*>(top));
    }
};
REGISTER_TEST(ListWindowTest);

#include "test_list_window.moc"
