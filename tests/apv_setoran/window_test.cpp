// The authorisation window offscreen on the generated demo data: the inputter list, the
// running totals while ticking, the search, both batches with their answers and
// failures, and the detail window with its remark box.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <csignal>

#include "../common/reader_names.h"
#include "../common/whole_text.h"
#include "../launcher/launcher_harness.h"
#include "core/formats.h"
#include "core/regional.h"
#include "core/ui/column_band.h"
#include "sql.h"
#include "u_dtl_otr_angs.h"
#include "u_dtl_otr_angsKet.h"
#include "window_harness.h"

using namespace apvtest;
using core::db::Value;

namespace {

// Collapses a recorded box to one word, so that a failing comparison prints "error" or "other"
// instead of an enum value; every icon other than Error counts as "other".
QString errorKind(const ui::MessageRequest& box) {
    return box.icon == ui::Icon::Error ? "error" : "other";
}

} // namespace

// Qt Test runs each private slot below as one test, with initTestCase before the first and
// cleanupTestCase after the last; each test builds its own branch copy and window, so no test
// depends on another's data.
class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The regional override must be in place before any window formats an amount or date, because
    // the expected strings such as "5,000 " and "1,000.25" assume the test's separators.
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        pristineBranch();
    }
    // Clears the override after the last test, so it does not outlive the run.
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }

    void inputterListAndTheClosedList();
    void totalsWhileTickingAndListOrder();
    void searchMovesTheCursorAndKeepsTicks();
    void answeringNoWritesNothing();
    void nothingTickedAsksNothing();
    void failureAtTheThirdRollsBackTheWholeBatch();
    void secondAuthoriserFailsWhole();
    void deleteRemovesHeaderAndLines();
    void reloadAfterSuccess();
    void detailTotalsAndRemark();
    void emptyTransaction();
    void killedInTheMiddleOfABatch();
    void enterMovesTheFocusInItsOrder();
    void amountsShowWhole_data();
    void amountsShowWhole();
    void screenReadersHearTicksAndTotals();
};

// Opens the window with one pending transaction but no inputter chosen, then checks the user list,
// the empty state and which controls complain about the still closed master dataset.
void WindowTest::inputterListAndTheClosedList() {
    BranchCopy branch;
    branch.enterPending(1);
    Boxes boxes;
    Window w(branch.path);

    QCOMPARE(w->windowTitle(), "Otorisasi Setoran");
    QCOMPARE(w->size(), QSize(832, 424));
    QStringList users;
    // Each user row becomes "id=name" from its two trimmed columns; the list is sorted so the
    // check does not depend on the order the rows come in.
    for (int row = 0; row < w->cds_userid->rowCount(); ++row)
        users << w->cds_userid->textAt(row, 0).trimmed() + "=" +
                     w->cds_userid->textAt(row, 1).trimmed();
    users.sort();
    QCOMPARE(users, QStringList({"ANDI=ANDI SAPUTRA", "KASIR=KASIR SATU"}));
    // With no inputter chosen the master dataset stays closed, the three totals are blank and both
    // progress bars stay at zero.
    QVERIFY(w->lk_gl_teller->keyValue().isEmpty());
    QVERIFY(!w->CDS_set_mast->isActive());
    QCOMPARE(w.totals(), QStringList({"", "", ""}));
    QCOMPARE(w->Progress->value(), 0);
    QCOMPARE(w->ProgressOtor->value(), 0);

    // Before an inputter is chosen: the closed list's error for the popup, the search and
    // both batches; nothing at all for the tick-all box and the detail button.
    w->Selek->trigger();
    // One keystroke is enough to start the search; the edit shows it upper-cased, so the search
    // works on upper-case text.
    QTest::keyClicks(w->ed_cariMajelis, "a");
    QCOMPARE(w->ed_cariMajelis->text(), "A");
    w->btnSave->click();
    w->btnBatal->click();
    // Four boxes: one each from the popup action, the search keystroke, the save button and the
    // delete button.
    QCOMPARE(boxes.shown.size(), 4u);
    for (const auto& box : boxes.shown) {
        QCOMPARE(errorKind(box), "error");
        QVERIFY2(box.text.contains("closed dataset"), qPrintable(box.text));
    }
    // Cleared so the next check sees only what the tick-all box and the detail button raise.
    boxes.shown.clear();
    w->cb_cekall->click();
    w->sb_Detail->click();
    QVERIFY(boxes.shown.empty());
    QVERIFY(!w->CDS_set_mast->isActive());
}

// Loads ten pending transactions, ticks and unticks rows to follow the running totals, then
// authorises three and checks that they are posted in list order, not tick order.
void WindowTest::totalsWhileTickingAndListOrder() {
    BranchCopy branch;
    const QStringList numbers = branch.enterPending(10);
    // Called before the window opens; authorisationOrder is read after the batch below.
    branch.logAuthorisations();
    Boxes boxes;
    Window w(branch.path);
    w.choose("KASIR");

    // The list keeps the order enterPending returned, and loading leaves the last row (9) current;
    // Progress counts one step per loaded row, so maximum and value are both 10.
    QCOMPARE(w.listed(), numbers);
    // The totals are compared as exact text: droping and debet carry one trailing space, kredit
    // three.
    QCOMPARE(w.totals(), QStringList({"0 ", "0 ", "0   "}));
    QCOMPARE(w->CDS_set_mast->currentRow(), 9);
    QCOMPARE(w->Progress->maximum(), 10);
    QCOMPARE(w->Progress->value(), 10);
    // Amounts with decimals: two decimals in the grid, whole units in the totals.
    QCOMPARE(w->ds_set_mast->data(w->ds_set_mast->index(0, 5), Qt::DisplayRole).toString(),
             "1,000.25");
    // Column 0 shows the branch's current date from pas_hprs in dd/mm/yyyy form.
    QCOMPARE(w->ds_set_mast->data(w->ds_set_mast->index(0, 0), Qt::DisplayRole).toString(),
             core::formatDateTime("dd/mm/yyyy",
                                  branch.select("select tglsek from pas_hprs")[0][0].toDateTime()));

    // Ticked in the order 5, 2, 9 by their check boxes; each tick makes its row current.
    w.clickTick(4);
    QCOMPARE(w->CDS_set_mast->currentRow(), 4);
    // Row 4 alone gives debet 5,000 and kredit 50; row 1 then adds 2,001 and 20 (7,001 and 70),
    // and row 8 adds 9,000 and 90 (16,001 and 160).
    QCOMPARE(w.totals(), QStringList({"0 ", "5,000 ", "50   "}));
    w.clickTick(1);
    QCOMPARE(w.totals(), QStringList({"0 ", "7,001 ", "70   "}));
    w.clickTick(8);
    QCOMPARE(w.totals(), QStringList({"0 ", "16,001 ", "160   "}));
    // A plain click moves the cursor and keeps the ticks.
    w.clickCell(0);
    QCOMPARE(w->CDS_set_mast->currentRow(), 0);
    QCOMPARE(w.grid()->tickedCount(), 3);
    // "Batal Pilih" on an unticked row and "Pilih" on a ticked one change nothing.
    w->BatalPilih->trigger();
    w->CDS_set_mast->setCurrentRow(4);
    w->Selek->trigger();
    QCOMPARE(w.grid()->tickedCount(), 3);
    QCOMPARE(w.totals(), QStringList({"0 ", "16,001 ", "160   "}));
    // Unticking by the check box subtracts.
    w.clickTick(8);
    QCOMPARE(w.totals(), QStringList({"0 ", "7,001 ", "70   "}));
    w.clickTick(8);

    // Boxes answers the question with Yes, so the batch runs and a completion notice follows:
    // exactly two boxes.
    w->btnSave->click();
    QCOMPARE(boxes.shown.size(), 2u);
    const ui::MessageRequest& question = boxes.shown[0];
    QCOMPARE(question.text, "Lanjutkan Proses ?");
    QCOMPARE(question.caption, "Pertanyaan");
    QCOMPARE(question.icon, ui::Icon::Question);
    QCOMPARE(question.buttons, ui::Yes | ui::No);
    QCOMPARE(question.defaultButton, int(ui::Yes));
    QCOMPARE(boxes.shown[1].text, "Posting Data Selesai ....");
    QCOMPARE(boxes.shown[1].caption, "Pemberitahuan");
    QCOMPARE(boxes.shown[1].icon, ui::Icon::Information);

    // Posting follows row order 1, 4, 8 even though the rows were ticked as 4, 1, 8.
    QCOMPARE(branch.authorisationOrder(), QStringList({numbers[1], numbers[4], numbers[8]}));
    // All three carry TOLVEK, the user the Window harness signs in, as authoriser.
    QCOMPARE(branch.count("select count(*) from tra_mast where idotor = 'TOLVEK' and "
                          "notran starting with '0101KASIR'"),
             3);
    // Removed from the highest index down, so each removal leaves the lower indexes still pointing
    // at the right numbers.
    QStringList rest = numbers;
    for (int i : {8, 4, 1})
        rest.removeAt(i);
    QCOMPARE(w.listed(), rest);
    // After success the ticks and the work list are emptied, and ProgressOtor counted one step per
    // authorised transaction.
    QCOMPARE(w.grid()->tickedCount(), 0);
    QVERIFY(w.workList().isEmpty());
    QCOMPARE(w->ProgressOtor->maximum(), 3);
}

// Ticks rows 3 and 4, searches by the name in row 2, then posts the two ticks to show that
// searching moved only the cursor.
void WindowTest::searchMovesTheCursorAndKeepsTicks() {
    Listed listed(5);
    // The structured binding takes references to the members of Listed, so branch, boxes and w are
    // the fixture's own objects.
    auto& [branch, numbers, boxes, w] = listed;
    w.clickTick(3);
    w.clickTick(4);

    const int nameColumn = w->CDS_set_mast->fieldIndex("NAMAMAJELIS");
    const QString name = w->CDS_set_mast->textAt(2, nameColumn);
    QVERIFY(!name.isEmpty());
    // Typed in lower case; the edit upper-cases it and the cursor lands on a row with that name,
    // at or before row 2, since an earlier row may share the name.
    QTest::keyClicks(w->ed_cariMajelis, name.toLower());
    QCOMPARE(w->ed_cariMajelis->text(), name);
    QCOMPARE(w->CDS_set_mast->textAt(w->CDS_set_mast->currentRow(), nameColumn), name);
    QVERIFY(w->CDS_set_mast->currentRow() <= 2);
    const int found = w->CDS_set_mast->currentRow();
    // No group begins with this: the cursor stays.
    QTest::keyClicks(w->ed_cariMajelis, "zzz");
    QCOMPARE(w->CDS_set_mast->currentRow(), found);
    QCOMPARE(w.grid()->tickedCount(), 2);

    w->btnSave->click();
    QCOMPARE(boxes.texts(), QStringList({"Lanjutkan Proses ?", "Posting Data Selesai ...."}));
    // Only the two ticked rows (3 and 4) were posted and dropped; the first three stay listed and
    // untouched.
    QCOMPARE(w.listed(), numbers.mid(0, 3));
    QVERIFY(!branch.untouched(numbers[3]));
    QVERIFY(!branch.untouched(numbers[4]));
}

// With the question answered No, saving writes nothing and resets the selection.
void WindowTest::answeringNoWritesNothing() {
    BranchCopy branch;
    const QStringList numbers = branch.enterPending(3);
    Boxes boxes;
    boxes.answer = ui::No;
    Window w(branch.path);
    w.choose("KASIR");
    w->cb_cekall->click();
    QCOMPARE(w.grid()->tickedCount(), 3);
    QCOMPARE(w->CDS_set_mast->currentRow(), 2);
    // Ticking all three leaves the last row current and totals 6,001 and 60.
    QCOMPARE(w.totals(), QStringList({"0 ", "6,001 ", "60   "}));

    w->btnSave->click();
    // Only the question appears; no completion notice follows a No.
    QCOMPARE(boxes.texts(), QStringList({"Lanjutkan Proses ?"}));
    QCOMPARE(w.grid()->tickedCount(), 0);
    QCOMPARE(w.totals(), QStringList({"0 ", "0 ", "0   "}));
    QCOMPARE(w.listed(), numbers);
    // The ticked numbers wait in the work list in reverse row order, and the cursor returns to the
    // first row.
    QCOMPARE(w.workList(), QStringList({numbers[2], numbers[1], numbers[0]}));
    QCOMPARE(w->CDS_set_mast->currentRow(), 0);
    for (const QString& notran : numbers)
        QVERIFY(branch.untouched(notran));
}

// The work list and ProgressOtor are seeded beforehand so the loop can show that each button
// clears both even when it returns without asking anything.
void WindowTest::nothingTickedAsksNothing() {
    Listed listed(2);
    auto& [branch, numbers, boxes, w] = listed;
    w->lis_notran->addItem("leftover");
    w->ProgressOtor->setMaximum(7);

    for (QPushButton* button : {w->btnSave, w->btnBatal}) {
        button->click();
        QVERIFY(boxes.shown.empty());
        QVERIFY(w.workList().isEmpty());
        QCOMPARE(w->ProgressOtor->maximum(), 0);
    }
    QCOMPARE(w.listed().size(), 2);
}

// Ticks all five, lets another user authorise the third first, and checks that the batch fails as
// a whole and can then be retried for the other four.
void WindowTest::failureAtTheThirdRollsBackTheWholeBatch() {
    Listed listed(5);
    auto& [branch, numbers, boxes, w] = listed;
    w->cb_cekall->click();

    // Meanwhile someone else authorises the third one.
    branch.exec(apv_setoran::sqlText(apv_setoran::qry_otor),
                {{"inotran", numbers[2]}, {"iidotor", "ADMIN"}});

    w->btnSave->click();
    // The failure names the transaction that failed, and why.
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(boxes.texts()[0], "Lanjutkan Proses ?");
    // The message names numbers[2] and the conflict; the part in parentheses between this prefix
    // and the fixed ending is not checked.
    QVERIFY2(boxes.texts()[1].startsWith("Data Gagal Proses ...!!!\n\nTransaksi " + numbers[2] +
                                         ": sedang atau sudah diproses pengguna lain ("),
             qPrintable(boxes.texts()[1]));
    QVERIFY(boxes.texts()[1].endsWith(
        ")\nTidak ada transaksi yang diproses; pilih lagi User Inputer untuk memuat daftar "
        "terbaru."));
    QCOMPARE(boxes.shown[1].caption, "Error");
    QCOMPARE(boxes.shown[1].icon, ui::Icon::Error);
    for (int i : {0, 1, 3, 4})
        QVERIFY2(branch.untouched(numbers[i]), qPrintable(numbers[i]));
    // The other user's authorisation stands, posted once.
    QCOMPARE(
        branch.count("select count(*) from anggota_htrn where notran = :n", {{"n", numbers[2]}}),
        3);
    // The list is not reloaded: all five stay listed, unticked; the failed one and those
    // after it wait in the work list.
    QCOMPARE(w.listed(), numbers);
    QCOMPARE(w.grid()->tickedCount(), 0);
    QCOMPARE(w.totals(), QStringList({"0 ", "0 ", "0   "}));
    // The work list holds numbers[4], numbers[3] and numbers[2]: reverse row order, as in the No
    // case.
    QCOMPARE(w.workList(), QStringList({numbers[4], numbers[3], numbers[2]}));
    QVERIFY(w->isVisible());

    // The user ticks the four others again: the rolled-back transaction is started anew
    // and the retry posts them.
    for (int row : {0, 1, 3, 4})
        w.clickTick(row);
    w->btnSave->click();
    // mid(2) skips the two boxes of the failed attempt.
    QCOMPARE(boxes.texts().mid(2),
             QStringList({"Lanjutkan Proses ?", "Posting Data Selesai ...."}));
    for (int i : {0, 1, 3, 4})
        QCOMPARE(branch.count("select count(*) from tra_mast where notran = :n and flotor <> 'T' "
                              "and idotor = 'TOLVEK'",
                              {{"n", numbers[i]}}),
                 1);
    // The reload after success also drops numbers[2], which ADMIN authorised earlier.
    QVERIFY(w.listed().isEmpty());
    QVERIFY(w.workList().isEmpty());
}

// Two windows on the same branch both list the three transactions before either saves; the later
// save must fail without changing the first authoriser's work.
void WindowTest::secondAuthoriserFailsWhole() {
    BranchCopy branch;
    const QStringList numbers = branch.enterPending(3);
    Boxes boxes;
    Window first(branch.path, "TOLVEK");
    Window second(branch.path, "ADMIN");
    first.choose("KASIR");
    second.choose("KASIR");
    QCOMPARE(second.listed(), numbers);

    // One process per signed-in user in real life: the module-wide user id of each.
    userid = "TOLVEK";
    first->cb_cekall->click();
    first->btnSave->click();
    QCOMPARE(boxes.texts(), QStringList({"Lanjutkan Proses ?", "Posting Data Selesai ...."}));
    boxes.shown.clear();

    userid = "ADMIN";
    second->cb_cekall->click();
    second->btnSave->click();
    QCOMPARE(boxes.texts().size(), 2);
    // The second batch fails at its first transaction, numbers[0].
    QVERIFY2(boxes.texts()[1].startsWith("Data Gagal Proses ...!!!\n\nTransaksi " + numbers[0] +
                                         ": sedang atau sudah diproses pengguna lain ("),
             qPrintable(boxes.texts()[1]));
    // Each transaction keeps three history rows and TOLVEK as authoriser.
    for (const QString& notran : numbers) {
        QCOMPARE(
            branch.count("select count(*) from anggota_htrn where notran = :n", {{"n", notran}}),
            3);
        QCOMPARE(
            branch.select("select idotor from tra_mast where notran = :n", {{"n", notran}})[0][0]
                .toText(),
            "TOLVEK");
    }
}

// Deletes the ticked middle transaction and checks that its header and detail rows are gone while
// its neighbours stay untouched.
void WindowTest::deleteRemovesHeaderAndLines() {
    Listed listed(3);
    auto& [branch, numbers, boxes, w] = listed;
    w.clickTick(1);

    w->btnBatal->click();
    QCOMPARE(boxes.texts(), QStringList({"Lanjutkan Hapus Data ?", "Hapus Data Selesai ...."}));
    QCOMPARE(boxes.shown[0].caption, "Pertanyaan");
    QCOMPARE(boxes.shown[1].caption, "Pemberitahuan");
    // The delete notice uses an Exclamation icon, where the posting notice uses Information.
    QCOMPARE(boxes.shown[1].icon, ui::Icon::Exclamation);
    const std::vector<std::pair<QString, Value>> key{{"n", numbers[1]}};
    QCOMPARE(branch.count("select count(*) from tra_mast where notran = :n", key), 0);
    QCOMPARE(branch.count("select count(*) from tra_detl where notran = :n", key), 0);
    QCOMPARE(w.listed(), QStringList({numbers[0], numbers[2]}));
    QVERIFY(branch.untouched(numbers[0]));
    QVERIFY(branch.untouched(numbers[2]));
}

// After a successful batch the list reloads for the same inputter, empty here, while the inputter
// list and the choice are kept.
void WindowTest::reloadAfterSuccess() {
    Listed listed(2);
    auto& [branch, numbers, boxes, w] = listed;
    w->PilihSemua->trigger();
    QCOMPARE(w->CDS_set_mast->currentRow(), 1);
    // Two rows ticked by PilihSemua total 3,001 and 30, and the last row is current.
    QCOMPARE(w.totals(), QStringList({"0 ", "3,001 ", "30   "}));
    const int inputters = w->cds_userid->rowCount();

    w->btnSave->click();
    QCOMPARE(boxes.texts(), QStringList({"Lanjutkan Proses ?", "Posting Data Selesai ...."}));
    QVERIFY(w.listed().isEmpty());
    QCOMPARE(w.totals(), QStringList({"0 ", "0 ", "0   "}));
    // Progress is reset with the reload; with nothing left its maximum is 0.
    QCOMPARE(w->Progress->maximum(), 0);
    QCOMPARE(w->cds_userid->rowCount(), inputters);
    QCOMPARE(w->lk_gl_teller->keyValue(), "KASIR");
    // Postings reached the savings history and the ledger.
    for (const QString& notran : numbers) {
        const std::vector<std::pair<QString, Value>> key{{"n", notran}};
        QCOMPARE(branch.count("select count(*) from anggota_htrn where notran = :n", key), 3);
        QVERIFY(branch.count("select count(*) from gl_hstrn where notran = :n", key) > 0);
    }
}

// Builds a hand-made pending transaction with two member lines and known amounts, then opens its
// detail window to check the footer totals, the footer position and the remark box.
void WindowTest::detailTotalsAndRemark() {
    BranchCopy branch;
    branch.enterPending(1);
    // The first two active members supply the member ids for the two lines and the group for the
    // header.
    const auto members = branch.select(
        "select first 2 idanggota, idmajelis from anggota where stsanggota = '1' order by 1");
    // flotor 'T' marks the new header as pending, so it is listed with the generated ones.
    branch.exec("insert into tra_mast (notran, tgltra, tglbyr, idmajelis, kdtelr, idinpt, flotor) "
                "select '0101KASIR999999', tglsek, tglsek, :g, 'K0101001', 'KASIR', 'T' "
                "from pas_hprs",
                {{"g", members[0][1]}});
    // The remark carries leading and trailing spaces; the remark box must show it trimmed.
    branch.exec("insert into tra_detl (notran, nourut, idanggota, creskr, crepkk, cremgn, crebrc, "
                "creasu, debbrc, debmgo, ketera) values ('0101KASIR999999', 1, :a, 500, 100, 20, "
                "1000, 70, 300, 40, '  TITIP UANG  ')",
                {{"a", members[0][0]}});
    // The second line's remark is only spaces, which must show as an empty remark.
    branch.exec("insert into tra_detl (notran, nourut, idanggota, crebrc, debmqs, ketera) "
                "values ('0101KASIR999999', 2, :a, 2000, 5, '   ')",
                {{"a", members[1][0]}});
    Boxes boxes;
    Window w(branch.path);
    w.choose("KASIR");
    QCOMPARE(w.listed().last(), "0101KASIR999999");

    QStringList footers;
    QString lastRemark, firstRemark;
    // Registers a handler for the modal detail window before the click that opens it; values are
    // gathered into locals and compared after it closes.
    harness::closeModuleWindow([&](QWidget* modal) {
        auto* detail = qobject_cast<Tfrm_dtl_otr_angs*>(modal);
        QVERIFY(detail);
        QCOMPARE(detail->windowTitle(), "Detail Transaksi");
        QCOMPARE(detail->size(), QSize(1062, 324));
        QCOMPARE(detail->cds_input->rowCount(), 2);
        // The walk leaves the last line current.
        QCOMPARE(detail->cds_input->currentRow(), 1);
        for (const char* field : {"CREBRC", "CREBUK", "DEBBRC", "DEBMGO", "CREDPP", "BAYANG",
                                  "TOTTRAN", "DEBMQS", "DEBDRP"})
            footers << detail->footerOf(field)->text();
        QCOMPARE(detail->footerOf("CREBRC")->objectName(), "pnl_crebrc");
        // The footer stands under its column.
        const QLabel* brc = detail->footerOf("CREBRC");
        // Column 11 is the grid column whose left edge the CREBRC footer must match, measured from
        // the viewport's position inside the grid.
        const int column = 11;
        const int columnLeft = detail->SMDBGridMultiSelect->viewport()->geometry().x() +
                               detail->SMDBGridMultiSelect->columnViewportPosition(column);
        QCOMPARE(brc->x(), columnLeft);
        QCOMPARE(brc->width(), 43);
        harness::closeModuleWindow([&](QWidget* box) {
            auto* remark = qobject_cast<Tfrm_dtl_otr_angsKet*>(box);
            QVERIFY(remark);
            QCOMPARE(remark->windowTitle(), "Keterangan");
            lastRemark = remark->lb_ketera->text();
        });
        detail->SpeedButton1->click();
        detail->cds_input->setCurrentRow(0);
        harness::closeModuleWindow([&](QWidget* box) {
            firstRemark = static_cast<Tfrm_dtl_otr_angsKet*>(box)->lb_ketera->text();
        });
        detail->SpeedButton1->click();
    });
    w->sb_Detail->click();

    QCOMPARE(footers, QStringList({"3,000", "0", "300", "40", "70", "120",
                                   // (500 + 100 + 20 + 1000 + 70) - (300 + 40) + 2000 - 5
                                   "3,345", "5", "0"}));
    QCOMPARE(lastRemark, "");
    QCOMPARE(firstRemark, "TITIP UANG");
    QVERIFY(boxes.shown.empty());
}

// A pending header with no member lines at all: its row shows an empty amount and adds nothing
// when ticked.
void WindowTest::emptyTransaction() {
    BranchCopy branch;
    branch.enterPending(1);
    branch.exec("insert into tra_mast (notran, tgltra, tglbyr, kdtelr, idinpt, flotor) "
                "select '0101KASIR999999', tglsek, tglsek, 'K0101001', 'KASIR', 'T' from pas_hprs");
    Boxes boxes;
    Window w(branch.path);
    w.choose("KASIR");
    // No member lines: empty amounts, counted as 0.
    w.clickTick(1);
    QCOMPARE(w.totals(), QStringList({"0 ", "0 ", "0   "}));
    QCOMPARE(w->CDS_set_mast->currentRow(), 1);
    QVERIFY(
        w->ds_set_mast->data(w->ds_set_mast->index(1, 5), Qt::DisplayRole).toString().isEmpty());

    Tfrm_dtl_otr_angs detail;
    // fill takes the number with spaces around it; with no lines all seventeen footers read "0".
    detail.fill(" 0101KASIR999999 ");
    QCOMPARE(detail.cds_input->rowCount(), 0);
    for (QLabel* footer : detail.footer->panels())
        QCOMPARE(footer->text(), "0");
    QCOMPARE(detail.footer->panels().size(), 17);
    // Starts as "unset" so the check below proves the remark box was shown and set it to empty.
    QString remark = "unset";
    harness::closeModuleWindow(
        [&](QWidget* box) { remark = static_cast<Tfrm_dtl_otr_angsKet*>(box)->lb_ketera->text(); });
    detail.SpeedButton1->click();
    QCOMPARE(remark, "");
}

// A batch whose program dies in the middle leaves nothing behind: the child authorises
// five, stops after the third and is killed.
void WindowTest::killedInTheMiddleOfABatch() {
    // A child process authorises five, reports after the third and is killed with SIGKILL;
    // afterwards every transaction must be untouched and still listed.
    BranchCopy branch;
    const QStringList numbers = branch.enterPending(5);
    // This process's connection is closed before the child works on the same database file.
    branch.db->disconnect();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // APV_BATCH_CHILD is the child program's path given at build time; its arguments are the
    // database, the inputter and how many to execute before reporting.
    child.start(APV_BATCH_CHILD, {branch.path, "KASIR", "3"});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForReadyRead(60000));
    // The child prints this line once three are executed; the kill follows at once, before the
    // batch can finish.
    QCOMPARE(QString::fromUtf8(child.readLine()).trimmed(), "executed 3 of 5");
    ::kill(child.processId(), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    for (const QString& notran : numbers)
        QVERIFY2(branch.untouched(notran), qPrintable(notran));
    // And the list still offers every one of them.
    Boxes boxes;
    Window w(branch.path);
    w.choose("KASIR");
    QCOMPARE(w.listed(), numbers);
}

// Checks the tab chain through the window's main controls, then that Return on each of three
// controls moves focus to the next one.
void WindowTest::enterMovesTheFocusInItsOrder() {
    Listed listed(2);
    Window& w = listed.w;
    w->activateWindow();
    // The window must be active before focus changes can be observed.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const QList<QWidget*> order = {w.grid(),        w->btnSave,   w->btnClose,      w->btnBatal,
                                   w->lk_gl_teller, w->cb_cekall, w->ed_cariMajelis};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // The focus chain also passes widgets that take no tab focus or hand it to a proxy; they
        // are skipped so only the controls a user reaches are compared.
        while (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
            next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), order[i + 1]->objectName());
    }
    // Enter moves on without being taken from the control.
    w->lk_gl_teller->setFocus();
    QTest::keyClick(w->lk_gl_teller, Qt::Key_Return);
    // QTRY_COMPARE polls, since the focus change may arrive after the key event returns.
    QTRY_COMPARE(QApplication::focusWidget(), w->cb_cekall);
    QTest::keyClick(w->cb_cekall, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), w->ed_cariMajelis);
    // Return moved focus off the tick-all box without toggling it.
    QVERIFY(!w->cb_cekall->isChecked());
    QTest::keyClick(w->ed_cariMajelis, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.grid()));
}

// Each row is named by its amount with two decimals; the set covers zero, one cent, negative
// amounts and twelve-digit amounts.
void WindowTest::amountsShowWhole_data() {
    QTest::addColumn<double>("amount");
    for (double amount : {0.0, 0.01, 12345.67, 120000.0, -116653.82, 999999999.0, 999999999999.99,
                          -999999999999.99})
        QTest::newRow(qPrintable(QString::number(amount, 'f', 2))) << amount;
}

// The running totals over the list and every footer of the detail window show an amount
// whole, with its sign, and read back unchanged.
void WindowTest::amountsShowWhole() {
    // One pending transaction provides a list and a detail window whose labels are then given each
    // amount directly.
    QFETCH(double, amount);
    Listed listed(1);
    Window& w = listed.w;
    QList<QLabel*> boxes = {w->pnl_droping, w->pnl_debet, w->pnl_kredit};
    Tfrm_dtl_otr_angs detail;
    detail.fill(listed.numbers[0]);
    detail.show();
    boxes << detail.footer->panels();
    // The same text, formatted with thousands separators and up to two decimals, goes into every
    // box.
    const QString shown = core::formatFloat(",0.##", amount);
    for (QLabel* box : boxes) {
        box->setText(shown);
        // checkWhole returns an empty string when the label shows its whole text; otherwise the
        // fault is printed with the label's object name.
        const QString fault = wholetext::checkWhole(box);
        QVERIFY2(fault.isEmpty(), qPrintable(box->objectName() + ": " + fault));
        QCOMPARE(box->text(), shown);
    }
    // The headings too ("Asuransi" over 43 pixels).
    for (QLabel* heading : detail.heading->panels()) {
        const QString fault = wholetext::checkWhole(heading);
        QVERIFY2(fault.isEmpty(), qPrintable(heading->text() + ": " + fault));
    }
}

// Ticks row 1 and checks what the accessibility interfaces report for the grid cells, the totals,
// the inputter lookup and the detail footers.
void WindowTest::screenReadersHearTicksAndTotals() {
    Listed listed(3);
    Window& w = listed.w;
    w.clickTick(1);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.grid());
    QAccessibleTableInterface* cells = grid->tableInterface();
    QVERIFY(cells);
    // Every one of the seven columns reports row 1 as checked and row 0 as checkable but not
    // checked.
    for (int column = 0; column < 7; ++column) {
        QVERIFY(cells->cellAt(1, column)->state().checked);
        QVERIFY(!cells->cellAt(0, column)->state().checked);
        QVERIFY(cells->cellAt(0, column)->state().checkable);
    }
    auto reader = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    QCOMPARE(reader(w->pnl_debet)->text(QAccessible::Name), "Total Setoran terpilih");
    QCOMPARE(reader(w->pnl_debet)->text(QAccessible::Value), w->pnl_debet->text().trimmed());
    // Switches to ANDI and back, leaving KASIR chosen, before the lookup's name and value are
    // read.
    w.choose("ANDI");
    w.choose("KASIR");
    QCOMPARE(reader(w->lk_gl_teller)->text(QAccessible::Name), "User Inputer");
    // namelessControls returns the controls without an accessible name; an empty list means every
    // control has one.
    QCOMPARE(readers::namelessControls(w.window.get()), QStringList());
    QVERIFY(!reader(w->lk_gl_teller)->text(QAccessible::Value).isEmpty());

    Tfrm_dtl_otr_angs detail;
    detail.fill(listed.numbers[0]);
    QCOMPARE(readers::namelessControls(&detail), QStringList());
    QCOMPARE(reader(detail.footerOf("CRESKR"))->text(QAccessible::Name), "Total SKR setor");
    QCOMPARE(reader(detail.footerOf("DEBSKR"))->text(QAccessible::Name), "Total SKR tarik");
    QCOMPARE(reader(detail.footerOf("TOTTRAN"))->text(QAccessible::Name), "TOTAL");
    QCOMPARE(reader(detail.footerOf("TOTTRAN"))->text(QAccessible::Value),
             detail.footerOf("TOTTRAN")->text());
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
