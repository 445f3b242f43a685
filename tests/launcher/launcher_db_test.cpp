// A database module run through the launcher: its data module, module-wide values and
// the connection opened by the first query.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>
#include <csignal>

#include "../db/temp_database.h"
#include "core/ui/dialogs.h"
#include "launcher_harness.h"
#include "shell/module_launcher.h"
#include "shell/quit_signals.h"
#include "shell/u_latar.h"

using harness::ProgramFolder;

class LauncherDbTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { ui::setApplicationTitle("KOPERASI DELFUS"); }
    void badDatabaseNameFailsAtTheFirstQuery_data();
    void badDatabaseNameFailsAtTheFirstQuery();
    void firstQueryConnectsAndStartsTheTransaction();
    void preparationErrorStillShowsTheWindow();
    void quitSignalsComeBackAfterAModuleRun();
};

void LauncherDbTest::badDatabaseNameFailsAtTheFirstQuery_data() {
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<QString>("databasePath");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no such file") << "/tidak/ada/"
                                  << "Cabang/DBCBG01.FDB";
}

void LauncherDbTest::badDatabaseNameFailsAtTheFirstQuery() {
    QFETCH(QString, hosts);
    QFETCH(QString, databasePath);
    ProgramFolder folder;
    folder.writeIni(hosts, "SYSDBA", "masterkey");
    harness::Host host;
    host.session = {"KASIR01", "0101", databasePath, 46100.5};

    // Two runs of one module: each starts with empty module-wide values.
    for (int run = 1; run <= 2; ++run) {
        harness::Boxes boxes;
        int errorsWhileOpen = -1;
        harness::closeModuleWindow([&](QWidget* window) {
            QCOMPARE(window->objectName(), "frm_fxdb");
            QVERIFY(host.window.findChild<QObject*>("frm_dm"));
            errorsWhileOpen = int(boxes.shown.size());
        });
        shell::runModule(host, "fx_dbmodule", "Database");

        // The first query's error in the standard error box; the window stayed open.
        QCOMPARE(errorsWhileOpen, 1);
        QCOMPARE(boxes.shown.size(), 1u);
        QCOMPARE(harness::boxKind(boxes.shown[0]), "KOPERASI DELFUS, error icon, OK");
        QVERIFY(!boxes.shown[0].text.isEmpty());

        auto seen = folder.takeRecord();
        QCOMPARE(ProgramFolder::one(seen, "before.frm_dm"), "null");
        QCOMPARE(ProgramFolder::one(seen, "before.userid"), "");
        QCOMPARE(ProgramFolder::one(seen, "before.nokant"), "");
        QCOMPARE(ProgramFolder::one(seen, "before.tglsek"), "0");
        QCOMPARE(ProgramFolder::one(seen, "during.frm_dm"), "frm_dm");
        QCOMPARE(ProgramFolder::one(seen, "during.userid"), "KASIR01");
        QCOMPARE(ProgramFolder::one(seen, "during.nokant"), "0101");
        QCOMPARE(ProgramFolder::one(seen, "during.extra"), "");
        QCOMPARE(ProgramFolder::one(seen, "during.tglsek"), "46100.5");
        QCOMPARE(ProgramFolder::one(seen, "during.databaseName"), hosts + databasePath);
        QCOMPARE(ProgramFolder::one(seen, "during.params"), "user_name=SYSDBA|password=masterkey");
        QCOMPARE(ProgramFolder::one(seen, "during.owner"),
                 QString::number(reinterpret_cast<quintptr>(&host.window)));
        QCOMPARE(seen.count("query"), 0u);
        QCOMPARE(ProgramFolder::one(seen, "result"), "0");

        QCOMPARE(host.window.findChild<QObject*>("frm_dm"), nullptr);
        QCOMPARE(host.panelTexts.last(), "");
    }
}

void LauncherDbTest::firstQueryConnectsAndStartsTheTransaction() {
    testdb::TempDatabase database("cabang.fdb");
    database.db->disconnect();
    ProgramFolder folder;
    folder.writeIni(database.dir.path() + "/", "SYSDBA", "masterkey");
    harness::Host host;
    host.session = {"KASIR01", "0101", "cabang.fdb", 46100};
    harness::Boxes boxes;

    harness::closeModuleWindow({});
    shell::runModule(host, "fx_dbmodule", "Database");

    QVERIFY(boxes.shown.empty());
    auto seen = folder.takeRecord();
    QCOMPARE(ProgramFolder::one(seen, "during.databaseName"), database.path);
    QCOMPARE(ProgramFolder::one(seen, "query"), "1");
    QCOMPARE(ProgramFolder::one(seen, "transactionActive"), "yes");
}

// Runs as its own test entry, in a process whose database client cannot be set up
// (WIVSAR_FIREBIRD_DIR names a folder that cannot be written).
void LauncherDbTest::preparationErrorStillShowsTheWindow() {
    if (!qEnvironmentVariable("WIVSAR_FIREBIRD_DIR").startsWith("/proc/"))
        QSKIP("needs a database client that cannot be set up");
    ProgramFolder folder;
    folder.writeIni("", "SYSDBA", "masterkey");
    harness::Host host;
    host.session.userId = "KASIR01";
    harness::Boxes boxes;
    bool shown = false;

    harness::closeModuleWindow([&](QWidget*) { shown = true; });
    shell::runModule(host, "fx_dbmodule", "Database");

    // The preparation error in a plain box, then the window all the same, whose first
    // query reports its own error; nothing reaches the launcher.
    QVERIFY(shown);
    QCOMPARE(boxes.shown.size(), 2u);
    QCOMPARE(harness::boxKind(boxes.shown[0]), "KOPERASI DELFUS, no icon, OK");
    QVERIFY(boxes.shown[0].text.contains("firebird.conf"));
    QCOMPARE(harness::boxKind(boxes.shown[1]), "KOPERASI DELFUS, error icon, OK");
    auto seen = folder.takeRecord();
    QCOMPARE(ProgramFolder::one(seen, "during.frm_dm"), "frm_dm");
    QCOMPARE(ProgramFolder::one(seen, "during.userid"), "KASIR01");
    QCOMPARE(ProgramFolder::one(seen, "during.params"), "user_name=SYSDBA|password=masterkey");
    QCOMPARE(ProgramFolder::one(seen, "result"), "0");
    QCOMPARE(host.window.findChild<QObject*>("frm_dm"), nullptr);
}

// The embedded engine takes SIGTERM over when a module attaches; after the run the shell
// must own it again, so that a kill still ends the program through its sign-out.
void LauncherDbTest::quitSignalsComeBackAfterAModuleRun() {
    testdb::TempDatabase database("cabang.fdb");
    database.db->disconnect();
    ProgramFolder folder;
    folder.writeIni(database.dir.path() + "/", "SYSDBA", "masterkey");
    harness::Boxes boxes;
    Tfrm_latar window;
    boxes.shown.clear(); // this folder has no background picture
    u_latar::userid = "KASIR01";
    u_latar::namadb = "cabang.fdb";
    window.MemMenu->setPlainText(R"([{"KDMODL":"8","NMFUNG":"Database","NMPROG":"fx_dbmodule"}])");
    window.fillMenu("8", "");
    window.olLaporan->setCurrentItem(window.olLaporan->item(0));

    int quits = 0;
    installQuitSignals([&] { ++quits; });
    std::signal(SIGTERM, SIG_IGN); // as a library taking the signal over would
    harness::closeModuleWindow({});
    window.olLaporanDblClick();
    QVERIFY(boxes.shown.empty());

    std::raise(SIGTERM);
    QTRY_COMPARE(quits, 1);
    u_latar::userid.clear(); // no sign-out request from this test's window
}

QTEST_MAIN(LauncherDbTest)
#include "launcher_db_test.moc"
