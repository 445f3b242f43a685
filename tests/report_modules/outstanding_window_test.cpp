// The outstanding report window over the seeded branch database: the first run, runs that
// reuse the rows read, and the filter dialog confirmed, cleared or cancelled.
#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "box_recorder.h"
#include "core/regional.h"
#include "module_window.h"
#include "tests/common/test_classes.h"
#include "tests/db/branch_fixture.h"
#include "u_Filter.h"
#include "u_rpt_sisapby.h"

namespace {

// Answers the next filter dialog: ticks the items `tick` names (list name, row), then
// presses the button.
void answerFilter(std::vector<std::pair<const char*, int>> ticks, const char* button) {
    // singleShot with a zero delay queues the lambda, so it runs only once the event loop turns
    // inside the modal dialog opened by the click that follows. The ticks and button are captured
    // by copy because answerFilter has already returned by then.
    QTimer::singleShot(0, [ticks, button] {
        auto* dialog = qobject_cast<Tfrm_filter*>(QApplication::activeModalWidget());
        // QVERIFY fails the test and returns from the lambda only, so no list is ticked and no
        // button is pressed when no filter dialog is the active modal widget.
        QVERIFY(dialog);
        for (const auto& [list, row] : ticks)
            dialog->findChild<QListWidget*>(list)->item(row)->setCheckState(Qt::Checked);
        // The button decides the outcome: the tests pass "sbOk" to confirm and "SpeedButton1" to
        // cancel.
        dialog->findChild<QToolButton*>(button)->click();
    });
}

// Reads NOMPYD from every row in table order, so comparing the result with a QStringList also
// checks the order of the accounts.
QStringList accountsOf(const ui::MemTable* table) {
    QStringList accounts;
    for (int r = 0; r < table->rowCount(); ++r)
        accounts << table->textAt(r, table->fieldIndex("NOMPYD"));
    return accounts;
}

} // namespace

class OutstandingWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<reportstest::FixtureBranch> branch;
    // Owns the window under test, which is rebuilt for every test function by init() and destroyed
    // by cleanup().
    std::unique_ptr<reportstest::ShownWindow<Tfrm_rpt_sisapby>> shown;
    // Raw pointer into `shown`; it is valid only between init() and cleanup().
    Tfrm_rpt_sisapby* window = nullptr;

  private slots:
    // A single fixture branch database serves the whole class; only the window is recreated for
    // each test.
    void initTestCase() { branch = std::make_unique<reportstest::FixtureBranch>(); }
    void cleanupTestCase() { branch.reset(); }
    void init() {
        shown = std::make_unique<reportstest::ShownWindow<Tfrm_rpt_sisapby>>(branch->path());
        window = shown->window.get();
    }
    void cleanup() { shown.reset(); }

    // Besides the designed title, button names and toolbar order, this checks that the shared
    // frm_dm transaction was opened read-only with read-committed isolation.
    void windowAsDesigned() {
        QCOMPARE(window->windowTitle(), QString("Laporan Outstanding Pembiayaan"));
        QCOMPARE(window->runButton->objectName(), QString("frSpeedButton12"));
        QCOMPARE(window->closeButton->objectName(), QString("sbTutup"));
        QVERIFY(window->sbFilter->x() < window->runButton->x());
        QCOMPARE(window->sbFilter->toolTip(), QString("Preview"));
        QCOMPARE(frm_dm->IBTransaction.options(),
                 core::db::TransactionOptions::readOnlyReadCommitted());
    }

    // BoxRecorder collects every message box shown while it lives, so an empty list means the run
    // raised no message.
    void firstRunListsEveryRunningAccount() {
        BoxRecorder boxes;
        window->runButton->click();
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(accountsOf(window->cds_outstanding),
                 QStringList({"010100000102", "010100000201"}));
        // The run switches the preview to the page-width zoom button, sbzoom3.
        QVERIFY(window->sbzoom3->isChecked());
        const QStringList texts = reportstest::textsOf(window->frPreview1->report());
        for (const char* expected :
             {"KOPERASI UJI", "KANTOR UJI", "Daftar Outstanding Pembiayaan Anggota",
              "Tanggal : 20/03/2026", "SITI AMINAH", "KURANG LANCAR", "1,500,000", "300,000",
              "1,100,000", "220,000", "600,000", "120,000", "- 1 -"})
            QVERIFY2(texts.contains(expected), expected);
        // Saves an image of the window under the given name.
        reportstest::screenshot(window, "rpt_sisapby");
    }

    // The first run reads the rows. The database is then disconnected and pointed at a file that
    // does not exist, so the second run can only succeed, without a message and with the same two
    // rows, if it reuses the rows already read.
    void secondRunReusesTheRowsRead() {
        window->runButton->click();
        frm_dm->masterdb.disconnect();
        frm_dm->masterdb.setDatabaseName(branch->dir.path() + "/missing.fdb");
        BoxRecorder boxes;
        window->runButton->click();
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(window->cds_outstanding->rowCount(), 2);
    }

    void confirmedFilterNarrowsAndStays() {
        window->runButton->click();
        answerFilter({{"lis_produk", 0}}, "sbOk"); // IJ - IJARAH
        window->sbFilter->click();
        QCOMPARE(accountsOf(window->cds_outstanding), QStringList({"010100000201"}));
        // The product code is kept exactly as the dialog holds it, trailing space included.
        QCOMPARE(window->filter().products, QStringList({"IJ "}));
        QVERIFY(window->sbzoom3->isChecked());

        // the filter stays for later runs
        window->runButton->click();
        // A plain run after the filter was confirmed still shows only the IJ account.
        QCOMPARE(accountsOf(window->cds_outstanding), QStringList({"010100000201"}));

        // a district, then one of its villages: both must hold
        answerFilter({{"lis_kecamatan", 0}, {"lis_desa", 0}}, "sbOk");
        window->sbFilter->click();
        // A confirmed dialog replaces the whole filter: the earlier product choice is gone, and
        // the district and village are both kept.
        QCOMPARE(window->filter().districts, QStringList({"3201"}));
        QCOMPARE(window->filter().villages, QStringList({"320101"}));
        QVERIFY(window->filter().products.isEmpty());
        QCOMPARE(accountsOf(window->cds_outstanding), QStringList({"010100000102"}));

        // confirmed with nothing checked: every account again
        answerFilter({}, "sbOk");
        window->sbFilter->click();
        // Confirming with nothing ticked empties the filter rather than keeping the previous one.
        QVERIFY(window->filter().isEmpty());
        QCOMPARE(window->cds_outstanding->rowCount(), 2);
    }

    // SpeedButton1 cancels the dialog. The report pointer is kept so the test can check that
    // nothing was rebuilt.
    void cancelledFilterChangesNothing() {
        window->runButton->click();
        const report::BuiltReportPtr shown = window->frPreview1->report();
        answerFilter({{"lis_produk", 0}}, "SpeedButton1");
        window->sbFilter->click();
        // Pointer identity: the same built report is still shown, not an equal copy.
        QCOMPARE(window->frPreview1->report(), shown);
        QVERIFY(window->filter().isEmpty());
        QCOMPARE(window->cds_outstanding->rowCount(), 2);
    }
};

REGISTER_TEST(OutstandingWindowTest);

#include "outstanding_window_test.moc"
