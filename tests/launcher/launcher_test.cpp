// The module launcher loading real module libraries (the fixtures) offscreen.
#include <QtTest>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/ui/dialogs.h"
#include "launcher_harness.h"
#include "shell/module_launcher.h"
#include "u_latar.h"
#include "u_master.h"

using harness::ProgramFolder;

class LauncherTest : public QObject {
    Q_OBJECT

  private slots:
    // Sets the caption that boxKind reports for boxes using the application title, as in "KOPERASI
    // DELFUS, no icon, OK"; the missing-library box uses its own caption, "Error Execute",
    // instead.
    void initTestCase() { ui::setApplicationTitle("KOPERASI DELFUS"); }

    void findProgramPicksLastMatch_data();
    void findProgramPicksLastMatch();
    void passesTheEightArguments();
    void readsTheDatabaseKeysAtEveryRun();
    void missingLibrary_data();
    void missingLibrary();
    void libraryWithoutExportIsNotCalled();
    void errorEscapingTheModule();
    void webModuleWindow();
    void baseWindow();
    void keyPreview();
    void enterAndEscape();
    void dateReload_data();
    void dateReload();
    void mainWindowDoubleClick();
    void codeInAnotherCase_data();
    void codeInAnotherCase();
    void doubleClickAnywhereOnTheList_data();
    void doubleClickAnywhereOnTheList();
};

// Each menu entry has a group (KDMODL), a caption (NMFUNG) and a code (NMPROG). "Laporan" appears
// three times across groups 1 and 6, and the last one, "  rpt_c  ", is expected back trimmed. A
// blank or null code gives the same empty result as no match at all.
void LauncherTest::findProgramPicksLastMatch_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    const QString menu = R"([
        {"KDMODL":"1","NMFUNG":"Laporan","NMPROG":"rpt_a"},
        {"KDMODL":"1","NMFUNG":"Laporan","NMPROG":"rpt_b"},
        {"KDMODL":"5","NMFUNG":"Cetak","NMPROG":"prn_a"},
        {"KDMODL":"6","NMFUNG":"Laporan","NMPROG":"  rpt_c  "},
        {"KDMODL":6,"NMFUNG":"Kosong","NMPROG":"   "},
        {"KDMODL":6,"NMFUNG":"Tanpa","NMPROG":null}])";
    QTest::newRow("last of three, across groups, trimmed") << menu << "Laporan"
                                                           << "rpt_c";
    QTest::newRow("single entry") << menu << "Cetak"
                                  << "prn_a";
    // Caption matching is exact: a different letter case ("laporan") or a trailing blank ("Cetak
    // ") finds nothing.
    QTest::newRow("caption differs in case") << menu << "laporan"
                                             << "";
    QTest::newRow("caption differs by a blank") << menu << "Cetak "
                                                << "";
    QTest::newRow("only blanks") << menu << "Kosong"
                                 << "";
    QTest::newRow("null code") << menu << "Tanpa"
                               << "";
    QTest::newRow("empty menu") << "[]"
                                << "Laporan"
                                << "";
}

void LauncherTest::findProgramPicksLastMatch() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, code);
    // An empty expected code means findProgram found no program to run.
    QCOMPARE(shell::findProgram(menu, caption), code);
}

// fx_args records each of the eight values it receives (owner, databaseName, databaseUser,
// databasePassword, userId, officeCode, extra, systemDate) under its own key. Non-ASCII characters
// in the user and password check that text survives the call unchanged.
void LauncherTest::passesTheEightArguments() {
    ProgramFolder folder;
    folder.writeIni("127.0.0.1:/srv/data/", "SYSDBA", "rahasia é");
    harness::Host host;
    // Session fields in order: user id, office code, database path and system date, as the userId,
    // officeCode, databaseName and systemDate checks below show.
    host.session = {"BUDİ", "0101", "Cabang/DBCBG01.FDB", 46100.75};
    harness::Boxes boxes;

    // Blanks around the code are not part of the file name.
    shell::runModule(host, "  fx_args ", "Argumen");

    auto seen = folder.takeRecord();
    QCOMPARE(ProgramFolder::one(seen, "owner"),
             QString::number(reinterpret_cast<quintptr>(&host.window)));
    QCOMPARE(ProgramFolder::one(seen, "databaseName"), "127.0.0.1:/srv/data/Cabang/DBCBG01.FDB");
    QCOMPARE(ProgramFolder::one(seen, "databaseUser"), "SYSDBA");
    QCOMPARE(ProgramFolder::one(seen, "databasePassword"), "rahasia é");
    QCOMPARE(ProgramFolder::one(seen, "userId"), "BUDİ");
    QCOMPARE(ProgramFolder::one(seen, "officeCode"), "0101");
    QCOMPARE(ProgramFolder::one(seen, "extra"), "");
    QCOMPARE(ProgramFolder::one(seen, "systemDate").toDouble(), 46100.75);
    // The hour-glass over the shell's window, not over the module's.
    QCOMPARE(ProgramFolder::one(seen, "ownerCursor").toInt(), int(Qt::WaitCursor));
    // The wait cursor is checked on the host window only; the application-wide value the fixture
    // recorded must be -1.
    QCOMPARE(ProgramFolder::one(seen, "applicationCursor").toInt(), -1);
    QCOMPARE(seen.count("owner"), 1u); // called once

    QVERIFY(boxes.shown.empty());
    // After the call the host window's cursor is back to the arrow.
    QCOMPARE(host.window.cursor().shape(), Qt::ArrowCursor);
    // The panel shows "<caption> sedang jalan ........" while the module runs and is reset to
    // empty afterwards, giving two entries.
    QCOMPARE(host.panelTexts, QStringList({"Argumen sedang jalan ........", ""}));
    QCOMPARE(host.dbname, "127.0.0.1:/srv/data/Cabang/DBCBG01.FDB");
    QCOMPARE(host.dbuser, "SYSDBA");
    QCOMPARE(host.dbpass, "rahasia é");
}

// Rewrites wivsar.ini between runs to show that the launcher reads the keys anew each time instead
// of keeping the first run's values.
void LauncherTest::readsTheDatabaseKeysAtEveryRun() {
    ProgramFolder folder;
    harness::Host host;
    host.session.databasePath = "Cabang/DB01.FDB";
    harness::Boxes boxes;

    folder.writeIni("serverA:", "u1", "p1");
    shell::runModule(host, "fx_args", "Argumen");
    QCOMPARE(ProgramFolder::one(folder.takeRecord(), "databaseName"), "serverA:Cabang/DB01.FDB");

    folder.writeIni("serverB:/data/", "u2", "p2");
    shell::runModule(host, "fx_args", "Argumen");
    auto seen = folder.takeRecord();
    QCOMPARE(ProgramFolder::one(seen, "databaseName"), "serverB:/data/Cabang/DB01.FDB");
    QCOMPARE(ProgramFolder::one(seen, "databaseUser"), "u2");
    QCOMPARE(ProgramFolder::one(seen, "databasePassword"), "p2");
    QCOMPARE(host.dbname, "serverB:/data/Cabang/DB01.FDB");

    // Without the section every value is empty: the database name is namadb alone.
    QFile::remove(core::iniPath());
    shell::runModule(host, "fx_args", "Argumen");
    QCOMPARE(ProgramFolder::one(folder.takeRecord(), "databaseName"), "Cabang/DB01.FDB");
    QCOMPARE(host.dbuser, "");
    QVERIFY(boxes.shown.empty());
}

// Each message has two blanks on each side of the code, so an empty code leaves four blanks in a
// row. A file that is not a library and a library with an unresolved symbol are both reported with
// the same missing-file text.
void LauncherTest::missingLibrary_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such file") << "rpt_tidakada"
                                  << "File  rpt_tidakada  Tidak Ditemukan";
    QTest::newRow("empty code") << ""
                                << "File    Tidak Ditemukan";
    QTest::newRow("not a library") << "rusak"
                                   << "File  rusak  Tidak Ditemukan";
    QTest::newRow("unresolved symbol") << "fx_unresolved"
                                       << "File  fx_unresolved  Tidak Ditemukan";
}

void LauncherTest::missingLibrary() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    ProgramFolder folder;
    // Puts rusak.so into dll/ so the "not a library" row finds a file that exists but cannot be
    // loaded.
    QFile junk(folder.dllPath("rusak.so"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a shared library");
    junk.close();
    harness::Host host;
    harness::Boxes boxes;

    shell::runModule(host, code, "Menu");

    QCOMPARE(boxes.shown.size(), 1u);
    QCOMPARE(harness::boxKind(boxes.shown[0]), "Error Execute, error icon, OK");
    QCOMPARE(boxes.shown[0].text, message);
    // No database keys are read when the library fails to load, unlike
    // libraryWithoutExportIsNotCalled, where they are read once.
    QCOMPARE(host.databaseValueReads, 0);
    QCOMPARE(host.panelTexts, QStringList({"Menu sedang jalan ........", ""}));
    QCOMPARE(host.window.cursor().shape(), Qt::ArrowCursor);

    // The shell carries on: the next module runs.
    shell::runModule(host, "fx_args", "Argumen");
    // A successful run afterwards shows that the failure left nothing behind that blocks the next
    // module.
    QCOMPARE(folder.takeRecord().count("owner"), 1u);
}

// fx_noexport loads but has no entry point. There is no box and nothing is recorded, yet the ini
// keys are still passed to the host: "h:" + "db" gives "h:db".
void LauncherTest::libraryWithoutExportIsNotCalled() {
    ProgramFolder folder;
    folder.writeIni("h:", "u", "p");
    harness::Host host;
    host.session.databasePath = "db";
    harness::Boxes boxes;

    shell::runModule(host, "fx_noexport", "Tanpa Ekspor");

    QVERIFY(boxes.shown.empty());
    QVERIFY(folder.takeRecord().empty());
    QCOMPARE(host.databaseValueReads, 1); // the keys are read all the same
    QCOMPARE(host.dbname, "h:db");
    QCOMPARE(host.window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(host.panelTexts, QStringList({"Tanpa Ekspor sedang jalan ........", ""}));
}

// fx_failwindow's error reaches a plain box with the application caption and the fixture's own
// text. The cursor and the panel are still restored afterwards.
void LauncherTest::errorEscapingTheModule() {
    ProgramFolder folder;
    harness::Host host;
    harness::Boxes boxes;

    shell::runModule(host, "fx_failwindow", "Gagal");

    QCOMPARE(boxes.shown.size(), 1u);
    QCOMPARE(harness::boxKind(boxes.shown[0]), "KOPERASI DELFUS, no icon, OK");
    QCOMPARE(boxes.shown[0].text, "Jendela fixture gagal dibuat");
    QCOMPARE(host.window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(host.panelTexts, QStringList({"Gagal sedang jalan ........", ""}));
    // The data module was freed although the window failed.
    QCOMPARE(host.window.findChild<QObject*>("frm_dm"), nullptr);

    // The error does not linger: the next run reports nothing.
    shell::runModule(host, "fx_args", "Argumen");
    // The count stays at one, so the earlier error is not shown again by a later successful run.
    QCOMPARE(boxes.shown.size(), 1u);
}

// The web module's window has no parent and is modal. It carries the user id and its own date
// format as properties, and the data module "frm_dm" is never created under the host window for
// it.
void LauncherTest::webModuleWindow() {
    ProgramFolder folder;
    harness::Host host;
    host.session.userId = "KASIR01";
    harness::Boxes boxes;
    bool inspected = false;

    harness::closeModuleWindow([&](QWidget* window) {
        inspected = true;
        QCOMPARE(window->objectName(), "frm_fxweb");
        QCOMPARE(window->parentWidget(), nullptr);
        QVERIFY(window->isModal());
        QCOMPARE(window->property("userId").toString(), "KASIR01");
        QCOMPARE(window->property("shortDateFormat").toString(), "dd/mm/yyyy");
        QCOMPARE(host.window.findChild<QObject*>("frm_dm"), nullptr);
    });
    shell::runModule(host, "fx_webmodule", "Web");

    QVERIFY(inspected);
    QVERIFY(boxes.shown.empty());
    QCOMPARE(ProgramFolder::one(folder.takeRecord(), "leftover"), "deleted");
    QCOMPARE(QApplication::topLevelWidgets().count(), 1); // only the stand-in main window
    // The module's date format is its own: this program's copy was never set.
    QCOMPARE(ShortDateFormat(), "");
}

// Constructing Tfrm_master sets this program's ShortDateFormat to "dd/mm/yyyy". The tests that
// build one clear it again at the end, because webModuleWindow expects the format to be empty.
void LauncherTest::baseWindow() {
    Tfrm_master window;
    QCOMPARE(window.objectName(), "frm_master");
    QCOMPARE(window.size(), QSize(630, 416));
    // Equal minimum and maximum sizes make the window fixed-size at 630x416.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(ShortDateFormat(), "dd/mm/yyyy");
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred on the available screen area, allowing one pixel for rounding in each
    // direction.
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
    ShortDateFormat().clear();
}

namespace {
// Shows the window and waits until it takes the keyboard.
bool showActive(QWidget& window) {
    // Focus and key routing need an active window. If activation times out, showActive returns
    // false and the QVERIFY in the caller fails.
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Swallows "x"; counts every key it previews.
class PreviewWindow : public Tfrm_master {
  public:
    int previewed = 0;

  protected:
    // Returning true swallows the key before the focused child sees it, so only "x" is kept from
    // the edit.
    bool FormKeyDown(QKeyEvent* event) override {
        ++previewed;
        return event->key() == Qt::Key_X;
    }
};
} // namespace

void LauncherTest::keyPreview() {
    PreviewWindow window;
    auto* edit = new QLineEdit(&window);
    QVERIFY(showActive(window));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Return); // ignored by the edit, seen by its parents
    // All three keys pass through the preview, Return included, even though the edit itself
    // ignores Return.
    QCOMPARE(window.previewed, 3);
    QCOMPARE(edit->text(), "a");
    ShortDateFormat().clear();
}

// Checks the base window's Enter and Escape handling, both with and without a focused or default
// button.
void LauncherTest::enterAndEscape() {
    Tfrm_master window;
    auto* edit = new QLineEdit(&window);
    auto* process = new QPushButton("Proses", &window);
    auto* leave = new QPushButton("Keluar", &window);
    QStringList pressed;
    for (QPushButton* button : {process, leave})
        connect(button, &QPushButton::clicked, [&pressed, button] { pressed << button->text(); });
    QVERIFY(showActive(window));

    // No button answers Enter typed in an edit, and Escape does not close the window.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QVERIFY(pressed.isEmpty());

    // The focused button answers Enter; a default button answers it from an edit.
    leave->setFocus();
    QTest::keyClick(leave, Qt::Key_Return);
    process->setDefault(true);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Enter);
    // "Keluar" comes from Return on the focused button, and "Proses" from keypad Enter in the edit
    // once Proses is the default button.
    QCOMPARE(pressed, QStringList({"Keluar", "Proses"}));
    ShortDateFormat().clear();
}

// A date refresh follows the codes "prosesmajuhari" and "restore" (the blanks are trimmed) even
// when their library is missing. The match is case-sensitive, so "ProsesMajuHari" and "RESTORE"
// trigger no refresh. Every missing library shows one box.
void LauncherTest::dateReload_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<int>("boxes");
    QTest::newRow("prosesmajuhari, library missing") << "prosesmajuhari" << 1 << 1;
    QTest::newRow("restore with blanks, library missing") << "  restore " << 1 << 1;
    QTest::newRow("other letter case") << "ProsesMajuHari" << 0 << 1;
    QTest::newRow("RESTORE") << "RESTORE" << 0 << 1;
    QTest::newRow("a module that ran") << "fx_args" << 0 << 0;
}

void LauncherTest::dateReload() {
    QFETCH(QString, code);
    QFETCH(int, refreshes);
    QFETCH(int, boxes);
    ProgramFolder folder;
    harness::Host host;
    harness::Boxes shown;
    const QString menu = QString(R"([{"KDMODL":"8","NMFUNG":"Proses","NMPROG":"%1"}])").arg(code);

    // openMenuEntry looks up the code for the "Proses" caption in the menu and runs it.
    shell::openMenuEntry(host, menu, "Proses");

    QCOMPARE(host.dateRefreshes, refreshes);
    QCOMPARE(int(shown.shown.size()), boxes);
}

void LauncherTest::mainWindowDoubleClick() {
    ProgramFolder folder;
    folder.writeIni("h:", "SYSDBA", "kunci");
    harness::Boxes boxes;
    Tfrm_latar window;
    // Constructing Tfrm_latar shows a box about the missing background picture, which would
    // otherwise be counted below.
    boxes.shown.clear(); // this folder has no background picture
    u_latar::userid = "KASIR01";
    u_latar::nokant = "0101";
    u_latar::namadb = "Cabang/DB.FDB";
    u_latar::tglsek = 46000;
    // "Argumen" is in group 8 with code tidak_ada, but the last entry with that caption, " fx_args
    // " in group 2, is the one that runs even though only group 8 is listed.
    window.MemMenu->setPlainText(R"([{"KDMODL":"8","NMFUNG":"Argumen","NMPROG":"tidak_ada"},
                                     {"KDMODL":"8","NMFUNG":"Proses","NMPROG":"prosesmajuhari"},
                                     {"KDMODL":"2","NMFUNG":"Argumen","NMPROG":" fx_args "}])");
    window.fillMenu("8", "");
    auto doubleClick = [&](const QString& caption) {
        window.olLaporan->setCurrentItem(
            window.olLaporan->findItems(caption, Qt::MatchExactly).value(0));
        window.olLaporanDblClick();
    };

    // The last entry with the caption decides, whichever group is shown.
    doubleClick("Argumen");
    auto seen = folder.takeRecord();
    QCOMPARE(ProgramFolder::one(seen, "owner"),
             QString::number(reinterpret_cast<quintptr>(&window)));
    QCOMPARE(ProgramFolder::one(seen, "databaseName"), "h:Cabang/DB.FDB");
    QCOMPARE(ProgramFolder::one(seen, "userId"), "KASIR01");
    QCOMPARE(ProgramFolder::one(seen, "officeCode"), "0101");
    QCOMPARE(ProgramFolder::one(seen, "systemDate").toDouble(), 46000.0);
    QCOMPARE(window.dbname, "h:Cabang/DB.FDB");
    QCOMPARE(window.dbuser, "SYSDBA");
    QCOMPARE(window.dbpass, "kunci");
    QCOMPARE(window.statusText(3), "");
    QVERIFY(boxes.shown.empty());

    // A missing library, then the date reload, which fails here without a web service:
    // both reported, the old date kept.
    doubleClick("Proses");
    QCOMPARE(boxes.shown.size(), 2u);
    QCOMPARE(boxes.shown[0].text, "File  prosesmajuhari  Tidak Ditemukan");
    QCOMPARE(harness::boxKind(boxes.shown[1]), "KOPERASI DELFUS, error icon, OK");
    QCOMPARE(u_latar::tglsek, 46000.0);
    QCOMPARE(window.statusText(3), "");

    // An empty list: nothing happens.
    boxes.shown.clear();
    // With the list cleared there is no current item, so the double-click handler does nothing.
    window.olLaporan->clear();
    window.olLaporanDblClick();
    QVERIFY(boxes.shown.empty());
    QVERIFY(folder.takeRecord().empty());
    // Resets the u_latar globals so later tests start without this test's session.
    u_latar::clearSession();
    u_latar::tglsek = 0;
}

// otherFile is a copy of fx_noexport.so under another name. The exact file name is tried before a
// name that matches only in another case, so "FX_ARGS" loads the export-less copy and nothing is
// called.
void LauncherTest::codeInAnotherCase_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("otherFile"); // a copy of the library without the export
    QTest::addColumn<bool>("called");
    QTest::newRow("upper-case code") << "FX_ARGS"
                                     << "" << true;
    QTest::newRow("mixed case with blanks") << " Fx_Args "
                                            << "" << true;
    QTest::newRow("exact name first") << "FX_ARGS"
                                      << "FX_ARGS.so" << false;
    QTest::newRow("exact name of the lower-case file") << "fx_args"
                                                       << "FX_ARGS.so" << true;
}

// Menus name libraries without regard to case: the exact file first, then the one whose
// name matches in another case.
void LauncherTest::codeInAnotherCase() {
    QFETCH(QString, code);
    QFETCH(QString, otherFile);
    QFETCH(bool, called);
    ProgramFolder folder;
    if (!otherFile.isEmpty())
        QVERIFY(QFile::copy(folder.dllPath("fx_noexport.so"), folder.dllPath(otherFile)));
    harness::Host host;
    harness::Boxes boxes;

    shell::runModule(host, code, "Setoran");

    QVERIFY(boxes.shown.empty());
    // In every row some library loads, either fx_args or the export-less copy, so the keys are
    // read exactly once.
    QCOMPARE(host.databaseValueReads, 1);
    QCOMPARE(folder.takeRecord().count("owner"), called ? 1u : 0u);
}

void LauncherTest::doubleClickAnywhereOnTheList_data() {
    QTest::addColumn<bool>("onEntry");
    QTest::newRow("below the last entry") << false;
    QTest::newRow("on the entry") << true;
}

// A double-click anywhere on the menu list runs the selected entry once.
void LauncherTest::doubleClickAnywhereOnTheList() {
    QFETCH(bool, onEntry);
    ProgramFolder folder;
    harness::Boxes boxes;
    Tfrm_latar window;
    boxes.shown.clear(); // this folder has no background picture
    u_latar::loginPending = false;
    // A visible 800x600 window gives the list real geometry, so visualItemRect and the mouse
    // positions below are meaningful.
    window.resize(800, 600);
    window.show();
    window.showSignedInParts();
    window.MemMenu->setPlainText(R"([{"KDMODL":"8","NMFUNG":"Argumen","NMPROG":"fx_args"},
                                     {"KDMODL":"8","NMFUNG":"Lain","NMPROG":"tidak_ada"}])");
    window.fillMenu("8", "");
    QListWidget* list = window.olLaporan;
    list->setCurrentRow(0);
    // Below the list, the point is 40 pixels under the second entry's bottom edge. The itemAt
    // check that follows confirms that it hits no item.
    const QPoint at = onEntry ? list->visualItemRect(list->item(0)).center()
                              : QPoint(20, list->visualItemRect(list->item(1)).bottom() + 40);
    QCOMPARE(list->itemAt(at) != nullptr, onEntry);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);

    QCOMPARE(folder.takeRecord().count("owner"), 1u);
    QVERIFY(boxes.shown.empty());
    // Double-clicking below the entries leaves the current row on "Argumen", and that entry runs.
    QCOMPARE(list->currentItem()->text(), "Argumen");
}

// QTEST_MAIN creates the QApplication that the widgets, and the zero-interval timer in
// closeModuleWindow, depend on.
QTEST_MAIN(LauncherTest)
#include "launcher_test.moc"
