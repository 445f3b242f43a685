// The sign-in form and the main window, driven offscreen against a scripted web
// service. Every request the windows send is checked as it went over the wire.
#include <csignal>
#include <memory>

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/scripted_server.h"
#include "common/whole_text.h"
#include "core/formats.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/dialogs.h"
#include "core/ui/lookup_combo.h"
#include "quit_signals.h"
#include "shell_clock.h"
#include "u_latar.h"
#include "u_login.h"

namespace {

// Two offices; the second database name carries spaces on both sides. The showing keeps them in
// RxMemKantor, while the signed-in namadb is built from the name without them: office 0002 gives
// Cabang/sukamaju.fdb.
const char* kOffices = R"([{"NOKANT":"0001","NMKANT":"KANTOR PUSAT","NAMADB":"pusat.fdb"},
                           {"NOKANT":"0002","NMKANT":"CABANG SUKAMAJU","NAMADB":" sukamaju.fdb "}])";
// Two years in ascending order. With the clock fixed in 2026 the preset is 2025, the year before;
// when that year is not listed the preset stays empty, as the last signInSucceeds row shows.
const char* kYears = R"([{"TAHUN":"2024"},{"TAHUN":"2025"}])";
// A known user who is not signed on, is active and may use the office. The double space in the
// name is sent as %20%20 to upd_usercabang.php and shown unchanged in status panel 1.
const char* kKnownUser =
    R"({"ada":true,"signos":"T","nmuser":"ADI  SAPUTRA","stuser":"1","akskantor":"Y"})";
// Group codes come both as strings and as numbers: group 3 takes "3" and 3 but not "03", group 5
// holds an upper-case caption and one with a letter outside a to z, and group 8 repeats a caption
// of group 3. Group 2 has no entries.
const char* kMenu = R"([{"KDMODL":"1","NMFUNG":"Data Anggota","NMPROG":"mst_anggota"},
                        {"KDMODL":"3","NMFUNG":"Entri Setoran","NMPROG":"ent_setoran"},
                        {"KDMODL":3,"NMFUNG":"Otorisasi Setoran","NMPROG":"apv_setoran"},
                        {"KDMODL":"5","NMFUNG":"LAPORAN SISA PEMBIAYAAN","NMPROG":"rpt_sisapby"},
                        {"KDMODL":5,"NMFUNG":"Laporan CAFÉ","NMPROG":"rpt_x"},
                        {"KDMODL":"03","NMFUNG":"Kode Tiga Bertulisan","NMPROG":"x"},
                        {"KDMODL":8,"NMFUNG":"Entri Setoran","NMPROG":"ent_lain"}])";
// TGLSEK becomes the system date, shown as 11/12/2026 under the test regional settings; NMLEMB
// becomes u_latar::nmlemb and the other members fill the header labels.
const char* kOffice = R"([{"NMKANT":"CABANG SUKAMAJU","ALAMT1":"Jl. Melati 5","ALAMT2":"Bogor",
                          "NMLEMB":"KOPERASI DELFUS","NOTELP":"0251-123","TGLSEK":"2026-12-11"}])";

// Caption of the warning boxes of the sign-in checks; service and file errors come instead under
// the application title set in initTestCase.
const QString kCaption = QStringLiteral("Peringatan!!!");
// The query that each recorded target in these tests begins with, built from notoken and email of
// the serverjson section in standardIni, with the at sign sent as %40.
const QString kPrefix = QStringLiteral("?token=TOK&email=adm%40delfus.id");

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after each one, and one
// run per row of a matching _data slot. The server and the global hooks outlive single tests; the
// windows and the program folder are made anew for each.
class ShellTest : public QObject {
    Q_OBJECT

  private:
    // Started once for the whole run and reset in init; its url reaches the configuration file
    // through standardIni.
    ScriptedServer server;
    // A new temporary program folder per test keeps the configuration file and pictures of one
    // test away from the next.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Tfrm_latar> latar;
    // The sign-in form, given latar at construction; cleanup destroys it before latar.
    std::unique_ptr<Tfrm_login> form;
    // Every message box request raised by the code under test, recorded by the responder in place
    // of a shown box.
    QList<ui::MessageRequest> boxes;
    // The button the responder presses when the box offers it; reset to Yes in init and set per
    // row by resetSignIn.
    int answer = ui::Yes;

    // Truncates first, so the text replaces the whole file.
    void writeIni(const QString& text) {
        QFile file(core::iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // A missing or unreadable file reads as an empty string.
    QString readIni() {
        QFile file(core::iniPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The serverjson host points at the scripted server, and serverjson is the last section, so
    // keys the tests append, such as nokant or namadb, land inside it.
    QString standardIni() const {
        return QStringLiteral("[wivsar]\nhosts=127.0.0.1:\n[serverjson]\nhosts=%1\nnotoken="
                              "TOK\nemail=adm@delfus.id\n")
            .arg(server.url());
    }
    // Showing the form sends the two list requests at once: lis_kantor.php, then lis_tahun.php.
    void openSignIn() {
        latar = std::make_unique<Tfrm_latar>();
        form = std::make_unique<Tfrm_login>(latar.get());
        form->show();
    }
    // An office key that is empty or not in the list leaves lk_nokant without a key, which the
    // office check then reports.
    void typeSignIn(const QString& office, const QString& user, const QString& password) {
        form->lk_nokant->setKeyValue(office);
        form->ed_login->setText(user);
        form->ed_passwrd->setText(password);
    }
    // Captions in the order olLaporan shows them, duplicates kept.
    QStringList menuItems() const {
        QStringList items;
        for (int i = 0; i < latar->olLaporan->count(); ++i)
            items << latar->olLaporan->item(i)->text();
        return items;
    }
    // The request targets after the two of the showing (offices and years).
    QStringList targetsAfterShowing() { return server.targets().mid(2); }

  private slots:
    // Fixes the global hooks for the run: a test regional setting, the application title used as
    // the error caption, a clock stopped at Saturday 12 December 2026 13:05:09, and a responder
    // that returns at once instead of showing a box, so no test waits on a dialog.
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        ui::setApplicationTitle(QStringLiteral("KOPERASI DELFUS"));
        shell::setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(13, 5, 9)); });
        ui::setResponder([this](const ui::MessageRequest& request) {
            boxes << request;
            // & binds before ?:, so this reads (buttons & answer) ? answer : Ok. A Yes|No box with
            // answer No returns No; an Ok-only box with answer Yes returns Ok.
            return request.buttons & answer ? answer : int(ui::Ok);
        });
    }

    // Rebuilds a known start for every test: new folder, background picture, standard
    // configuration, good replies for all eight service paths, and a cleared session and box log.
    // Tests then override single paths or keys.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        core::setProgramFolder(folder->path());
        // Tfrm_latar reports a missing latar.bmp in an error box, as missingBackground shows, so a
        // tile is written here to keep the box counts of the other tests clean.
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::darkBlue);
        QVERIFY(QDir(folder->path()).mkpath("Image"));
        QVERIFY(tile.save(core::programPath("Image/latar.bmp"), "BMP"));
        writeIni(standardIni());
        // Cleared before the replies are set, so an override from the previous test, such as a 500
        // for upd_signos.php, does not carry over.
        server.reset();
        server.reply("/login/lis_kantor.php", kOffices);
        server.reply("/login/lis_tahun.php", kYears);
        server.reply("/login/cek_user.php", kKnownUser);
        server.reply("/login/lis_menu.php", kMenu);
        server.reply("/login/upd_signos.php", "{}");
        server.reply("/login/datakantorcabang.php", kOffice);
        server.reply("/login/upd_usercabang.php", "{}");
        server.reply("/login/set_tanggal.php", R"({"TGLSEK":"2026-12-14"})");
        u_latar::clearSession();
        // The system date is reset too, so a date read by an earlier test cannot satisfy a later
        // comparison.
        u_latar::tglsek = 0;
        boxes.clear();
        answer = ui::Yes;
    }

    // The form goes before latar. Destroying latar sends the sign-out when a user id is stored,
    // and the test's replies still answer it because the server is reset only in the next init.
    void cleanup() {
        form.reset();
        latar.reset();
        u_latar::clearSession();
        // The program folder is cleared before the temporary folder is deleted.
        core::setProgramFolder({});
        folder.reset();
    }

    // Hands the global hooks back empty and drops the regional override once all tests have run.
    void cleanupTestCase() {
        ui::setResponder({});
        shell::setClock({});
        core::setRegionalOverride(std::nullopt);
    }

    // The showing: lists filled in the answers' order, previous year and stored office preset.
    void showingFillsListsAndPresets() {
        // Office 0002 is listed, so it is preset.
        writeIni(standardIni() + "nokant=0002\n");
        openSignIn();
        // Exactly two requests at the showing, offices first.
        QCOMPARE(server.targets(), QStringList({"/login/lis_kantor.php" + kPrefix,
                                                "/login/lis_tahun.php" + kPrefix}));
        QCOMPARE(form->RxMemKantor->rowCount(), 2);
        // Column 2 holds the database name as received, spaces included.
        QCOMPARE(form->RxMemKantor->valueAt(1, 2).toString(), QStringLiteral(" sukamaju.fdb "));
        QCOMPARE(form->RxMemTahun->rowCount(), 2);
        QCOMPARE(form->lk_tahun->keyValue(), QStringLiteral("2025"));
        QCOMPARE(form->lk_nokant->keyValue(), QStringLiteral("0002"));
        // The running year is the default, so the year box stays hidden until Lalu is chosen.
        QVERIFY(form->rb_tahun1->isChecked());
        QVERIFY(form->lk_tahun->isHidden());
        // Before sign-in the tool bar, menu panel and splitter of the main window are hidden.
        QVERIFY(latar->Panel->isHidden() && latar->pnlMenu->isHidden() &&
                latar->Splitter->isHidden());
        QCOMPARE(form->size(), QSize(650, 408));

        form->rb_tahun2->click();
        QVERIFY(!form->lk_tahun->isHidden());
        form->rb_tahun1->click();
        QVERIFY(form->lk_tahun->isHidden());
    }

    // nokant=0009 is not among the two listed offices, so nothing is preset, and Go stops at the
    // office check with one box even though user id and password are filled.
    void storedOfficeNoLongerListed() {
        writeIni(standardIni() + "nokant=0009\n");
        openSignIn();
        QCOMPARE(form->lk_nokant->keyValue(), QString());
        form->ed_login->setText("ADI");
        form->ed_passwrd->setText("x");
        form->sp_goClick();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Tentukan Kantor Layanan..."));
    }

    // The checks run in this order: office, user id, password, then the answer fields ada, stuser,
    // signos and akskantor. Each row fails at exactly one step, named by its message and the
    // widget that gets focus.
    void signInChecks_data() {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString unknown =
            R"({"ada":false,"signos":"T","nmuser":"","stuser":"0","akskantor":"T"})";
        // Even with every field empty, the check request goes out carrying the empty values before
        // the office check reports, so the request comes before the local checks.
        QTest::newRow("every field empty") << ""
                                           << ""
                                           << "" << unknown << "userid=&paswrd=&nokant="
                                           << "Tentukan Kantor Layanan..."
                                           << "lk_nokant";
        QTest::newRow("office only") << "0001"
                                     << ""
                                     << "" << unknown << "userid=&paswrd=&nokant=0001"
                                     << "Isi UserID"
                                     << "ed_login";
        // The password check follows the user id check, and focus goes to the box at fault.
        QTest::newRow("no password") << "0001"
                                     << "ADI"
                                     << "" << unknown << "userid=ADI&paswrd=&nokant=0001"
                                     << "Password Tidak Boleh Kosong..."
                                     << "ed_passwrd";
        // Lower case is sent upper case; every awkward character reaches the service as typed.
        QTest::newRow("unknown and inactive")
            << "0001"
            << "adi"
            << "a&#=%+ b" << unknown << "userid=ADI&paswrd=a%26%23%3D%25%2B%20b&nokant=0001"
            << "UserID atau Password Belum Terdaftar ..."
            << "ed_login";
        // In the row above, ada false wins over stuser 0; here stuser 2 wins over signos Y, so the
        // active check comes before the signed-on check.
        QTest::newRow("inactive")
            << "0001"
            << "ADI"
            << "p"
            << R"({"ada":true,"signos":"Y","nmuser":"A","stuser":"2","akskantor":"T"})"
            << "userid=ADI&paswrd=p&nokant=0001"
            << "User ID Sudah Tidak Aktif ..."
            << "ed_login";
        // signos Y is reported before the missing office access.
        QTest::newRow("signed on and no office access")
            << "0002"
            << "ADI"
            << "p"
            << R"({"ada":true,"signos":"Y","nmuser":"A","stuser":"1","akskantor":"T"})"
            << "userid=ADI&paswrd=p&nokant=0002"
            << "User ID Sedang Login ..."
            << "ed_login";
        // Only office access fails here, and focus goes back to the office.
        QTest::newRow("no office access")
            << "0002"
            << "ADI"
            << "p"
            << R"({"ada":true,"signos":"T","nmuser":"A","stuser":"1","akskantor":"T"})"
            << "userid=ADI&paswrd=p&nokant=0002"
            << "UserID Tidak ada akses kantor ..."
            << "lk_nokant";
    }

    // Each row leaves exactly one warning box, the form still shown, no sign-in and no user id in
    // the session.
    void signInChecks() {
        QFETCH(QString, office);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reply);
        QFETCH(QString, request);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Set before openSignIn, the scripted answer decides which check fails.
        server.reply("/login/cek_user.php", reply.toStdString());
        openSignIn();
        typeSignIn(office, user, password);
        form->sp_goClick();

        // Only the check request follows the showing. In the unknown-user row the password a&#=%+
        // b goes out as a%26%23%3D%25%2B%20b, and adi goes out as ADI.
        QCOMPARE(targetsAfterShowing(),
                 QStringList{"/login/cek_user.php" + kPrefix + "&" + request});
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, kCaption);
        QCOMPARE(boxes[0].icon, ui::Icon::Exclamation);
        QCOMPARE(boxes[0].buttons, int(ui::Ok));
        QVERIFY(form->focusWidget());
        QCOMPARE(form->focusWidget()->objectName(), focus);
        QVERIFY(form->isVisible());
        QVERIFY(!form->signedIn);
        QCOMPARE(u_latar::userid, QString());
    }

    // namadb by case: the running year gives Cabang/ plus the trimmed name; a closed year gives
    // Cabanglalu/, the chosen year, a slash, then the name; with only 2023 listed nothing is
    // preset and the year part is empty, hence the double slash.
    void signInSucceeds_data() {
        QTest::addColumn<bool>("closedYear");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("namadb");
        QTest::newRow("running year") << false << kYears << "Cabang/sukamaju.fdb";
        QTest::newRow("closed year preset") << true << kYears << "Cabanglalu/2025/sukamaju.fdb";
        QTest::newRow("closed year not listed") << true << R"([{"TAHUN":"2023"}])"
                                                << "Cabanglalu//sukamaju.fdb";
    }

    void signInSucceeds() {
        QFETCH(bool, closedYear);
        QFETCH(QString, years);
        QFETCH(QString, namadb);
        server.reply("/login/lis_tahun.php", years.toStdString());
        openSignIn();
        // Choosing the closed year before typing shows lk_tahun with its preset.
        if (closedYear) form->rb_tahun2->click();
        typeSignIn("0002", "adi", "rahasia");
        form->sp_goClick();

        QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes[0].text));
        // The service requests carry namadb with each slash encoded as %2F.
        const QString encodedDb = QString(namadb).replace("/", "%2F");
        // Five requests after the showing, in this order: user check, menu, sign-on flag Y with
        // the office, office data, then the user branch with the name. The menu request carries
        // only the user id.
        QCOMPARE(
            targetsAfterShowing(),
            QStringList({"/login/cek_user.php" + kPrefix + "&userid=ADI&paswrd=rahasia&nokant=0002",
                         "/login/lis_menu.php" + kPrefix + "&userid=ADI",
                         "/login/upd_signos.php" + kPrefix +
                             "&userid=ADI&paswrd=rahasia&signos=Y&nokant=0002",
                         "/login/datakantorcabang.php" + kPrefix + "&namadb=" + encodedDb,
                         "/login/upd_usercabang.php" + kPrefix + "&namadb=" + encodedDb +
                             "&userid=ADI&nmuser=ADI%20%20SAPUTRA"}));
        QCOMPARE(u_latar::userid, QStringLiteral("ADI"));
        QCOMPARE(u_latar::paswrd, QStringLiteral("rahasia"));
        QCOMPARE(u_latar::nokant, QStringLiteral("0002"));
        QCOMPARE(u_latar::namadb, namadb);
        QCOMPARE(u_latar::nmkant, QStringLiteral("CABANG SUKAMAJU"));
        QCOMPARE(u_latar::nmlemb, QStringLiteral("KOPERASI DELFUS"));
        QCOMPARE(core::dateOf(u_latar::tglsek), QDate(2026, 12, 11));
        // The menu answer is kept as raw text in MemMenu, and the groups and the search are filled
        // from it later.
        QCOMPARE(latar->MemMenu->toPlainText(), QString::fromUtf8(kMenu));
        // Title: the application title, then the office name in parentheses.
        QCOMPARE(latar->windowTitle(), QStringLiteral("KOPERASI DELFUS(CABANG SUKAMAJU)"));
        QCOMPARE(latar->statusText(1), QStringLiteral("User LogIn :ADI  SAPUTRA"));
        // The TGLSEK of the office data, not the clock date, shown day first.
        QCOMPARE(latar->statusText(2), QStringLiteral("Tgl SYSTEM (11/12/2026)"));
        QCOMPARE(latar->lb_nmkant->text(), QStringLiteral("CABANG SUKAMAJU"));
        QCOMPARE(latar->lb_alamt1->text(), QStringLiteral("Jl. Melati 5"));
        QCOMPARE(latar->lb_alamt2->text(), QStringLiteral("Bogor"));
        QCOMPARE(latar->lb_notelp->text(), QStringLiteral("0251-123"));
        QVERIFY(form->signedIn);
        QVERIFY(!form->isVisible());
        for (QWidget* part :
             {latar->Splitter, latar->pnlMenu, static_cast<QWidget*>(latar->Panel),
              static_cast<QWidget*>(latar->lb_nmkant), static_cast<QWidget*>(latar->lb_notelp)})
            QVERIFY2(!part->isHidden(), qPrintable(part->objectName()));
        // Nothing is listed until a group or a search is chosen.
        QCOMPARE(latar->olLaporan->count(), 0);
        // Written in this order, each at once, the rest of the file kept.
        QCOMPARE(readIni(), standardIni() + "namadb=" + namadb + "\nnokant=0002\n");

        // The sign-out at the end of the program, then the session is cleared.
        server.clearTargets();
        // Once both windows are gone, exactly one request has gone out, the sign-out with signos T
        // and an empty office, and the session is cleared.
        form.reset();
        latar.reset();
        QCOMPARE(server.targets(), QStringList{"/login/upd_signos.php" + kPrefix +
                                               "&userid=ADI&paswrd=rahasia&signos=T&nokant="});
        QCOMPARE(u_latar::userid, QString());
    }

    // A success step that fails keeps what was set before it; the flag "Y" then refuses
    // a new attempt until the reset.
    void failedSuccessStepKeepsEarlierValues() {
        // An empty office list fails the fourth success step with an error box naming the path.
        server.reply("/login/datakantorcabang.php", "[]");
        openSignIn();
        typeSignIn("0001", "ADI", "p");
        form->sp_goClick();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(boxes[0].caption, QStringLiteral("KOPERASI DELFUS"));
        QVERIFY2(boxes[0].text.contains("/login/datakantorcabang.php"), qPrintable(boxes[0].text));
        QVERIFY(form->isVisible());
        QVERIFY(!form->signedIn);
        QCOMPARE(u_latar::userid, QStringLiteral("ADI"));
        // The session values from steps before the failure stay: the user id and the namadb of
        // office 0001.
        QCOMPARE(u_latar::namadb, QStringLiteral("Cabang/pusat.fdb"));
        QCOMPARE(latar->MemMenu->toPlainText(), QString::fromUtf8(kMenu));
        QCOMPARE(targetsAfterShowing().size(), 4); // no user branch after the failure
        // The configuration file is written only after the whole success path.
        QVERIFY(!readIni().contains("namadb="));
        QVERIFY(latar->Panel->isHidden());

        // The service now reports the user as signed on, so the second Go stops at that check with
        // a warning.
        server.reply("/login/cek_user.php",
                     R"({"ada":true,"signos":"Y","nmuser":"A","stuser":"1","akskantor":"Y"})");
        form->sp_goClick();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("User ID Sedang Login ..."));
    }

    // Clicking Label3 asks to reset a login. The office and access checks do not apply to it,
    // since the first row resets with no office and no access. Only the confirmation offers Yes
    // and No, and the sign-out follows only on Yes.
    void resetSignIn_data() {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("resets");
        const QString signedOn =
            R"({"ada":true,"signos":"Y","nmuser":"A","stuser":"1","akskantor":"T"})";
        QTest::newRow("no office, signed on, no access")
            << ""
            << "p" << signedOn << int(ui::Yes) << "Lanjutkan proses Reset User Login? ..." << true;
        // Asked but answered No: only the check request goes out.
        QTest::newRow("answered No")
            << "0001"
            << "p" << signedOn << int(ui::No) << "Lanjutkan proses Reset User Login? ..." << false;
        // The password check still applies, and the check request still goes out with the empty
        // password.
        QTest::newRow("no password")
            << "0001"
            << "" << signedOn << int(ui::Yes) << "Password Tidak Boleh Kosong..." << false;
        QTest::newRow("unknown user")
            << "0001"
            << "p"
            << R"({"ada":false,"signos":"Y","nmuser":"","stuser":"1","akskantor":"Y"})"
            << int(ui::Yes) << "UserID atau Password Belum Terdaftar ..." << false;
    }

    void resetSignIn() {
        QFETCH(QString, office);
        QFETCH(QString, password);
        QFETCH(QString, reply);
        QFETCH(int, pressed);
        QFETCH(QString, message);
        QFETCH(bool, resets);
        server.reply("/login/cek_user.php", reply.toStdString());
        openSignIn();
        typeSignIn(office, "ADI", password);
        answer = pressed;
        // The reset is started by a mouse click on the label, not by a button.
        QTest::mouseClick(form->Label3, Qt::LeftButton);

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, kCaption);
        QCOMPARE(boxes[0].icon, ui::Icon::Exclamation);
        // Only the confirmation offers Yes and No; every other message here has Ok alone.
        const bool asked = message.startsWith("Lanjutkan");
        QCOMPARE(boxes[0].buttons, asked ? int(ui::Yes | ui::No) : int(ui::Ok));
        QStringList expected{"/login/cek_user.php" + kPrefix + "&userid=ADI&paswrd=" + password +
                             "&nokant=" + office};
        // The sign-out of a reset carries signos T and an empty office, as at the end of the
        // program; p is the only password among the rows that reset.
        if (resets)
            expected << "/login/upd_signos.php" + kPrefix + "&userid=ADI&paswrd=p&signos=T&nokant=";
        QCOMPARE(targetsAfterShowing(), expected);
        QVERIFY(form->isVisible());
        QVERIFY(!form->signedIn);
    }

    // Enter moves on in tab order; in the password box it also presses "Go".
    void enterMovesAndSignsIn() {
        openSignIn();
        // Key clicks reach widgets only in an active window, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        typeSignIn("0002", "ADI", "");
        form->ed_login->setFocus();
        QTest::keyClick(form->ed_login, Qt::Key_Return);
        // QTRY_COMPARE polls, since the focus change need not happen inside keyClick.
        QTRY_COMPARE(form->focusWidget(), static_cast<QWidget*>(form->ed_passwrd));
        // Enter in the user id box sends nothing beyond the two requests of the showing.
        QVERIFY(server.targets().size() == 2);
        form->ed_passwrd->setText("rahasia");
        // Enter in the password box presses Go, and the scripted replies make it succeed.
        QTest::keyClick(form->ed_passwrd, Qt::Key_Return);
        QVERIFY(form->signedIn);
        QVERIFY(!form->isVisible());
    }

    // The program's start: the first activation shows the sign-in form modally over the
    // main window; it refuses to close; Cancel ends the program and the sign-out follows
    // only when a user id was stored.
    void cancelEndsTheProgram_data() {
        QTest::addColumn<bool>("failedAttempt");
        QTest::newRow("no attempt") << false;
        QTest::newRow("after a failed success step") << true;
    }

    // upd_usercabang.php answers 500, so an attempt fails at its last step after the user id is
    // stored; the failed-attempt row needs that stored id in order to expect a sign-out.
    void cancelEndsTheProgram() {
        QFETCH(bool, failedAttempt);
        server.reply("/login/upd_usercabang.php", "", 500);
        latar = std::make_unique<Tfrm_latar>();
        // A new main window expects the sign-in at its first activation.
        QVERIFY(u_latar::loginPending);
        bool panelHiddenDuringSignIn = false, refusedToClose = false, found = false;
        // Both timers are queued in order. The first calls FormActivate, which shows the modal
        // form in its own event loop; the second then runs inside that loop while the form is the
        // active modal widget. Without a form it exits with 1, which fails the comparison below.
        QTimer::singleShot(0, latar.get(), [&] { latar->FormActivate(); });
        QTimer::singleShot(0, latar.get(), [&] {
            auto* login = qobject_cast<Tfrm_login*>(QApplication::activeModalWidget());
            if (!login) {
                QCoreApplication::exit(1);
                return;
            }
            found = login->objectName() == "frm_login";
            panelHiddenDuringSignIn = latar->Panel->isHidden() && latar->pnlMenu->isHidden();
            // Closing, rejecting and Escape are each tried; the form must still be visible after
            // all three.
            login->close();
            login->reject();
            QTest::keyClick(login, Qt::Key_Escape);
            refusedToClose = login->isVisible();
            if (failedAttempt) {
                login->lk_nokant->setKeyValue("0001");
                login->ed_login->setText("ADI");
                login->ed_passwrd->setText("p");
                login->sp_goClick();
            }
            // Cancel ends the application's event loop with 0, which the comparison below
            // requires.
            login->sp_cancelClick();
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(found);
        QVERIFY(panelHiddenDuringSignIn);
        QVERIFY(refusedToClose);
        // The pending sign-in flag is cleared once the form has ended.
        QVERIFY(!u_latar::loginPending);
        QCOMPARE(boxes.size(), failedAttempt ? 1 : 0);

        // latar's destruction sends the sign-out only when the failed attempt left a user id.
        server.clearTargets();
        latar.reset();
        const QStringList signOut{"/login/upd_signos.php" + kPrefix +
                                  "&userid=ADI&paswrd=p&signos=T&nokant="};
        QCOMPARE(server.targets(), failedAttempt ? signOut : QStringList());
    }

    // A successful sign-in through the start-up: the form closes, the tool bar returns.
    // The pictures of the sign-in form are read at once; those of the hidden tool bar and
    // menu panel once the form has closed.
    void startUpSignsIn() {
        // Seven pictures, each 24 by 16, written to the Image folder of the program folder.
        for (const char* name : {"login.jpg", "go.png", "cancel.png", "banner.jpg", "cari.png",
                                 "group1.png", "keluar.png"}) {
            QImage picture(24, 16, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            QVERIFY(picture.save(core::programPath(QStringLiteral("Image/") + name)));
        }
        // toolBarPicturesBefore starts true, so the check below fails if the handler never reaches
        // the form.
        bool formPictures = false, toolBarPicturesBefore = true;
        latar = std::make_unique<Tfrm_latar>();
        latar->setGeometry(100, 50, 1000, 700);
        latar->show();
        QPoint formCentre, windowCentre;
        bool frameless = false;
        // Same two-timer pattern as cancelEndsTheProgram: the second timer runs inside the form's
        // modal loop.
        QTimer::singleShot(0, latar.get(), [&] { latar->FormActivate(); });
        QTimer::singleShot(0, latar.get(), [&] {
            if (auto* login = qobject_cast<Tfrm_login*>(QApplication::activeModalWidget())) {
                formCentre = login->frameGeometry().center();
                windowCentre = latar->frameGeometry().center();
                frameless = login->windowFlags() & Qt::FramelessWindowHint;
                formPictures = !login->Image1->pixmap().isNull();
                toolBarPicturesBefore =
                    !latar->RxSpeedButton1->icon().isNull() || !latar->Image1->pixmap().isNull();
                login->lk_nokant->setKeyValue("0001");
                login->ed_login->setText("ADI");
                login->ed_passwrd->setText("p");
                login->sp_goClick();
            }
            // The exit is queued rather than called here, so it runs from the main loop after this
            // handler has returned.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(boxes.isEmpty());
        // Borderless and centred on the main window.
        QVERIFY(frameless);
        // The frame centres are equal, so the form sits centred on the 1000 by 700 window placed
        // at 100, 50.
        QCOMPARE(formCentre, windowCentre);
        QCOMPARE(u_latar::userid, QStringLiteral("ADI"));
        QVERIFY(!latar->Panel->isHidden());
        QVERIFY(!latar->pnlMenu->isHidden());
        QVERIFY(!QApplication::activeModalWidget());
        // No Tfrm_login is left as a child of the main window after sign-in.
        QVERIFY(latar->findChildren<Tfrm_login*>().isEmpty());
        QVERIFY(formPictures);
        // Neither the tool bar picture nor Image1 was loaded while the form was up.
        QVERIFY(!toolBarPicturesBefore);
        QVERIFY(!latar->RxSpeedButton1->icon().isNull());
        QVERIFY(latar->RxSpeedButton2->icon().isNull()); // its picture is missing
        QVERIFY(!latar->RxSpeedButton6->icon().isNull());
        QVERIFY(!latar->Image1->pixmap().isNull());
        QVERIFY(!latar->Image2->pixmap().isNull());
    }

    // Tool button tags are group numbers, as toolBarButtons shows: RxSpeedButton2 is group 3,
    // RxSpeedButton1 group 1, RxSpeedButton5 group 8, and RxSpeedButton8 group 2, which has no
    // entries. An empty button runs the search instead, which ignores case only for a to z, so é
    // does not find É.
    void menu_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("group 3 as text and as number")
            << "RxSpeedButton2"
            << "" << QStringList{"Entri Setoran", "Otorisasi Setoran"};
        QTest::newRow("group 1") << "RxSpeedButton1"
                                 << "" << QStringList{"Data Anggota"};
        QTest::newRow("group 8 holds a caption used twice") << "RxSpeedButton5"
                                                            << "" << QStringList{"Entri Setoran"};
        QTest::newRow("group without entries") << "RxSpeedButton8"
                                               << "" << QStringList{};
        // Search results keep the menu order and its duplicates.
        QTest::newRow("lower-case search")
            << ""
            << "setoran" << QStringList{"Entri Setoran", "Otorisasi Setoran", "Entri Setoran"};
        QTest::newRow("search finds upper-case captions")
            << ""
            << "sisa" << QStringList{"LAPORAN SISA PEMBIAYAAN"};
        QTest::newRow("letters outside a to z as they are") << ""
                                                            << "é" << QStringList{};
        QTest::newRow("same letter as written") << ""
                                                << "É" << QStringList{"Laporan CAFÉ"};
    }

    // Each row starts from a new window holding kMenu as raw text, then clicks the button or types
    // the search.
    void menu() {
        QFETCH(QString, button);
        QFETCH(QString, search);
        QFETCH(QStringList, items);
        latar = std::make_unique<Tfrm_latar>();
        latar->MemMenu->setPlainText(QString::fromUtf8(kMenu));
        if (!button.isEmpty())
            latar->findChild<QToolButton*>(button)->click();
        else
            latar->edCariMenu->setText(search);
        QCOMPARE(menuItems(), items);
        QVERIFY(boxes.isEmpty());
    }

    // A group click lists its group whatever the search says and leaves the search text alone;
    // clearing the search then empties the list rather than showing every entry.
    void menuGroupAndSearchTogether() {
        latar = std::make_unique<Tfrm_latar>();
        latar->MemMenu->setPlainText(QString::fromUtf8(kMenu));
        latar->edCariMenu->setText("otorisasi");
        QCOMPARE(menuItems(), QStringList{"Otorisasi Setoran"});
        latar->RxSpeedButton4->click(); // group 5, whatever the search text
        QCOMPARE(menuItems(), QStringList({"LAPORAN SISA PEMBIAYAAN", "Laporan CAFÉ"}));
        QCOMPARE(latar->edCariMenu->text(), QStringLiteral("otorisasi"));
        latar->edCariMenu->clear();
        QCOMPARE(menuItems(), QStringList());

        // Menu text that is not JSON gives an error box at the next click and an empty list.
        latar->MemMenu->setPlainText("<html>error</html>");
        latar->RxSpeedButton1->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(menuItems(), QStringList());
    }

    // Left to right, the buttons carry tags 1 to 8 and upper-case accessible names, and
    // RxSpeedButton6 sits right of the last of them.
    void toolBarButtons() {
        latar = std::make_unique<Tfrm_latar>();
        const QStringList names{"RxSpeedButton1", "RxSpeedButton8", "RxSpeedButton2",
                                "RxSpeedButton7", "RxSpeedButton4", "RxSpeedButton3",
                                "RxSpeedButton9", "RxSpeedButton5"};
        const QStringList captions{"MASTER",  "ANGGOTA", "REGISTRASI TRANSAKSI",
                                   "POSTING", "LAPORAN", "LAPORAN PEMBIAYAAN",
                                   "LEDGER",  "PERKAKAS"};
        // Each button must lie strictly right of the one before it.
        for (int i = 0; i < 8; ++i) {
            auto* button = latar->Panel->findChild<QToolButton*>(names[i]);
            QVERIFY2(button, qPrintable(names[i]));
            QCOMPARE(button->property("tag").toInt(), i + 1);
            QCOMPARE(button->accessibleName(), captions[i]);
            QVERIFY(i == 0 ||
                    button->x() > latar->Panel->findChild<QToolButton*>(names[i - 1])->x());
        }
        QVERIFY(latar->RxSpeedButton6->x() > latar->RxSpeedButton5->x());
    }

    // Status panel 0 shows weekday, date and time from the fixed clock.
    void clockShowsTheComputersTime() {
        latar = std::make_unique<Tfrm_latar>();
        latar->Timer1Timer();
        QCOMPARE(latar->statusText(0), QStringLiteral("Sys : Sat 12 Dec 2026 (13:05:09)"));
        // The next tick comes just after the shown second has passed.
        QVERIFY(latar->Timer1->isActive());
        // At 13:05:09.000 the next tick is 1002 ms away; at 995 ms into the same second it is 10
        // ms away.
        QCOMPARE(latar->Timer1->interval(), 1002);
        shell::setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(13, 5, 9, 995)); });
        latar->Timer1Timer();
        QCOMPARE(latar->Timer1->interval(), 10);
        // The clock hook is global, so its fixed value is put back for later tests.
        shell::setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(13, 5, 9)); });
    }

    // The clock shows whole in its panel of 200 pixels, whatever the date.
    void clockShowsWhole() {
        latar = std::make_unique<Tfrm_latar>();
        // Cleared so that showing the window does not start the sign-in.
        u_latar::loginPending = false;
        latar->resize(1000, 700);
        latar->show();
        auto* clock = latar->StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        // Each date, at 23:59:59, must fit without cut-off in panel 0, which keeps its 200 pixels.
        for (const QDate& day : {QDate(2026, 12, 12), QDate(2025, 12, 31), QDate(2024, 2, 28)}) {
            shell::setClock([day] { return QDateTime(day, QTime(23, 59, 59)); });
            latar->Timer1Timer();
            QVERIFY(latar->statusText(0).endsWith(QStringLiteral("(23:59:59)")));
            // An empty result here means the text fits.
            const QString fault = wholetext::checkWhole(clock);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QCOMPARE(clock->width(), 200);
        }
        shell::setClock([] { return QDateTime(QDate(2026, 12, 12), QTime(13, 5, 9)); });
    }

    // The docked parts and the office header: the header starts 20 pixels right of the
    // splitter, follows the right edge when the window is resized (never under the menu
    // panel) and the splitter again when it is moved.
    void mainWindowLayout() {
        latar = std::make_unique<Tfrm_latar>();
        u_latar::loginPending = false; // no sign-in when the window is shown here
        latar->resize(1000, 700);
        latar->show();
        // Shows the parts that sign-in would reveal, without signing in.
        latar->showSignedInParts();
        // The tool bar is 65 high across the full width; the menu panel, 227 wide, starts under
        // it.
        QCOMPARE(latar->Panel->geometry(), QRect(0, 0, 1000, 65));
        QCOMPARE(latar->Panel->palette().color(QPalette::Window), QColor(0, 162, 233));
        QCOMPARE(latar->pnlMenu->geometry().topLeft(), QPoint(0, 65));
        QCOMPARE(latar->pnlMenu->width(), 227);
        QCOMPARE(latar->Panel2->height(), 30);
        QCOMPARE(latar->olLaporan->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(latar->olLaporan->font().pointSize(), 8);
        QCOMPARE(latar->olLaporan->palette().color(QPalette::Base), QColor(240, 251, 255));
        latar->MemMenu->setPlainText(QString::fromUtf8(kMenu));
        latar->RxSpeedButton2->click();
        // The second menu entry starts at y 20.
        QCOMPARE(latar->olLaporan->visualItemRect(latar->olLaporan->item(1)).top(), 20);
        const int widths[] = {200, 200, 200};
        auto statusPanel = [&](int i) {
            return latar->StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        };
        // Panels 0 to 2 keep 200 pixels each.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(statusPanel(i)->width(), widths[i]);
        // The last panel takes the rest of the bar, so a running module's name is readable.
        QVERIFY(statusPanel(3)->width() > 200);

        const QList<QLabel*> header{latar->lb_nmkant, latar->lb_alamt1, latar->lb_alamt2,
                                    latar->lb_notelp};
        // Header label tops; the left edge is the splitter's x plus 20, which is 247 at this size.
        const int tops[] = {73, 89, 107, 126};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(header[i]->geometry().topLeft(), QPoint(latar->Splitter->x() + 20, tops[i]));
        QCOMPARE(latar->lb_nmkant->width(), 368);
        // At 1200 wide the header follows the right edge: x 447, that is 227 + 20 + 200.
        latar->resize(1200, 700);
        for (QLabel* label : header)
            QCOMPARE(label->x(), 227 + 20 + 200);
        latar->resize(900, 700); // back to the right of the splitter, not under the menu
        for (QLabel* label : header)
            QCOMPARE(label->x(), 227 + 20);
        // Moving the splitter to 300 takes the header to 320, the splitter plus 20.
        latar->setMenuWidth(300);
        latar->SplitterMoved();
        QCOMPARE(latar->Splitter->x(), 300);
        for (QLabel* label : header)
            QCOMPARE(label->x(), 320);

        // A long address line wraps and the label grows to show all of it.
        server.reply("/login/datakantorcabang.php",
                     R"([{"NMKANT":"K","ALAMT1":"Jl. Raya Pasar Cibinong Nomor 123 Kelurahan )"
                     R"(Pakansari Kecamatan Cibinong Kabupaten Bogor Jawa Barat","ALAMT2":"",)"
                     R"("NMLEMB":"L","NOTELP":"","TGLSEK":"2026-12-11"}])");
        // loadOfficeInfo fetches the office data for the given namadb and fills the header from
        // it.
        latar->loadOfficeInfo("Cabang/x.fdb");
        // At least two lines high, with the width unchanged at 368.
        QVERIFY(latar->lb_alamt1->height() >= 2 * latar->lb_alamt1->fontMetrics().height());
        QCOMPARE(latar->lb_alamt1->width(), 368);
    }

    // Every input control of the sign-in form is named for assistive tools by its label,
    // and the tab order runs through the year panel, the office, the user id and the
    // password.
    void signInControlsAndTabOrder() {
        openSignIn();
        const QList<QPair<QWidget*, QString>> named{
            {form->rb_tahun1, "Berjalan"}, {form->rb_tahun2, "Lalu"},
            {form->lk_tahun, "Tahun"},     {form->lk_nokant, "Kantor"},
            {form->ed_login, "Login"},     {form->ed_passwrd, "Password"}};
        QList<QWidget*> chain;
        // Collects the chain after rb_tahun1 until it comes back round, so index 0 is the widget
        // that follows it.
        for (QWidget* w = form->rb_tahun1->nextInFocusChain(); w != form->rb_tahun1;
             w = w->nextInFocusChain())
            chain << w;
        int previous = -2; // the chain is walked from rb_tahun1, which counts as -1
        for (const auto& [control, name] : named) {
            // A radio button is named by its own text; the others carry their label's.
            QString given = control->accessibleName();
            // Without a name of its own, the accessibility interface is asked, which gives the
            // label's text.
            if (given.isEmpty())
                given = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            QCOMPARE(given, name);
            const int at = control == form->rb_tahun1 ? -1 : int(chain.indexOf(control));
            // Each control must come later in the chain than the one named before it.
            QVERIFY2(at > previous, qPrintable(control->objectName()));
            previous = at;
        }
    }

    // The date refresh reads namadb from the file, not from the session, and touches
    // only the system date.
    void refreshSystemDate() {
        // The file names one database and the session another, so the request shows which of the
        // two is read.
        writeIni(standardIni() + "namadb=Cabang/file.fdb\n");
        latar = std::make_unique<Tfrm_latar>();
        u_latar::namadb = "Cabang/session.fdb";
        // A title set beforehand shows that the refresh leaves it alone.
        latar->setWindowTitle("X(Y)");
        latar->refreshSystemDate();
        QCOMPARE(server.targets(),
                 QStringList{"/login/set_tanggal.php" + kPrefix + "&namadb=Cabang%2Ffile.fdb"});
        // The set_tanggal answer of 2026-12-14 becomes the system date in panel 2 and in tglsek.
        QCOMPARE(latar->statusText(2), QStringLiteral("Tgl SYSTEM (14/12/2026)"));
        QCOMPARE(core::dateOf(u_latar::tglsek), QDate(2026, 12, 14));
        QCOMPARE(latar->windowTitle(), QStringLiteral("X(Y)"));
    }

    // Every failure is reported in the standard error box and the form stays usable.
    void failures_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // Port 1 on loopback refuses the connection; the box names the first path asked for.
        QTest::newRow("service down") << "[serverjson]\nhosts=http://127.0.0.1:1\n"
                                      << ""
                                      << "" << 200 << "/login/lis_kantor.php";
        // A dash means the configuration file is deleted; the box names wivsar.ini.
        QTest::newRow("no configuration file") << "-"
                                               << ""
                                               << "" << 200 << "wivsar.ini";
        // A file without serverjson is reported by that section name.
        QTest::newRow("no serverjson section") << "[wivsar]\nhosts=x\n"
                                               << ""
                                               << "" << 200 << "serverjson";
        // An empty ini column keeps the standard file; only the listed path gets the bad reply.
        QTest::newRow("error status") << ""
                                      << "/login/lis_kantor.php"
                                      << "oops" << 500 << "500";
        QTest::newRow("garbage offices") << ""
                                         << "/login/lis_kantor.php"
                                         << "<html>" << 200 << "/login/lis_kantor.php";
        // An office lacking NMKANT is reported by the name of the missing member.
        QTest::newRow("office without a member") << ""
                                                 << "/login/lis_kantor.php"
                                                 << R"([{"NOKANT":"1"}])" << 200 << "NMKANT";
        QTest::newRow("garbage years") << ""
                                       << "/login/lis_tahun.php"
                                       << "<html>" << 200 << "/login/lis_tahun.php";
    }

    // Each row gives one error box at the showing under the application title, with the form still
    // shown and no office preset; the lists then reload on Go.
    void failures() {
        QFETCH(QString, ini);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, said);
        if (ini == "-")
            QFile::remove(core::iniPath());
        else if (!ini.isEmpty())
            writeIni(ini);
        if (!path.isEmpty()) server.reply(path.toStdString(), body.toStdString(), status);
        openSignIn();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(boxes[0].caption, QStringLiteral("KOPERASI DELFUS"));
        QVERIFY2(boxes[0].text.contains(said), qPrintable(boxes[0].text));
        QVERIFY(form->isVisible());
        QCOMPARE(form->lk_nokant->keyValue(), QString());

        // Once the service answers again, the lists load with the next attempt and a
        // sign-in works.
        writeIni(standardIni());
        server.reply("/login/lis_kantor.php", kOffices);
        server.reply("/login/lis_tahun.php", kYears);
        // The form refuses to close while nobody has signed in.
        form->close();
        QVERIFY(form->isVisible());
        typeSignIn("", "ADI", "p");
        // With no office chosen, Go reloads the lists, then the office check warns.
        form->sp_goClick();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("Tentukan Kantor Layanan..."));
        QCOMPARE(form->RxMemKantor->rowCount(), 2);
        // The year preset arrives with the reloaded list.
        QCOMPARE(form->lk_tahun->keyValue(), QStringLiteral("2025"));
        form->lk_nokant->setKeyValue("0001");
        // With an office chosen, Go signs in without a further box.
        form->sp_goClick();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(form->signedIn);
    }

    // Go reloads lists that failed at the showing and presets the stored office, which
    // was not on screen when Go was pressed: the form shows it and waits for Go again.
    void reloadedOfficeIsShownBeforeSignIn() {
        writeIni(standardIni() + "nokant=0002\n");
        // The offices fail at the showing, so the stored nokant cannot be preset then.
        server.reply("/login/lis_kantor.php", "", 500);
        openSignIn();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(form->lk_nokant->keyValue(), QString());

        server.reply("/login/lis_kantor.php", kOffices);
        server.clearTargets();
        typeSignIn("", "ADI", "p");
        form->sp_goClick();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("Tentukan Kantor Layanan..."));
        QCOMPARE(boxes[1].caption, kCaption);
        QVERIFY(form->focusWidget());
        QCOMPARE(form->focusWidget()->objectName(), QStringLiteral("lk_nokant"));
        QCOMPARE(form->lk_nokant->keyValue(), QStringLiteral("0002"));
        // The check request goes out with the office still empty; only afterwards is 0002 preset
        // and the warning shown.
        QCOMPARE(server.targets(),
                 QStringList({"/login/lis_kantor.php" + kPrefix, "/login/lis_tahun.php" + kPrefix,
                              "/login/cek_user.php" + kPrefix + "&userid=ADI&paswrd=p&nokant="}));
        QVERIFY(!form->signedIn);
        QCOMPARE(u_latar::userid, QString());

        // The office is on screen now: Go signs in to it.
        form->sp_goClick();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(form->signedIn);
        QCOMPARE(u_latar::nokant, QStringLiteral("0002"));
    }

    // Bad user-check answers: the box names the path for text that is not JSON, and names the
    // member when one is missing or of the wrong type.
    void checkUserAnswerFailures_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("said");
        QTest::newRow("not JSON") << "Fatal error"
                                  << "/login/cek_user.php";
        QTest::newRow("member missing") << R"({"ada":true,"signos":"T"})"
                                        << "nmuser";
        QTest::newRow("ada not a Boolean")
            << R"({"ada":"Y","signos":"T","nmuser":"","stuser":"1","akskantor":"Y"})"
            << "ada";
    }

    void checkUserAnswerFailures() {
        QFETCH(QString, body);
        QFETCH(QString, said);
        server.reply("/login/cek_user.php", body.toStdString());
        openSignIn();
        typeSignIn("", "", ""); // no check may run, not even the office check
        form->sp_goClick();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY2(boxes[0].text.contains(said), qPrintable(boxes[0].text));
        QVERIFY(form->isVisible());
        // No busy cursor is left behind after the error.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A missing background is reported; the window still signs in, without a background.
    void missingBackground() {
        QFile::remove(core::programPath("Image/latar.bmp"));
        latar = std::make_unique<Tfrm_latar>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY2(boxes[0].text.contains("latar.bmp"), qPrintable(boxes[0].text));
        // bgPicture stays null, and the sign-in is still pending.
        QVERIFY(latar->bgPicture.isNull());
        QVERIFY(u_latar::loginPending);
    }

    // SIGTERM and SIGINT end the program at the sign-in form and once signed in, also with
    // the service gone: the sign-out goes out when the service answers, and no message box
    // waits for anyone on the way out.
    void quitSignalEndsTheProgram_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("serviceGone");
        QTest::newRow("SIGTERM at the sign-in form") << SIGTERM << false << false;
        QTest::newRow("SIGINT at the sign-in form, service gone") << SIGINT << false << true;
        QTest::newRow("SIGTERM signed in") << SIGTERM << true << false;
        QTest::newRow("SIGTERM signed in, service gone") << SIGTERM << true << true;
        QTest::newRow("SIGINT signed in, service gone") << SIGINT << true << true;
    }

    void quitSignalEndsTheProgram() {
        QFETCH(int, signal);
        QFETCH(bool, signIn);
        QFETCH(bool, serviceGone);
        // Handlers for SIGTERM and SIGINT are installed before the window is made.
        installQuitSignals();
        latar = std::make_unique<Tfrm_latar>();
        qsizetype boxesBefore = -1;
        bool formWasUp = false;
        QTimer::singleShot(0, latar.get(), [&] { latar->FormActivate(); });
        // Same two-timer pattern as cancelEndsTheProgram: the second timer runs inside the form's
        // modal loop.
        QTimer::singleShot(0, latar.get(), [&] {
            auto* login = qobject_cast<Tfrm_login*>(QApplication::activeModalWidget());
            formWasUp = login != nullptr;
            if (login && signIn) {
                login->lk_nokant->setKeyValue("0001");
                login->ed_login->setText("ADI");
                login->ed_passwrd->setText("p");
                login->sp_goClick();
            }
            // After the sign-in the file points at a refused port, so the sign-out cannot arrive.
            if (serviceGone) writeIni("[serverjson]\nhosts=http://127.0.0.1:1\n");
            // Boxes are counted just before the signal; none may be added on the way out, not even
            // for the failed sign-out.
            boxesBefore = boxes.size();
            std::raise(signal);
        });
        // Only a program that ignored the signal gets here.
        QTimer::singleShot(10000, latar.get(), [] { QCoreApplication::exit(2); });
        // The signal makes the event loop return 0.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(formWasUp);
        QCOMPARE(u_latar::userid.isEmpty(), !signIn);

        server.clearTargets();
        form.reset();
        latar.reset();
        QCOMPARE(boxes.size(), boxesBefore);
        const QStringList signOut{"/login/upd_signos.php" + kPrefix +
                                  "&userid=ADI&paswrd=p&signos=T&nokant="};
        // The sign-out is sent only when signed in and while the service still answers.
        QCOMPARE(server.targets(), signIn && !serviceGone ? signOut : QStringList());
        QCOMPARE(u_latar::userid, QString());
        // endsUnattended is false again once the windows are gone.
        QVERIFY(!u_latar::endsUnattended);
    }

    // A sign-out answered with 500 gives one error box when latar is destroyed, and the session is
    // cleared all the same.
    void signOutFailureStillEnds() {
        latar = std::make_unique<Tfrm_latar>();
        u_latar::userid = "ADI";
        server.reply("/login/upd_signos.php", "", 500);
        latar.reset();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QCOMPARE(u_latar::userid, QString());
    }
};

// Creates the application object and runs the test slots; the moc file below supplies the Q_OBJECT
// code of ShellTest.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
