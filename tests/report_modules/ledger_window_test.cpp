// The ledger report window over the seeded branch database: its tool bar, the checks of a
// run, and the built report's title lines, rows and totals.
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "box_recorder.h"
#include "core/regional.h"
#include "core/ui/date_edit.h"
#include "core/ui/lookup_combo.h"
#include "module_window.h"
#include "tests/common/test_classes.h"
#include "tests/db/branch_fixture.h"
#include "u_rpt_mutasigl.h"

// FixtureBranch creates the seeded database once per class and installs the tests' regional
// settings. The dd/MM/yyyy dates and comma-grouped amounts compared below depend on those
// settings.
class LedgerWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<reportstest::FixtureBranch> branch;
    std::unique_ptr<reportstest::ShownWindow<Tfrm_rpt_mutasigl>> shown;
    Tfrm_rpt_mutasigl* window = nullptr;

    // The dates are written as raw text, so empty or impossible dates reach the run checks exactly
    // as typed.
    void setRange(const QString& from, const QString& to) {
        window->ed_tgltra1->setText(from);
        window->ed_tgltra2->setText(to);
    }

  private slots:
    void initTestCase() { branch = std::make_unique<reportstest::FixtureBranch>(); }
    void cleanupTestCase() { branch.reset(); }
    // ShownWindow sets up frm_dm before it creates the window, because the window reads from the
    // data module. The raw pointer is only borrowed from shown.
    void init() {
        shown = std::make_unique<reportstest::ShownWindow<Tfrm_rpt_mutasigl>>(branch->path());
        window = shown->window.get();
    }
    // The window is destroyed before the data module it reads from.
    void cleanup() { shown.reset(); }

    // The checks pin the layout order: the account lookup sits left of the dates, and the run
    // button sits right of the last date.
    void windowAsDesigned() {
        QCOMPARE(window->windowTitle(), QString("Laporan History Ledger"));
        QVERIFY(window->findChild<QToolButton*>("frSpeedButton12"));
        QVERIFY(window->findChild<QToolButton*>("frSpeedButton1"));
        QCOMPARE(window->Label2->text(), QString("Ledger"));
        QCOMPARE(window->Label1->text(), QString("Tanggal"));
        QCOMPARE(window->Label4->text(), QString("s/d"));
        QCOMPARE(window->lk_noacct->accessibleName(), QString("Ledger"));
        QCOMPARE(window->ed_tgltra1->accessibleName(), QString("Tanggal"));
        QVERIFY(window->ed_tgltra1->text().isEmpty());
        QVERIFY(window->lk_noacct->x() < window->ed_tgltra1->x());
        QVERIFY(window->ed_tgltra2->x() < window->runButton->x());
        // the reads of the report neither block nor wait for entry
        QCOMPARE(frm_dm->IBTransaction.options(),
                 core::db::TransactionOptions::readOnlyReadCommitted());
    }

    // Return moves the focus through the tab order, and the QTRY forms wait for the focus change
    // to be processed.
    void enterFollowsTheTabOrder() {
        window->activateWindow();
        window->lk_noacct->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->lk_noacct);
        QTest::keyClick(window->lk_noacct, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), window->ed_tgltra1);
        QTest::keyClick(window->ed_tgltra1, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), window->ed_tgltra2);
        // the last control hands the focus back to the first
        QTest::keyClick(window->ed_tgltra2, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), window->lk_noacct);
    }

    // When shown, the lookup selects the first of the 13 accounts.
    void firstAccountChosenWhenShown() {
        QCOMPARE(window->lk_noacct->keyValue(), QString("1101001"));
        QCOMPARE(window->lk_noacct->displayText(), QString("KAS BESAR"));
        QCOMPARE(window->cds_noacct->rowCount(), 13);
    }

    // Each row breaks exactly one check, in the order the run checks them: account, first date,
    // last date, then order. A date such as 31/02/2026 that is not a real day counts as no first
    // date.
    void runChecksBeforeReading_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no account") << ""
                                    << "01/03/2026"
                                    << "15/03/2026"
                                    << "tentukan nama akun !!!"
                                    << "lk_noacct";
        QTest::newRow("no first date") << "1102001"
                                       << ""
                                       << "15/03/2026"
                                       << "tentukan tanggal awal !!!"
                                       << "ed_tgltra1";
        QTest::newRow("a first date that is no day") << "1102001"
                                                     << "31/02/2026"
                                                     << "15/03/2026"
                                                     << "tentukan tanggal awal !!!"
                                                     << "ed_tgltra1";
        QTest::newRow("no last date") << "1102001"
                                      << "01/03/2026"
                                      << ""
                                      << "tentukan tanggal akhir !!!"
                                      << "ed_tgltra2";
        QTest::newRow("reversed") << "1102001"
                                  << "16/03/2026"
                                  << "15/03/2026"
                                  << "tanggal akhir lebih kecil dari tanggal awal !!!"
                                  << "ed_tgltra2";
    }
    // A failed check shows exactly one Exclamation box captioned "perhatian" and moves the focus
    // to the control that needs correcting. It builds no report, so zoom stays disabled.
    void runChecksBeforeReading() {
        QFETCH(QString, account);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        window->lk_noacct->setKeyValue(account);
        setRange(from, to);
        window->activateWindow();
        BoxRecorder boxes;
        window->runButton->click();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, message);
        QCOMPARE(boxes.boxes[0].caption, QString("perhatian"));
        QCOMPARE(boxes.boxes[0].icon, ui::Icon::Exclamation);
        // When no widget has the focus, the comparison uses an empty name, so a missing focus
        // fails instead of crashing.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString(),
                     focus);
        QVERIFY(!window->sbzoom1->isEnabled());
        QVERIFY(!window->frPreview1->hasReport());
    }

    // The totals are 58,000 debit (7,000 + 50,000 + 1,000) and 20,000 credit. The last balance of
    // 38,000 equals their difference, and "ANDI" is the user the DataModule sets by default.
    void runBuildsTheHistory() {
        window->lk_noacct->setKeyValue("1102001");
        setRange("01/03/2026", "15/03/2026");
        BoxRecorder boxes;
        window->runButton->click();
        QVERIFY(boxes.boxes.empty());
        QVERIFY(window->sbprint->isEnabled());
        QCOMPARE(window->MemData->rowCount(), 4);
        const QStringList texts = reportstest::textsOf(window->frPreview1->report());
        for (const char* expected :
             {"KOPERASI UJI", "KANTOR UJI", "HISTORY 1102001 - KAS PETUGAS ANDI",
              "Periode 01/03/2026 s/d 15/03/2026", "SALDO AWAL", "28/02/2026", "7,000", "-13,000",
              "38,000", "58,000", "20,000", "User ID    : ANDI"})
            QVERIFY2(texts.contains(expected), expected);
        reportstest::screenshot(window, "rpt_mutasigl");

        // a second run with another account replaces the report
        window->lk_noacct->setKeyValue("1101001");
        window->runButton->click();
        // Account 1101001 has no lines, so only the opening row is left and the title changes,
        // which shows that the second run replaces the first one.
        QCOMPARE(window->MemData->rowCount(), 1);
        QVERIFY(reportstest::textsOf(window->frPreview1->report())
                    .contains("HISTORY 1101001 - KAS BESAR"));
    }

    void failedReadKeepsThePreviousRows() {
        window->lk_noacct->setKeyValue("1102001");
        setRange("01/03/2026", "15/03/2026");
        window->runButton->click();
        QCOMPARE(window->MemData->rowCount(), 4);
        // The data module's connection is dropped and pointed at a missing file, so the next run
        // fails when it reads.
        frm_dm->masterdb.disconnect();
        frm_dm->masterdb.setDatabaseName(branch->dir.path() + "/missing.fdb");
        BoxRecorder boxes;
        window->runButton->click();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].icon, ui::Icon::Error);
        // The error box appears, the previous four rows stay in MemData, and the window remains
        // open.
        QCOMPARE(window->MemData->rowCount(), 4);
        QVERIFY(window->isVisible());
    }
};

REGISTER_TEST(LedgerWindowTest);

#include "ledger_window_test.moc"
