// The entry window: its header checks and states, the member rows it builds, the rules
// wired to the cells, the keyboard, remarks and the save as it goes over the wire.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "common/reader_names.h"
#include "common/test_classes.h"
#include "common/whole_text.h"
#include "core/formats.h"
#include "core/ui/amount_edit.h"
#include "core/ui/date_edit.h"
#include "core/ui/lookup_combo.h"
#include "core/web_client.h"
#include "entry_fixture.h"
#include "test_classes.h"
#include "u_daftar_set_mast.h"
#include "u_inp_trans.h"
#include "u_ketera.h"
#include "window_parts.h"

using namespace enttest;

// Tests of the entry window over the scripted service. init resets the fixture before each test,
// and load scripts the member rows and clicks Transaksi. Each test then drives cells or buttons
// and checks the request lines, message boxes, footers and widget states that follow.
class EntryWindowTest : public EntryTest {
    Q_OBJECT

    std::unique_ptr<Tfrm_inp_trans> entry;

    // Builds a fresh window, freeing any earlier one, and waits until it is exposed. Creation
    // itself sends the list requests that creationLoadsListsInHeaderState checks.
    void open() {
        entry = std::make_unique<Tfrm_inp_trans>();
        entry->show();
        QVERIFY(QTest::qWaitForWindowExposed(entry.get()));
    }
    // Fills the four header fields the Transaksi checks need, using keys found in the standard
    // village, group and cash answers and a real day. The date goes out month first, as
    // 03%2F27%2F2024.
    void fillHeader() {
        entry->lk_desa->setKeyValue("D00001");
        entry->lk_majelis->setKeyValue("M0000001");
        entry->lk_Petugas->setKeyValue("T0000001");
        entry->ed_tglbyr->setText("27/03/2024");
    }
    // The member answer is set before the window exists, and Transaksi is clicked only after the
    // header is filled, so the header checks pass.
    void load(const QString& rows) {
        server.reply("/inp_trans/set_inptran.php", rows.toStdString());
        open();
        fillHeader();
        entry->btnAdd->click();
    }
    ui::AmountEdit* amount(int row, ent::Col col) { return entry->grid()->row(row).amount(col); }
    // The member lines go a few at once, so the service may take them in any order among
    // themselves: the requests with the lines in order of their text.
    static QStringList linesSorted(QStringList targets) {
        // A target counts as a member line if it starts with the post_detl path, since the query
        // only follows the path.
        const auto isLine = [](const QString& t) { return t.startsWith("/inp_trans/post_detl"); };
        const auto first = std::find_if(targets.begin(), targets.end(), isLine);
        // Sorts just the run from the first line up to the first non-line after it, so the number
        // request, header, del_detl and completion stay in place. With no line at all, first is
        // end and nothing moves.
        std::sort(first, std::find_if_not(first, targets.end(), isLine));
        return targets;
    }
    // Every cell of the rows shown, by row.
    QList<QList<QWidget*>> cellsShown() {
        // Copies each row's cell pointers, so a later load can be checked to reuse the very same
        // widgets.
        QList<QList<QWidget*>> cells;
        for (int row = 0; row < entry->grid()->rowCount(); ++row)
            cells << QList<QWidget*>(entry->grid()->row(row).cell.begin(),
                                     entry->grid()->row(row).cell.end());
        return cells;
    }
    // Label cells show amounts with a trailing space, as in "700 ", which is why the expected
    // texts below end in one.
    QString cellText(int row, ent::Col col) { return entry->grid()->row(row).label(col)->text(); }

  private slots:
    // QtTest calls this before every test function and every data row, so each one starts with a
    // new program folder, a reset server and no recorded boxes. inputUser comes back in saves as
    // idinpt=ADI.
    void init() {
        initFixture();
        inputUser = "ADI";
    }
    // The window is destroyed before the fixture clears the responder and program folder, so both
    // are still set while it goes.
    void cleanup() {
        entry.reset();
        cleanupFixture();
    }

    // Creation asks only for villages, cash officers and attendance codes. Groups wait for a
    // village, as villageChangeRefillsGroupsAndKeepsTheGroup shows.
    void creationLoadsListsInHeaderState() {
        open();
        QCOMPARE(sent(),
                 QStringList({line("/inp_trans/set_desa.php"), line("/inp_trans/set_kas.php"),
                              line("/inp_trans/set_absen.php")}));
        // In the header state only Transaksi works; the grid, drop-all and attendance controls
        // stay off until rows load.
        QVERIFY(entry->btnAdd->isEnabled());
        QVERIFY(!entry->btnSave->isEnabled());
        QVERIFY(!entry->btnCancel->isEnabled());
        QVERIFY(!entry->ckDropAll->isEnabled());
        QVERIFY(!entry->lk_absens->isEnabled());
        QVERIFY(entry->ScrollBox->isHidden());
        QVERIFY(entry->ed_tglbyr->text().isEmpty());
        // One panel fills the window and holds the header, heading, grid and footer.
        QCOMPARE(entry->Panel15->geometry(), entry->rect());
        for (QWidget* control : std::initializer_list<QWidget*>{
                 entry->Panel11, entry->pnl_mast, entry->lk_Petugas, entry->ed_tglbyr,
                 entry->ProgressBar, entry->Panel3, entry->ScrollBox, entry->pnl_sum})
            QCOMPARE(control->parentWidget(), entry->Panel15);
        QVERIFY(entry->Panel11->isVisible() && entry->lk_Petugas->isVisible());
        // Panel15 sits at the window's origin, so the officer field's place in the window equals
        // its place inside the panel.
        QCOMPARE(entry->lk_Petugas->mapTo(entry.get(), QPoint()), entry->lk_Petugas->pos());
    }

    void designTabOrderWithoutRows() {
        open();
        QStringList walk;
        QWidget* w = entry->lk_desa;
        // Follows the focus chain from the village field around until it comes back. The size cap
        // stops the loop if the chain never returns to its start.
        do {
            // Keeps only widgets that take Tab focus and belong to this window, skipping anything
            // of other windows in the chain.
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == entry.get())
                walk << w->objectName();
            w = w->nextInFocusChain();
        } while (w != entry->lk_desa && walk.size() < 40);
        QCOMPARE(walk, QStringList({"lk_desa", "lk_majelis", "btnAdd", "btnSave", "btnCancel",
                                    "btnClose", "ckDropAll", "lk_absens", "lk_Petugas", "ed_notran",
                                    "ed_norefs", "ed_tglbyr"}));
    }

    // Each row fills the first `filled` header fields in the order village, group, cash officer.
    // The first empty one gives the expected message and takes the focus. When all three are set,
    // an impossible date does the same.
    void headerChecksInOrder_data() {
        QTest::addColumn<int>("filled");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("nothing") << 0 << ""
                                 << "Tentukan Desa !!!"
                                 << "lk_desa";
        QTest::newRow("village") << 1 << ""
                                 << "Tentukan Rumpun !!!"
                                 << "lk_majelis";
        QTest::newRow("group") << 2 << ""
                               << "Tentukan Nama Petugas !!!"
                               << "lk_Petugas";
        QTest::newRow("no such day") << 3 << "31/02/2024"
                                     << "Tentukan Tanggal Dgn Format dd/mm/yyyy !!!"
                                     << "ed_tglbyr";
    }
    void headerChecksInOrder() {
        QFETCH(int, filled);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        open();
        if (filled > 0) entry->lk_desa->setKeyValue("D00001");
        if (filled > 1) entry->lk_majelis->setKeyValue("M0000001");
        if (filled > 2) entry->lk_Petugas->setKeyValue("T0000001");
        entry->ed_tglbyr->setText(date);
        // Drops the creation requests, so sent() holds only what the click sends, which must be
        // nothing when a check fails.
        server.clearTargets();
        entry->btnAdd->click();
        // Exactly one box is expected: the checks stop at the first failure instead of reporting
        // each field.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, QString("Perhatian"));
        QCOMPARE(boxes[0].icon, ui::Icon::Exclamation);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(sent().isEmpty());
    }

    // Typed text is cut to ten characters and upper-cased, so "ref-0000000012" shows "REF-000000".
    // A value set in code keeps all fourteen characters through Transaksi and the save.
    void referenceTypedUpToTenButPresetWhole() {
        open();
        QTest::keyClicks(entry->ed_norefs, "ref-0000000012");
        QCOMPARE(entry->ed_norefs->text(), QString("REF-000000"));
        entry->ed_norefs->setText("REF-0000000012");
        fillHeader();
        server.clearTargets();
        entry->btnAdd->click();
        QCOMPARE(entry->ed_norefs->text(), QString("REF-0000000012"));
        server.clearTargets();
        entry->btnSave->click();
        // Entry 0 is the number request and entry 1 the header post, which is the one carrying
        // norefs.
        QVERIFY(sent().at(1).contains("&norefs=REF-0000000012&"));
    }

    // Picking a village refills the group list with that village's groups. The chosen group key
    // stays because the refilled answer still holds M0000002.
    void villageChangeRefillsGroupsAndKeepsTheGroup() {
        open();
        entry->lk_desa->setKeyValue("D00001");
        entry->lk_majelis->setKeyValue("M0000002");
        server.clearTargets();
        entry->lk_desa->setKeyValue("D00002");
        QCOMPARE(sent(), QStringList({line("/inp_trans/set_rumpun.php", "&iddesa=D00002")}));
        QCOMPARE(entry->lk_majelis->keyValue(), QString("M0000002"));
    }

    // Transaksi with an empty number loads the group's rows in mode I. Batal then clears the rows
    // and the per-group fields, but keeps the village, cash officer and date for the next group.
    void transaksiThenBatal() {
        open();
        fillHeader();
        entry->ed_norefs->setText("ref 1");
        ui::DateEdit* date = entry->ed_tglbyr;
        server.clearTargets();
        entry->btnAdd->click();
        // Only the member request goes out, with an empty notran for a new transaction and the
        // date rewritten month first and URL-encoded.
        QCOMPARE(sent(), QStringList({line("/inp_trans/set_inptran.php",
                                           "&iddesa=D00001&idmajelis=M0000001&notran=&tgltra="
                                           "03%2F27%2F2024")}));
        QCOMPARE(entry->Mode, QString("I"));
        QVERIFY(!entry->btnAdd->isEnabled() && entry->btnSave->isEnabled() &&
                entry->btnCancel->isEnabled() && entry->ckDropAll->isEnabled() &&
                entry->lk_absens->isEnabled() && !entry->pnl_mast->isEnabled());
        // The officer and the reference stay editable while the header panel is disabled.
        QVERIFY(entry->lk_Petugas->isEnabled() && entry->ed_norefs->isEnabled());
        QVERIFY(entry->ScrollBox->isVisible());
        QCOMPARE(entry->grid()->rowCount(), 3);
        // The reference is upper-cased when the rows load.
        QCOMPARE(entry->ed_norefs->text(), QString("REF 1"));
        entry->btnCancel->click();
        QCOMPARE(entry->grid()->rowCount(), 0);
        QVERIFY(entry->btnAdd->isEnabled() && !entry->btnSave->isEnabled());
        QVERIFY(entry->lk_majelis->keyValue().isEmpty());
        QVERIFY(entry->ed_norefs->text().isEmpty() && entry->ed_notran->text().isEmpty());
        QCOMPARE(entry->lk_desa->keyValue(), QString("D00001"));
        QCOMPARE(entry->lk_Petugas->keyValue(), QString("T0000001"));
        QCOMPARE(date->text(), QString("27/03/2024"));
        // The net footer reads zero again, with the trailing space every amount label carries.
        QCOMPARE(entry->pnl_totaltran->text(), QString("0 "));
        // No child is named with the crepkk prefix after Batal.
        // loadAfterALargerGroupFillsTheRowsItHas shows the cells themselves are kept, only
        // unnamed.
        QVERIFY(entry->findChildren<QWidget*>(QRegularExpression("^crepkk")).isEmpty());
    }

    // Answers that must each abort the load: an HTTP error, text that is not JSON, an object in
    // place of an array, a null amount, and a bad field in the second row after a good first row.
    void failedLoadStaysInHeaderState_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("http error") << "" << 500;
        QTest::newRow("not json") << "<html>" << 200;
        QTest::newRow("object") << R"({"a":1})" << 200;
        QTest::newRow("null amount") << QString("[%1]").arg(member(1, "CRESKR=null")) << 200;
        QTest::newRow("second row bad")
            << QString("[%1,%2]").arg(member(1), member(2, "PLAFON=\"x\"")) << 200;
    }
    // The answer is set after creation, so the creation lists get their standard replies and only
    // the member load fails.
    void failedLoadStaysInHeaderState() {
        QFETCH(QString, body);
        QFETCH(int, status);
        open();
        fillHeader();
        server.reply("/inp_trans/set_inptran.php", body.toStdString(), status);
        entry->btnAdd->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY(entry->btnAdd->isEnabled());
        QVERIFY(!entry->btnSave->isEnabled());
        QVERIFY(entry->ScrollBox->isHidden());
        QVERIFY(entry->Mode.isEmpty());
        // Even when the first row was good, no row is kept: a failed load leaves the grid empty.
        QCOMPARE(entry->grid()->rowCount(), 0);
        QVERIFY(entry->findChildren<QWidget*>(QRegularExpression("^crepkk")).isEmpty());
    }

    // An empty array still enters the edit state with the grid shown. Recounting the totals over
    // no rows gives zero.
    void emptyGroupEntersEditState() {
        load("[]");
        QVERIFY(entry->btnSave->isEnabled());
        QVERIFY(entry->ScrollBox->isVisible());
        entry->pnl_sumClick();
        QCOMPARE(entry->pnl_totaltran->text(), QString("0 "));
    }

    // With 101 rows, row 100 gets a three-digit name suffix and number, while rows below 100 use
    // two digits, as in 00 and 03.
    void moreThanAHundredRowsKeepTheirOwnCells() {
        load(members(101));
        QCOMPARE(entry->grid()->cell(100, ent::crepkk)->objectName(), QString("crepkk100"));
        QCOMPARE(cellText(100, ent::nomor), QString("100"));
        // The 700 on row 100 reaches only that row's total; row 0's total stays 0.
        amount(100, ent::creskr)->setValue(700);
        QCOMPARE(cellText(100, ent::totset), QString("700 "));
        QCOMPARE(cellText(0, ent::totset), QString("0 "));
        amount(100, ent::creskr)->setFocus();
        // The highlight follows the focus through the event loop, hence QTRY. Row 0 keeps the
        // resting face colour.
        QTRY_COMPARE(entry->grid()->highlightedRow(), 100);
        QCOMPARE(entry->grid()->cell(0, ent::nomor)->palette().color(QPalette::Window),
                 ent::faceColour());
    }

    // The loaded 900 shows in the net. After Batal, a recount over no rows gives zero in both the
    // net and the deposit footer.
    void totalDoesNothingWithoutRows() {
        load(QString("[%1]").arg(member(1, "CRESKR=900")));
        QCOMPARE(entry->pnl_totaltran->text(), QString("900 "));
        entry->btnCancel->click();
        entry->pnl_sumClick();
        QCOMPARE(entry->pnl_totaltran->text(), QString("0 "));
        QCOMPARE(entry->pnl_totcre->text(), QString("0 "));
    }

    // Sub-groups 1, 1, 2, 2, 3 place the names at tops -1, 18, 38, 57 and 77. That is 19 pixels
    // down within a sub-group and 20 at a change. Only the sub-group 2 names are right-aligned.
    void rowLayout() {
        QStringList rows;
        const int groups[] = {1, 1, 2, 2, 3};
        for (int i = 0; i < 5; ++i)
            rows << member(i + 1, QString("KELOMP=%1").arg(groups[i]));
        load('[' + rows.join(',') + ']');
        const int tops[] = {-1, 18, 38, 57, 77};
        const bool right[] = {false, false, true, true, false};
        for (int i = 0; i < 5; ++i) {
            QWidget* name = entry->grid()->cell(i, ent::nama);
            QCOMPARE(name->objectName(), QString("nama0%1").arg(i));
            QCOMPARE(name->y(), tops[i]);
            QCOMPARE(bool(static_cast<QLabel*>(name)->alignment() & Qt::AlignRight), right[i]);
        }
        // The number column shows the zero-based index padded to two digits. The template name "
        // ANGGOTA 1  " shows with one space on each side, and VINS fills lissbkete.
        QCOMPARE(cellText(0, ent::nomor), QString("00"));
        QCOMPARE(cellText(0, ent::nama), QString(" ANGGOTA 1 "));
        QCOMPARE(cellText(0, ent::lissbkete), QString("V1"));
        // The VINS column begins past the viewport's width, so it is out of sight until the grid
        // scrolls sideways.
        QVERIFY(entry->grid()->cell(0, ent::lissbkete)->x() >=
                entry->ScrollBox->viewport()->width());
    }

    // Baselines for given sub-group lists. Blocks give 0, 19, 39, 58, 78; a first row in sub-group
    // 2 starts at 1; alternating 1, 2, 1 steps 20 each time. In rowLayout each name label's top is
    // its baseline minus one.
    void layoutCases_data() {
        QTest::addColumn<QList<double>>("groups");
        QTest::addColumn<QList<int>>("baselines");
        QTest::addColumn<QList<bool>>("right");
        QTest::newRow("blocks") << QList<double>{1, 1, 2, 2, 3} << QList<int>{0, 19, 39, 58, 78}
                                << QList<bool>{false, false, true, true, false};
        QTest::newRow("first of two") << QList<double>{2} << QList<int>{1} << QList<bool>{true};
        QTest::newRow("back to one")
            << QList<double>{1, 2, 1} << QList<int>{0, 20, 40} << QList<bool>{false, true, false};
    }
    void layoutCases() {
        QFETCH(QList<double>, groups);
        QFETCH(QList<int>, baselines);
        QFETCH(QList<bool>, right);
        // layoutRows takes the KELOMP values as doubles, one per row, and returns one place per
        // row in the same order.
        const auto places = ent::layoutRows({groups.begin(), groups.end()});
        for (int i = 0; i < groups.size(); ++i) {
            QCOMPARE(places[size_t(i)].baseline, baselines[i]);
            QCOMPARE(places[size_t(i)].rightAligned, right[i]);
        }
    }

    // FLVISB must be exactly "Y" to show the droping box, FLDROP "Y" ticks it, and the caption is
    // PLAFON with separators. FLTABRC is trimmed, so " Y " opens the BRC cells. STSPYD " 1", with
    // its leading space, does not count as "1".
    void flagsExactAndTrimmed() {
        load(QString("[%1,%2,%3,%4]")
                 .arg(member(1, R"(FLVISB="Y";FLDROP="Y";PLAFON=2000000;STSANGGOTA="0")"),
                      member(2, R"(FLVISB="Y";FLDROP="T";FLTABRC=" Y ")"),
                      member(3, R"(FLVISB="y";FLDROP="Y";STSPYD="1";CONBYR=3;SALCNT=3)"),
                      member(4, R"(STSPYD=" 1";CONBYR=3;SALCNT=3)")));
        const ent::RowCells& r0 = entry->grid()->row(0);
        // On row 0, STSANGGOTA "0" leaves the S.Pkk deposit open; row 1's "1" disables it.
        QVERIFY(!r0.droping()->isHidden() && r0.droping()->isChecked());
        QCOMPARE(r0.droping()->text(), QString("2,000,000"));
        QVERIFY(r0.cell[ent::crepkk]->isEnabled());
        const ent::RowCells& r1 = entry->grid()->row(1);
        QVERIFY(!r1.droping()->isHidden() && !r1.droping()->isChecked());
        QVERIFY(r1.cell[ent::crebrc]->isEnabled() && r1.cell[ent::debbrc]->isEnabled());
        QVERIFY(!r1.cell[ent::crepkk]->isEnabled());
        const ent::RowCells& r2 = entry->grid()->row(2);
        // A lower-case "y" hides the box, and a hidden box stays unticked even with FLDROP "Y".
        QVERIFY(r2.droping()->isHidden() && !r2.droping()->isChecked());
        QVERIFY(r2.cell[ent::conang]->isEnabled() && r2.cell[ent::debmqs]->isEnabled());
        const ent::RowCells& r3 = entry->grid()->row(3);
        QVERIFY(!r3.cell[ent::conang]->isEnabled() && !r3.cell[ent::debmqs]->isEnabled());
        // Disabled cells take the face colour as their base.
        QCOMPARE(r3.cell[ent::conang]->palette().color(QPalette::Base), ent::faceColour());
    }

    // A count sent with a fraction shows without it; a change elsewhere in the row keeps
    // the count and the muqasah's state as loaded.
    void fractionalCountStaysAsShown() {
        // Row 0 has a count of 2.6 against 5 remaining; row 1 has 2.7 against 2.6.
        load(QString("[%1,%2]").arg(member(1, R"(STSPYD="1";CONBYR=2.6;SALCNT=5;TOTANG=70)"),
                                    member(2, R"(STSPYD="1";CONBYR=2.7;SALCNT=2.6)")));
        // 2.6 shows as 2: the fraction is cut, not rounded up.
        QCOMPARE(amount(0, ent::conang)->value(), 2.0);
        QVERIFY(!amount(0, ent::debmqs)->isEnabled());
        QVERIFY(amount(1, ent::debmqs)->isEnabled());
        for (int row = 0; row < 2; ++row)
            amount(row, ent::creskr)->setValue(100);
        QCOMPARE(amount(0, ent::conang)->value(), 2.0);
        QCOMPARE(amount(0, ent::totang)->value(), 70.0);
        QVERIFY(!amount(0, ent::debmqs)->isEnabled());
        QVERIFY(amount(1, ent::debmqs)->isEnabled());
        // The row total adds the loaded instalment of 70 to the new deposit of 100.
        QCOMPARE(cellText(0, ent::totset), QString("170 "));
    }

    // The financing amount beside a droping box shows whole, however long it is.
    void dropingCaptionShowsWhole() {
        // Three plafon sizes, up to eight digits, all fit inside the fixed 66-pixel box.
        load(QString("[%1,%2,%3]")
                 .arg(member(1, R"(FLVISB="Y";PLAFON=500000)"),
                      member(2, R"(FLVISB="Y";PLAFON=2500000)"),
                      member(3, R"(FLVISB="Y";PLAFON=25000000)")));
        const QStringList captions = {"500,000", "2,500,000", "25,000,000"};
        for (int row = 0; row < 3; ++row) {
            QCheckBox* box = entry->grid()->row(row).droping();
            QCOMPARE(box->text(), captions[row]);
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(captions[row]));
            QCOMPARE(box->width(), 66);
        }
    }

    // DEBSKR 500 loads although the balance SALSKR is only 100, and no box appears, because
    // loading sets values without running the withdrawal rule. The total is the 1000 deposit less
    // the 500 withdrawal.
    void loadingRunsNoRule() {
        load(QString("[%1]").arg(member(1, "DEBSKR=500;SALSKR=100;CRESKR=1000")));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(amount(0, ent::debskr)->value(), 500.0);
        QCOMPARE(cellText(0, ent::totset), QString("500 "));
        QCOMPARE(entry->pnl_totaltran->text(), QString("500 "));
    }

    // Only row 1 (STSPYD "1") opens the count. The chain runs down a column before moving to the
    // next: row 2's droping box is two places after row 0's, and row 0's S.Pkk deposit comes right
    // after the three droping boxes.
    void tabOrderRunsDownEachColumn() {
        load(QString("[%1,%2,%3]").arg(member(1), member(2, R"(STSPYD="1")"), member(3)));
        const QList<QWidget*> chain = entry->tabChain();
        const int first = chain.indexOf(entry->grid()->cell(0, ent::ckdroping));
        QCOMPARE(chain.indexOf(entry->grid()->cell(2, ent::ckdroping)) - first, 2);
        QCOMPARE(chain.indexOf(entry->grid()->cell(0, ent::crepkk)) - first, 3);
        // Row 2's attendance cell sits 44 places on, and deb4pr comes a whole column of three rows
        // after debmgo. The chain therefore has its own column order.
        QCOMPARE(chain.indexOf(entry->grid()->cell(2, ent::absens)) - first, 44);
        QCOMPARE(chain.indexOf(entry->grid()->cell(0, ent::debmgo)) + 3,
                 chain.indexOf(entry->grid()->cell(0, ent::deb4pr)));
        // Enter in the S.Pkk deposit of the last row goes on to the first enabled count.
        amount(2, ent::crepkk)->setEnabled(true);
        // STSANGGOTA "1" disabled this cell on load; it was enabled by hand just above so it can
        // take the focus.
        amount(2, ent::crepkk)->setFocus();
        QTest::keyClick(amount(2, ent::crepkk), Qt::Key_Return);
        // Enter skips the disabled counts of rows 0 and 2 and lands on row 1's.
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(1, ent::conang));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up walks back along the same path. With row 0's count disabled, it returns to the last
        // S.Pkk cell rather than the row above.
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(2, ent::crepkk));
    }

    // Whether a cell shows in the grid's view, all but its border line (the first row's
    // top line lies above the box).
    bool inView(QWidget* cell) {
        // Allows one pixel at each end, since the first name sits one pixel above its row.
        const QRect seen = entry->ScrollBox->viewport()->rect();
        const QRect at(cell->mapTo(entry->ScrollBox->viewport(), QPoint(0, 0)), cell->size());
        return seen.top() <= at.top() + 1 && at.bottom() - 1 <= seen.bottom();
    }

    // Forty rows overflow the view, so the vertical scroll bar has range. The walk checks that the
    // grid scrolls enough to keep each newly focused cell visible.
    void walkKeepsTheFocusedCellInView() {
        load(members(40));
        QScrollBar* down = entry->ScrollBox->verticalScrollBar();
        QScrollBar* across = entry->ScrollBox->horizontalScrollBar();
        QVERIFY(down->maximum() > 0);
        amount(0, ent::creskr)->setFocus();
        // Down moves the focus one row and does not scroll the grid besides.
        QTest::keyClick(amount(0, ent::creskr), Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(1, ent::creskr));
        // A move from the top row needs no scroll: the bar stays at 0.
        QCOMPARE(down->value(), 0);
        for (int row = 2; row < 40; ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(row, ent::creskr));
            QVERIFY2(inView(QApplication::focusWidget()), qPrintable(QString::number(row)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter past the last row starts the next column at row 0, which must come back into view.
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(0, ent::cre4pr));
        QVERIFY(inView(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up from the top of a column goes to the last row of the previous column.
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(39, ent::creskr));
        QVERIFY(inView(QApplication::focusWidget()));
        // Tab into the attendance column brings it into view without a sideways shift.
        entry->grid()->cell(39, ent::debmqs)->setEnabled(true);
        // Rows without STSPYD "1" keep the muqasah cell disabled, so it was enabled by hand to
        // start the Tab from it.
        entry->grid()->cell(39, ent::debmqs)->setFocus();
        QTest::keyClick(entry->grid()->cell(39, ent::debmqs), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(0, ent::absens));
        QVERIFY(inView(QApplication::focusWidget()));
        // The horizontal bar stays at 0: the attendance column is reached without scrolling
        // sideways.
        QCOMPARE(across->value(), 0);
    }

    // Down on an attendance combo moves to the next row and keeps the code H, rather than stepping
    // through the list.
    void upAndDownLeaveTheAttendanceCode() {
        load(members(2));
        ui::LookupCombo* code = entry->grid()->row(0).attendance();
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Down);
        QCOMPARE(code->keyValue(), QString("H"));
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(1, ent::absens));
    }

    void wheelOverAttendanceLeavesTheCode() {
        load(members(3));
        ui::LookupCombo* code = entry->grid()->row(1).attendance();
        // Angle deltas of one notch each way; the code must still be H after each event.
        for (int delta : {-120, 120, -120}) {
            QWheelEvent wheel(QPointF(10, 10), code->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(code, &wheel);
            QCOMPARE(code->keyValue(), QString("H"));
        }
        // Besides keeping its code, the combo does not take the focus from a wheel.
        QVERIFY((code->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    }

    // Focus on any cell paints its whole row in the highlight colour. Every other cell keeps its
    // resting colour, which varies by column.
    void highlightFollowsTheFocus() {
        load(members(3));
        amount(1, ent::creskr)->setFocus();
        QTRY_COMPARE(entry->grid()->highlightedRow(), 1);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < ent::ColCount; ++c) {
                const QColor expected = row == 1 ? ent::highlightColour
                                                 : entry->grid()->restingColour(row, ent::Col(c));
                QCOMPARE(entry->grid()->cell(row, ent::Col(c))->palette().color(QPalette::Window),
                         expected);
            }
        // A click on a name moves the highlight and the focus there, and row 1's total returns to
        // the total colour.
        QTest::mouseClick(entry->grid()->cell(2, ent::nama), Qt::LeftButton);
        QCOMPARE(entry->grid()->highlightedRow(), 2);
        QCOMPARE(QApplication::focusWidget(), entry->grid()->cell(2, ent::nama));
        QCOMPARE(entry->grid()->cell(1, ent::totset)->palette().color(QPalette::Window),
                 ent::totalColour);
        // The row total and the frame behind the droping box change nothing.
        for (ent::Col col : {ent::totset, ent::spdroping, ent::totang, ent::lissbkete}) {
            // The instalment and VINS cells are passive too: none of the four clicks moves the
            // highlight or the focus away from row 2's name.
            QTest::mouseClick(entry->grid()->cell(0, col), Qt::LeftButton);
            QCOMPARE(entry->grid()->highlightedRow(), 2);
            QCOMPARE(QApplication::focusWidget(), entry->grid()->cell(2, ent::nama));
        }
    }

    // Row 0 has 1000 and 500 deposited and a balance of 150,000; row 1 has 300.
    void withdrawalLimitAndFooter() {
        load(QString("[%1,%2]").arg(member(1, "CRESKR=1000;CREBUK=500;SALSKR=150000"),
                                    member(2, "CRESKR=300")));
        amount(0, ent::debskr)->setValue(200);
        QVERIFY(boxes.isEmpty());
        // Row 0 totals 1000 + 500 − 200 = 1,300. Deposits total 1,800, withdrawals 200, and the
        // net is 1,600, also shown as the tooltip.
        QCOMPARE(cellText(0, ent::totset), QString("1,300 "));
        QCOMPARE(cellText(1, ent::totset), QString("300 "));
        QCOMPARE(entry->pnl_totcre->text(), QString("1,800 "));
        QCOMPARE(entry->pnl_totdeb->text(), QString("200 "));
        QCOMPARE(entry->pnl_totaltran->text(), QString("1,600 "));
        QCOMPARE(entry->pnl_totaltran->toolTip(), QString("1,600 "));
        // One above the balance brings a box quoting the balance. The value is cut back to
        // 150,000, the focus stays in the cell, and the withdrawal footer follows the cut value.
        amount(0, ent::debskr)->setValue(150001);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("Maksimal Penarikan Rp.150,000"));
        QCOMPARE(boxes[0].caption, QString("Perhatian !!!"));
        QCOMPARE(amount(0, ent::debskr)->value(), 150000.0);
        QCOMPARE(QApplication::focusWidget(), amount(0, ent::debskr));
        QCOMPARE(entry->pnl_totdskr->text(), QString("150,000 "));
    }

    // Row 0 has STSPYD "1" with 3 instalments left. Row 1 shows a droping box with plafon 1000 and
    // the BAY amounts a drop fills in.
    void instalmentCountAndDropAll() {
        load(QString("[%1,%2]").arg(
            member(1, R"(STSPYD="1";SALCNT=3;ANGPKK=100;SALPKK=250;ANGMGN=20;SALMGN=50;)"
                      R"(ANGMGO=10;DEBMQS=0;TOTMGN=70)"),
            member(2, R"(FLVISB="Y";PLAFON=1000;BAY4PR=40;BAYKBJ=10;BAYDPP=20)")));
        // Asking for 5 against 3 left brings a box with the remaining count and cuts the count to
        // 3. At the full count the muqasah cell opens.
        amount(0, ent::conang)->setValue(5);
        QCOMPARE(boxes.last().text, QString("Sisa Angsuran 3"));
        QCOMPARE(amount(0, ent::conang)->value(), 3.0);
        QCOMPARE(amount(0, ent::totang)->value(), 330.0);
        QVERIFY(amount(0, ent::debmqs)->isEnabled());
        amount(0, ent::debmqs)->setValue(50);
        // Going back to 2 disables the muqasah and clears it, and its footer too.
        amount(0, ent::conang)->setValue(2);
        QVERIFY(!amount(0, ent::debmqs)->isEnabled());
        QCOMPARE(amount(0, ent::debmqs)->value(), 0.0);
        QCOMPARE(entry->pnl_totdmqs->text(), QString("0 "));
        // Drop all ticks only shown boxes, so row 0's hidden box stays off. Row 1's tick fills
        // cre4pr from BAY4PR, and the drop footer shows the plafon.
        entry->ckDropAll->click();
        QVERIFY(entry->grid()->row(1).droping()->isChecked());
        QVERIFY(!entry->grid()->row(0).droping()->isChecked());
        QCOMPARE(amount(1, ent::cre4pr)->value(), 40.0);
        QCOMPARE(entry->pnl_totdrp->text(), QString("1,000 "));
        // Unticking clears the filled amounts again: credpp, filled from BAYDPP 20, goes back to
        // 0.
        entry->ckDropAll->click();
        QCOMPARE(amount(1, ent::credpp)->value(), 0.0);
        // A code chosen in the header combo is copied to every row's attendance.
        entry->lk_absens->setKeyValue("S");
        QCOMPARE(entry->grid()->row(0).attendance()->keyValue(), QString("S"));
        QCOMPARE(entry->grid()->row(1).attendance()->keyValue(), QString("S"));
    }

    // whenShown is armed before the click because the remark dialog is modal: the click returns
    // only after the timer's check has closed it.
    void remarkStoredOnlyOnOk() {
        load(QString("[%1]").arg(member(1, R"(KETERA="LAMA")")));
        QString seen;
        whenShown<Tfrm_ketera>([&](Tfrm_ketera& dialog) {
            seen = dialog.ed_ketera->text();
            dialog.ed_ketera->setText("baru sekali");
            dialog.BitBtn1->click();
        });
        QTest::mouseClick(entry->grid()->cell(0, ent::sbkete), Qt::LeftButton);
        QCOMPARE(seen, QString("LAMA"));
        // OK stores the remark upper-cased in the window's per-row remarks, and the row becomes
        // highlighted.
        QCOMPARE(entry->remarks().at(0), QString("BARU SEKALI"));
        QCOMPARE(entry->grid()->highlightedRow(), 0);
        // The second dialog is closed without OK, so the earlier remark stays.
        whenShown<Tfrm_ketera>([&](Tfrm_ketera& dialog) { dialog.ed_ketera->setText("X"); });
        QTest::mouseClick(entry->grid()->cell(0, ent::sbkete), Qt::LeftButton);
        QCOMPARE(entry->remarks().at(0), QString("BARU SEKALI"));
    }

    // Row 1 carries a financing number, a fractional deposit and a count. Row 2 has a blank
    // attendance and a remark full of URL-reserved characters.
    void saveNewTransaction() {
        load(QString("[%1,%2]").arg(
            member(1, R"(NOMPYD="000000000001";CRESKR=12.5;CONBYR=2;STSPYD="1";SALCNT=5)"),
            member(2, "FLVISB=\"T\";FLDROP=\"Y\";ABSENS=\" \";KETERA=\"A&B \x23"
                      "1 %2 +3\"")));
        entry->ckDropAll->click(); // the hidden box stays unticked
        // The reference goes out encoded, with & as %26.
        entry->ed_norefs->setText("R&1");
        server.clearTargets();
        // A new save asks for a number, posts the header under it, and clears that number's lines.
        // It then posts each row and finally the completion with the line count.
        entry->btnSave->click();
        const QString notran = "000124032700009";
        const QStringList expected = {
            line("/notran.php"),
            line("/inp_trans/post_mast.php",
                 "&notran=" + notran +
                     "&norefs=R%261&tglbyr=03%2F27%2F2024&iddesa=D00001&idmajelis=M0000001"
                     "&kdtelr=T0000001&idinpt=ADI"),
            line("/inp_trans/del_detl.php", "&notran=" + notran),
            line("/inp_trans/post_detl.php",
                 "&notran=" + notran +
                     "&nourut=1&idanggota=0000000001&crelwk=0&nompyd=000000000001&fldrop=T"
                     "&creskr=12.5&cre4pr=0&crekbj=0&credpp=0&conbyr=2&crebuk=0&crebrc=0&deblwk=0"
                     "&debskr=0&deb4pr=0&debmgo=0&debbrc=0&debmqs=0&absens=H&ketera="),
            line("/inp_trans/post_detl.php",
                 "&notran=" + notran +
                     "&nourut=2&idanggota=0000000002&crelwk=0&nompyd=&fldrop=T"
                     "&creskr=0&cre4pr=0&crekbj=0&credpp=0&conbyr=0&crebuk=0&crebrc=0&deblwk=0"
                     "&debskr=0&deb4pr=0&debmgo=0&debbrc=0&debmqs=0&absens="
                     "&ketera=A%26B%20%231%20%252%20%2B3"),
            line("/inp_trans/post_selesai.php", "&notran=" + notran + "&jumlah=2")};
        // Lines may arrive in any order, so both lists are sorted within the run of lines. The
        // expected values show 12.5 kept with its fraction, fldrop=T for the hidden box, a blank
        // attendance sent empty and the remark percent-encoded.
        QCOMPARE(linesSorted(sent()), linesSorted(expected));
        // A clean save leaves the window ready for the next group: no rows, no number, and
        // Transaksi enabled.
        QVERIFY(boxes.isEmpty());
        QCOMPARE(entry->grid()->rowCount(), 0);
        QVERIFY(entry->ed_notran->text().isEmpty());
        QVERIFY(entry->btnAdd->isEnabled());
    }

    // A load after a larger group fills the rows the window has and builds nothing: every
    // rule of a fresh load holds for the rows filled (names, places, flags, states,
    // colours, totals, remarks, names for screen readers, the keyboard's order, no rule run
    // while loading), and the rows left over are neither seen, named nor reached.
    void loadAfterALargerGroupFillsTheRowsItHas() {
        // Five rows across sub-groups 1, 1, 2, 2, 3 build five rows of cells. Row 2 gets a
        // withdrawal and row 4 the focus before Batal.
        load(QString("[%1,%2,%3,%4,%5]")
                 .arg(member(1, R"(FLVISB="Y";FLDROP="Y";PLAFON=1000;STSANGGOTA="0")"),
                      member(2, R"(FLTABRC="Y";STSPYD="1";CONBYR=3;SALCNT=3)"),
                      member(3, R"(KELOMP=2;NAMA="SITI";SALSKR=500)"), member(4, "KELOMP=2"),
                      member(5, R"(KELOMP=3;KETERA="LAMA")")));
        const QList<QList<QWidget*>> before = cellsShown();
        amount(2, ent::debskr)->setValue(300); // typed, then dropped by Batal
        amount(4, ent::creskr)->setFocus();
        QTRY_COMPARE(entry->grid()->highlightedRow(), 4);
        entry->btnCancel->click();
        QVERIFY(entry->findChildren<QWidget*>(QRegularExpression("^crepkk")).isEmpty());

        // Members 7 to 9 load into the same three rows with flags and amounts unlike the first
        // load's, so any state left from that load would show.
        server.reply("/inp_trans/set_inptran.php",
                     QString("[%1,%2,%3]")
                         .arg(member(7, R"(KELOMP=2;NAMA=" DEWI ";FLVISB="T";FLDROP="Y";)"
                                        R"(STSANGGOTA="1";DEBSKR=900;SALSKR=100;VINS="V9")"),
                              member(8, R"(KELOMP=2;FLVISB="Y";PLAFON=2500000;FLTABRC=" Y ")"),
                              member(9, R"(STSPYD="0";CONBYR=4;SALCNT=3;CRESKR=50)"))
                         .toStdString());
        fillHeader();
        entry->btnAdd->click();
        QVERIFY(boxes.isEmpty()); // a withdrawal above its balance loads without a message
        // Three rows are shown out of five built.
        QCOMPARE(entry->grid()->rowCount(), 3);
        QCOMPARE(entry->grid()->builtRows(), 5);
        const QList<QList<QWidget*>> after = cellsShown();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(after[row], before[row]); // the same controls, filled again
        // Names and places of a fresh load: sub-groups 2, 2, 1.
        const int tops[] = {0, 19, 39};
        const bool right[] = {true, true, false};
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < ent::ColCount; ++c)
                QCOMPARE(after[row][c]->objectName(),
                         QString(ent::colName(ent::Col(c))) + ent::indexText(row));
            // Sub-groups 2, 2, 1 put the names at 0, 19 and 39, and each remark button one pixel
            // lower.
            QCOMPARE(after[row][ent::nama]->y(), tops[row]);
            QCOMPARE(after[row][ent::sbkete]->y(), tops[row] + 1);
            QCOMPARE(bool(entry->grid()->row(row).label(ent::nama)->alignment() & Qt::AlignRight),
                     right[row]);
        }
        // Only the three filled rows carry cell names; rows 3 and 4 are hidden and unnamed.
        QCOMPARE(entry->findChildren<QWidget*>(QRegularExpression("^crepkk")).size(), 3);
        for (int row = 3; row < 5; ++row)
            for (QWidget* cell : before[row]) {
                QVERIFY(cell->isHidden());
                QVERIFY(cell->objectName().isEmpty());
            }
        // Contents, flags and states.
        const ent::RowCells& r0 = entry->grid()->row(0);
        QCOMPARE(cellText(0, ent::nama), QString(" DEWI "));
        QCOMPARE(cellText(0, ent::idangg), QString("0000000007"));
        QCOMPARE(cellText(0, ent::lissbkete), QString("V9"));
        // FLVISB "T" hides the box even with FLDROP "Y", and STSANGGOTA "1" disables and greys
        // S.Pkk. The BRC and count cells stay disabled, and the 900 withdrawal loads as given.
        QVERIFY(r0.droping()->isHidden() && !r0.droping()->isChecked());
        QVERIFY(!r0.cell[ent::crepkk]->isEnabled());
        QCOMPARE(r0.cell[ent::crepkk]->palette().color(QPalette::Base), ent::faceColour());
        QVERIFY(!r0.cell[ent::crebrc]->isEnabled() && !r0.cell[ent::conang]->isEnabled());
        QCOMPARE(amount(0, ent::debskr)->value(), 900.0);
        const ent::RowCells& r1 = entry->grid()->row(1);
        // Row 1 shows an unticked box with the new plafon, opens the BRC cells from " Y ", and its
        // withdrawal reads 0.
        QVERIFY(!r1.droping()->isHidden() && !r1.droping()->isChecked());
        QCOMPARE(r1.droping()->text(), QString("2,500,000"));
        QVERIFY(r1.cell[ent::crebrc]->isEnabled() && r1.cell[ent::debbrc]->isEnabled());
        QCOMPARE(amount(1, ent::debskr)->value(), 0.0);
        const ent::RowCells& r2 = entry->grid()->row(2);
        QVERIFY(!r2.cell[ent::conang]->isEnabled() && !r2.cell[ent::debmqs]->isEnabled());
        // STSPYD "0" keeps the count disabled even though it shows 4.
        QCOMPARE(amount(2, ent::conang)->value(), 4.0);
        // The net of -850 is row 0's 900 withdrawal against row 2's 50 deposit.
        QCOMPARE(cellText(0, ent::totset), QString("-900 "));
        QCOMPARE(cellText(2, ent::totset), QString("50 "));
        QCOMPARE(entry->pnl_totaltran->text(), QString("-850 "));
        // Remarks belong to the load: the LAMA from the first load's last row is gone.
        QCOMPARE(entry->remarks(), QStringList({"", "", ""}));
        // The screen reader name uses the new member's name without its padding.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(r0.cell[ent::creskr])->text(QAccessible::Name),
            QString("Tab.Skr setor, DEWI"));
        // Only the row the keyboard starts in is highlighted; the rest rest.
        const int lit = entry->grid()->highlightedRow();
        // The highlighted row is the one holding the first cell the keyboard starts in after
        // Transaksi; every other cell rests.
        QCOMPARE(QApplication::focusWidget(), entry->firstCell());
        QCOMPARE(lit, entry->grid()->rowOf(entry->firstCell()));
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < ent::ColCount; ++c)
                QCOMPARE(after[row][c]->palette().color(QPalette::Window),
                         row == lit ? ent::highlightColour
                                    : entry->grid()->restingColour(row, ent::Col(c)));
        // The keyboard passes over the rows left over.
        amount(2, ent::creskr)->setFocus();
        // Enter past row 2 goes to the next column's top instead of into the hidden rows 3 and 4.
        QTest::keyClick(amount(2, ent::creskr), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(0, ent::cre4pr));
        // The rules run on the rows filled, and not on those left over.
        amount(1, ent::creskr)->setValue(25);
        // 25 in row 1 raises the net by 25, to -825.
        QCOMPARE(cellText(1, ent::totset), QString("25 "));
        QCOMPARE(entry->pnl_totaltran->text(), QString("-825 "));
        // A value forced into a hidden row's cell changes no total.
        static_cast<ui::AmountEdit*>(before[4][ent::creskr])->setValue(1000);
        QCOMPARE(entry->pnl_totaltran->text(), QString("-825 "));
        // Row 0's withdrawal limit comes from this load's balance of 100, not from the first
        // load's rows.
        amount(0, ent::debskr)->setValue(950);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("Maksimal Penarikan Rp.100"));
    }

    // A load after a smaller group builds only the rows it lacks; the keyboard walks all.
    void loadAfterASmallerGroupBuildsOnlyTheMissingRows() {
        // Two rows are built first, then a four-row group loads.
        load(members(2));
        const QList<QList<QWidget*>> before = cellsShown();
        entry->btnCancel->click();
        server.reply("/inp_trans/set_inptran.php", members(4).toStdString());
        fillHeader();
        entry->btnAdd->click();
        QCOMPARE(entry->grid()->builtRows(), 4);
        const QList<QList<QWidget*>> after = cellsShown();
        // The first two rows keep their widgets, and two new rows are built, named and numbered,
        // with 03 for the fourth.
        QCOMPARE(after.mid(0, 2), before);
        QCOMPARE(entry->findChildren<QWidget*>(QRegularExpression("^creskr")).size(), 4);
        QCOMPARE(cellText(3, ent::nomor), QString("03"));
        amount(0, ent::creskr)->setFocus();
        for (int row = 1; row < 4; ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(row, ent::creskr));
        }
        const QList<QWidget*> chain = entry->tabChain();
        // The droping boxes of all four rows now come before row 0's S.Pkk cell, so the new rows
        // joined the tab chain column by column.
        QCOMPARE(chain.indexOf(entry->grid()->cell(0, ent::crepkk)) -
                     chain.indexOf(entry->grid()->cell(0, ent::ckdroping)),
                 4);
    }

    // The bar follows the lines a save sent, painting itself a few times only.
    void saveMovesTheProgressBarAFewTimes() {
        // Sixty rows give 64 requests: number, header, del_detl, 60 lines and the completion.
        load(members(60));
        QList<int> shown;
        connect(entry->ProgressBar, &QProgressBar::valueChanged, this,
                [&](int value) { shown << value; });
        server.clearTargets();
        entry->btnSave->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(sent().size(), 64);
        // The bar ends at the line count, 60, yet changes value no more than kPaints + 2 times.
        // The failure message prints the number of changes.
        QVERIFY2(shown.contains(60), qPrintable(QString::number(shown.size())));
        QVERIFY2(shown.size() <= ent::parts::ProgressSteps::kPaints + 2,
                 qPrintable(QString::number(shown.size())));
    }

    // A refused line ends the save: the lines before it count, no completion is sent, the
    // window keeps its rows and values, and "Simpan" again saves under the same number.
    void aRefusedLineEndsTheSaveBeforeItsCompletion() {
        load(members(5));
        amount(4, ent::creskr)->setValue(70);
        server.replyWhen("/inp_trans/post_detl.php", "&nourut=3&",
                         R"({"error":"Anggota 0000000003 bukan anggota rembug M0000001."})", 400);
        server.clearTargets();
        entry->btnSave->click();
        QCOMPARE(boxes.size(), 1);
        // The box starts with the service's own error text.
        QVERIFY(boxes[0].text.startsWith("Anggota 0000000003 bukan anggota rembug M0000001."));
        QVERIFY(!sent().join(' ').contains("/inp_trans/post_selesai.php"));
        // The bar stands at 2, the lines accepted before the refusal.
        QCOMPARE(entry->ProgressBar->value(), 2);
        QCOMPARE(entry->grid()->rowCount(), 5);
        QCOMPARE(amount(4, ent::creskr)->value(), 70.0);
        QVERIFY(entry->btnSave->isEnabled());
        // With the service answering normally again, Simpan sends no number request, since the
        // window kept the number, and the box count stays 1.
        server.reset();
        standardReplies();
        server.clearTargets();
        entry->btnSave->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(sent().size(), 8); // header, del_detl, 5 lines, completion
        QVERIFY(sent().last().startsWith(
            line("/inp_trans/post_selesai.php", "&notran=000124032700009&jumlah=5")));
        QCOMPARE(entry->grid()->rowCount(), 0);
    }

    // Every line is refused, so the save stops after the number has already been put in the field.
    void failedSaveRetriesUnderTheSameNumber() {
        load(members(3));
        server.reply("/inp_trans/post_detl.php", R"({"error":"x"})", 400);
        server.clearTargets();
        entry->btnSave->click();
        QCOMPARE(boxes.size(), 1);
        // number, header, del_detl, and the lines sent before the first one was refused
        QCOMPARE(sent().mid(0, 3),
                 QStringList({line("/notran.php"),
                              line("/inp_trans/post_mast.php",
                                   "&notran=000124032700009&norefs=&tglbyr=03%2F27%2F2024"
                                   "&iddesa=D00001&idmajelis=M0000001&kdtelr=T0000001&idinpt=ADI"),
                              line("/inp_trans/del_detl.php", "&notran=000124032700009")}));
        QVERIFY(!sent().join(' ').contains("/inp_trans/post_selesai.php"));
        QCOMPARE(entry->ed_notran->text(), QString("000124032700009"));
        QVERIFY(entry->btnSave->isEnabled());
        QCOMPARE(entry->grid()->rowCount(), 3);
        QCOMPARE(entry->ProgressBar->value(), 0);
        QCOMPARE(entry->Mode, QString("I"));
        server.reply("/inp_trans/post_detl.php", "{}");
        // A new number is on offer, but the retry must not ask for one.
        server.reply("/notran.php", R"({"ONOTRAN":"000124032700010"})");
        server.clearTargets();
        entry->btnSave->click();
        // Six requests go out, all under the first number: header, del_detl, three lines and the
        // completion.
        QCOMPARE(sent().size(), 6);
        QVERIFY(!sent().join(' ').contains("/notran.php"));
        for (const QString& target : sent())
            QVERIFY(target.contains("notran=000124032700009"));
    }

    // A save the service asks to send again (its instance no longer keeps the lines sent
    // so far) is sent again whole under the same number by itself: the user sees no box.
    void saveCutOffIsSentAgainByItself() {
        // The first line is answered once with 409 and the resend header; later lines are
        // accepted.
        load(members(2));
        server.replyOnce("/inp_trans/post_detl.php", R"({"error":"terputus"})", 409,
                         {{core::kResendHeader, "save"}});
        server.clearTargets();
        entry->btnSave->click();
        QVERIFY(boxes.isEmpty());
        const QStringList targets = sent();
        // number, header, del_detl, the lines in flight (the first refused); again from
        // the header, under the same number
        QCOMPARE(targets.filter("/notran.php").size(), 1);
        QCOMPARE(targets.filter("/inp_trans/post_mast.php").size(), 2);
        QCOMPARE(targets.filter("/inp_trans/del_detl.php").size(), 2);
        // At least three lines are sent: the refused one plus both rows again, and more may have
        // been in flight.
        QVERIFY(targets.filter("/inp_trans/post_detl.php").size() >= 1 + 2);
        QCOMPARE(targets.filter("/inp_trans/post_selesai.php").size(), 1);
        QVERIFY(targets.last().contains("/inp_trans/post_selesai.php"));
        // mid(1) skips the number request, whose query has no notran.
        for (const QString& target : targets.mid(1))
            QVERIFY(target.contains("notran=000124032700009"));
        QCOMPARE(entry->grid()->rowCount(), 0); // saved
    }

    // Every kind of box of the grid and its footer shows an amount whole, with its sign,
    // and reads back unchanged.
    void amountsShowWholeInEveryBox_data() {
        // Zero, a cent, mid-size, large and twelve-digit amounts, two of them negative. Each data
        // row is named by its amount with two decimals.
        QTest::addColumn<double>("amount");
        for (double amount : {0.0, 0.01, 12345.67, 120000.0, 199999.0, -116653.82, 999999999.0,
                              999999999999.99, -999999999999.99})
            QTest::newRow(qPrintable(QString::number(amount, 'f', 2))) << amount;
    }
    void amountsShowWholeInEveryBox() {
        QFETCH(double, amount);
        // PLAFON takes the amount's size, so the droping caption matches the unsigned text.
        load(
            QString("[%1]").arg(member(1, R"(FLVISB="Y";PLAFON=%1)").arg(qAbs(amount), 0, 'f', 2)));
        // ",0.##" formats with thousands separators and at most two decimals, as in 1,500 and
        // -116,653.82.
        const QString shown = core::formatFloat(",0.##", amount);
        QList<QWidget*> boxes;
        const ent::RowCells& row = entry->grid()->row(0);
        // The cells take no negative amount: they show its size.
        const QString unsigned_ = core::formatFloat(",0.##", qAbs(amount));
        for (ent::Col col : {ent::crepkk, ent::totang, ent::creskr, ent::cre4pr, ent::crekbj,
                             ent::credpp, ent::crebuk, ent::crebrc, ent::debskr, ent::deb4pr,
                             ent::debmgo, ent::debpkk, ent::debbrc, ent::debmqs}) {
            const QSignalBlocker noRules(row.amount(col)); // the box, not the limits
            row.amount(col)->setValue(qAbs(amount));
            QCOMPARE(row.amount(col)->text(), unsigned_);
            boxes << row.cell[col];
        }
        QCOMPARE(row.droping()->text(), unsigned_);
        boxes << row.droping();
        // Labels are set directly with the trailing space they carry, and a negative keeps its
        // minus sign there.
        row.label(ent::totset)->setText(shown + ' ');
        boxes << row.cell[ent::totset];
        for (QLabel* total :
             {entry->pnl_totdrp, entry->pnl_totpkk, entry->pnl_totang, entry->pnl_totskr,
              entry->pnl_tot4pr, entry->pnl_totkbj, entry->pnl_totdpp, entry->pnl_totbuk,
              entry->pnl_totbrc, entry->pnl_totdskr, entry->pnl_totd4pr, entry->pnl_totdmgo,
              entry->pnl_totdpkk, entry->pnl_totdbrc, entry->pnl_totdmqs, entry->pnl_totaltran,
              entry->pnl_totcre, entry->pnl_totdeb}) {
            total->setText(shown + ' ');
            boxes << total;
        }
        for (QWidget* box : boxes) {
            // An empty result from checkWhole means the box passed.
            const QString fault = wholetext::checkWhole(box);
            QVERIFY2(fault.isEmpty(), qPrintable(box->objectName() + ": " + fault));
        }
        QCOMPARE(entry->pnl_totaltran->text(), shown + ' ');
        QCOMPARE(row.label(ent::totset)->text(), shown + ' ');
    }

    // The totals the rules write show whole too, the net with its sign.
    void aNegativeNetShowsWithItsSign() {
        // A 999,999,999 balance keeps the withdrawal under its limit, so no box cuts it back.
        load(QString("[%1]").arg(member(1, "CRESKR=12345.67;SALSKR=999999999")));
        amount(0, ent::debskr)->setValue(128999.49);
        // 12,345.67 − 128,999.49 = −116,653.82, shown in both the row total and the net.
        QCOMPARE(entry->pnl_totaltran->text(), QString("-116,653.82 "));
        QCOMPARE(cellText(0, ent::totset), QString("-116,653.82 "));
        for (QWidget* box : std::initializer_list<QWidget*>{
                 entry->pnl_totaltran, entry->pnl_totskr, entry->pnl_totdskr,
                 entry->grid()->cell(0, ent::totset), entry->grid()->cell(0, ent::creskr)}) {
            const QString fault = wholetext::checkWhole(box);
            QVERIFY2(fault.isEmpty(), qPrintable(box->objectName() + ": " + fault));
        }
    }

    // Each of the 23 column headings is found by name and must pass the whole-text check; Panel24
    // also keeps a fixed geometry.
    void headingsShowWhole() {
        open();
        for (const char* name :
             {"Panel4",  "Panel25", "Panel5",  "Panel10", "Panel6",  "Panel22", "Panel7", "Panel18",
              "Panel20", "Panel24", "Panel26", "Panel8",  "Panel14", "Panel16", "Panel2", "Panel17",
              "Panel9",  "Panel21", "Panel27", "Panel23", "Panel13", "Panel1",  "Panel19"}) {
            auto* heading = entry->findChild<QLabel*>(name);
            QVERIFY2(heading, name);
            const QString fault = wholetext::checkWhole(heading);
            QVERIFY2(fault.isEmpty(), qPrintable(QString(name) + ": " + fault));
        }
        QCOMPARE(entry->findChild<QLabel*>("Panel24")->geometry(), QRect(545, 97, 50, 21));
    }

    // After a click on "Transaksi" the keyboard starts in the grid: Enter walks it and
    // never reaches "Tutup" or "Simpan".
    void enterAfterTransaksiWalksTheGrid() {
        // Real mouse and key events go to the active window, so the window is activated and waited
        // for before the clicks.
        server.reply("/inp_trans/set_inptran.php", members(2).toStdString());
        open();
        entry->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(entry.get()));
        fillHeader();
        QTest::mouseClick(entry->btnAdd, Qt::LeftButton);
        // Focus lands on row 0's S.Pkk deposit if it is enabled, otherwise on its Tab.Skr deposit.
        // Template rows have STSANGGOTA "1", which disables S.Pkk.
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(0, ent::crepkk)->isEnabled()
                                                      ? entry->grid()->cell(0, ent::crepkk)
                                                      : entry->grid()->cell(0, ent::creskr));
        QWidget* first = QApplication::focusWidget();
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() != first);
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->grid()->rowCount(), 2);
        // Enter moved the focus within the grid, so no default button closed the window or saved.
        QCOMPARE(QApplication::focusWidget()->parentWidget(), first->parentWidget());
        // Up from the first cell goes to the heading box, and further up past the buttons.
        QWidget* previous = nullptr;
        // Four Up presses climb out of the grid toward the header and never rest on a push button.
        for (int i = 0; i < 4; ++i) {
            previous = QApplication::focusWidget();
            QTest::keyClick(previous, Qt::Key_Up);
            QTRY_VERIFY(QApplication::focusWidget() != previous);
            QVERIFY2(!qobject_cast<QPushButton*>(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
        server.clearTargets();
        // Enter there sends nothing and leaves the window open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(entry->isVisible());
        QVERIFY(sent().isEmpty());
        // After "Simpan" (and "Batal") the keyboard is at the group, for the next one.
        QTest::mouseClick(entry->btnSave, Qt::LeftButton);
        QCOMPARE(entry->grid()->rowCount(), 0);
        // After Simpan the focus goes back to the group field for the next group, and Enter there
        // moves on without closing the window.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry->lk_majelis));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(QApplication::focusWidget() != entry->lk_majelis);
        QVERIFY(entry->isVisible());
    }

    // Up and Down on a droping box move one row, as in the other columns.
    void arrowsOnADropingBoxMoveOneRow() {
        // Three rows, all with a shown droping box.
        load(QString("[%1,%2,%3]")
                 .arg(member(1, R"(FLVISB="Y")"), member(2, R"(FLVISB="Y")"),
                      member(3, R"(FLVISB="Y")")));
        QCheckBox* middle = entry->grid()->row(1).droping();
        middle->setFocus();
        // Down and Up step one row at a time within the droping column.
        QTest::keyClick(middle, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(2, ent::ckdroping));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(middle));
        QTest::keyClick(middle, Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), entry->grid()->cell(0, ent::ckdroping));
    }

    // Reader names are the column caption, a comma and the member's name. Values are the amount
    // with separators and no trailing space.
    void screenReadersNameTheCells() {
        load(QString("[%1,%2]").arg(member(1, R"(NAMA="DEWI AISYAH";FLVISB="Y";PLAFON=2000000)"),
                                    member(2)));
        const ent::RowCells& row = entry->grid()->row(0);
        auto reader = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
        const QList<std::pair<ent::Col, QString>> names = {
            {ent::ckdroping, "Droping, DEWI AISYAH"},
            {ent::crepkk, "S.Pkk setor, DEWI AISYAH"},
            {ent::conang, "Jumlah angsuran, DEWI AISYAH"},
            {ent::totang, "Angsuran, DEWI AISYAH"},
            {ent::creskr, "Tab.Skr setor, DEWI AISYAH"},
            {ent::cre4pr, "4 % setor, DEWI AISYAH"},
            {ent::crekbj, "Kebajikan setor, DEWI AISYAH"},
            {ent::credpp, "Asuransi setor, DEWI AISYAH"},
            {ent::crebuk, "Buku setor, DEWI AISYAH"},
            {ent::crebrc, "Tab.BRC setor, DEWI AISYAH"},
            {ent::debskr, "Tab.Skr tarik, DEWI AISYAH"},
            {ent::deb4pr, "4% tarik, DEWI AISYAH"},
            {ent::debmgo, "Minggon tarik, DEWI AISYAH"},
            {ent::debpkk, "S.Pkk tarik, DEWI AISYAH"},
            {ent::debbrc, "Tab.BRC tarik, DEWI AISYAH"},
            {ent::debmqs, "Muqasah, DEWI AISYAH"},
            {ent::totset, "TOTAL, DEWI AISYAH"},
            {ent::absens, "Absen, DEWI AISYAH"},
            {ent::sbkete, "Keterangan, DEWI AISYAH"}};
        for (const auto& [col, name] : names)
            QCOMPARE(reader(row.cell[col])->text(QAccessible::Name), name);
        // Object names stay as they were.
        QCOMPARE(row.cell[ent::creskr]->objectName(), QString("creskr00"));
        // Row 1 takes its name from the template's "  ANGGOTA 2  " without the padding.
        QCOMPARE(reader(entry->grid()->cell(1, ent::creskr))->text(QAccessible::Name),
                 QString("Tab.Skr setor, ANGGOTA 2"));
        // Values and states.
        amount(0, ent::creskr)->setValue(1500);
        QCOMPARE(reader(row.cell[ent::creskr])->text(QAccessible::Value), QString("1,500"));
        QCOMPARE(reader(row.cell[ent::totset])->text(QAccessible::Value), QString("1,500"));
        // Footers are named "Total " plus the column caption, except the net, which is named
        // TOTAL.
        QCOMPARE(reader(entry->pnl_totskr)->text(QAccessible::Name),
                 QString("Total Tab.Skr setor"));
        QCOMPARE(reader(entry->pnl_totskr)->text(QAccessible::Value), QString("1,500"));
        QCOMPARE(reader(entry->pnl_totaltran)->text(QAccessible::Name), QString("TOTAL"));
        QVERIFY(!reader(row.droping())->state().checked);
        row.droping()->setChecked(true);
        QVERIFY(reader(row.droping())->state().checked);
        // A droping box's description is its plafon caption.
        QCOMPARE(reader(row.droping())->text(QAccessible::Description), QString("2,000,000"));
        // A chosen attendance code keeps the cell's name.
        row.attendance()->setKeyValue("S");
        QCOMPARE(reader(row.cell[ent::absens])->text(QAccessible::Name),
                 QString("Absen, DEWI AISYAH"));
        QCOMPARE(reader(row.cell[ent::absens])->text(QAccessible::Value), QString("S"));
        QCOMPARE(reader(entry->lk_Petugas)->text(QAccessible::Name), QString("Kas Petugas"));
        QCOMPARE(reader(entry->lk_Petugas)->text(QAccessible::Value), QString("KAS PETUGAS ANI"));
        // The remark "..." is a button a reader can press.
        QAccessibleInterface* remark = reader(row.cell[ent::sbkete]);
        QCOMPARE(remark->role(), QAccessible::Button);
        QString seen;
        whenShown<Tfrm_ketera>([&](Tfrm_ketera& dialog) { seen = dialog.ed_ketera->text(); });
        // Pressing the remark through the reader opens the dialog just as a click does, with
        // whenShown closing it, and highlights the row.
        remark->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(entry->grid()->highlightedRow(), 0);
        QCOMPARE(reader(entry->pnl_sum)->role(), QAccessible::Button);
    }

    // Every control a user works with says what it is.
    void everyControlHasAName() {
        // namelessControls lists each control that has no reader name, so an empty list passes.
        load(members(2));
        QCOMPARE(readers::namelessControls(entry.get()), QStringList());
    }

    // A number typed in the header puts Transaksi in mode E. The save then posts the header under
    // that number without asking for one, and four requests go out: header, del_detl, one line and
    // the completion.
    void saveChangeSendsNoNumber() {
        server.reply("/inp_trans/set_inptran.php", members(1).toStdString());
        open();
        fillHeader();
        entry->ed_notran->setText("000124032700001");
        entry->btnAdd->click();
        QCOMPARE(entry->Mode, QString("E"));
        server.clearTargets();
        entry->btnSave->click();
        QCOMPARE(sent().first(),
                 line("/inp_trans/post_mast.php",
                      "&notran=000124032700001&norefs=&tglbyr=03%2F27%2F2024"
                      "&iddesa=D00001&idmajelis=M0000001&kdtelr=T0000001&idinpt=ADI"));
        QCOMPARE(sent().size(), 4);
    }
};
REGISTER_TEST(EntryWindowTest);

#include "test_entry_window.moc"
