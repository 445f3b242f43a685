// End to end: a group meeting saved through the real web service with the entry
// module's requests, then authorised in the authorisation module loaded by the shell's
// launcher; its postings reach the savings history, the balances and the ledger.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "../launcher/launcher_harness.h"
#include "core/formats.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/tick_grid.h"
#include "core/web_client.h"
#include "demo_branch.h"

namespace {

const char* kToken = "TOKEN-APV-E2E";
const char* kEmail = "otorisasi@koperasi.test";
const QString kBranch = "Cabang/cibinong.fdb";

core::Answer request(const QString& path, const core::QueryPairs& pairs = {}) {
    return core::fetchJson(path, pairs, true);
}

// The date form the entry module sends: month, day, year.
QString sentDate(core::DateTimeValue day) {
    return core::formatDateTime("mm/dd/yyyy", day);
}

// Saves one meeting as the entry window does: a new number, the header, the lines
// cleared, then one request per member line. Returns the number.
QString saveMeeting(const QString& inputter, core::DateTimeValue day) {
    const core::Answer villages = request("/inp_trans/set_desa.php");
    const QString iddesa = villages.child(0).field("IDDESA").text();
    const core::Answer groups = request("/inp_trans/set_rumpun.php", {{"iddesa", iddesa}});
    const QString idmajelis = groups.child(0).field("IDMAJELIS").text();
    const QString kdtelr = request("/inp_trans/set_kas.php").child(0).field("KDTELR").text();
    const core::Answer rows = request(
        "/inp_trans/set_inptran.php",
        {{"iddesa", iddesa}, {"idmajelis", idmajelis}, {"notran", ""}, {"tgltra", sentDate(day)}});
    const QString notran = request("/notran.php").field("ONOTRAN").text();
    request("/inp_trans/post_mast.php", {{"notran", notran},
                                         {"norefs", "E2E-1"},
                                         {"tglbyr", sentDate(day)},
                                         {"iddesa", iddesa},
                                         {"idmajelis", idmajelis},
                                         {"kdtelr", kdtelr},
                                         {"idinpt", inputter}});
    request("/inp_trans/del_detl.php", {{"notran", notran}});
    // The first member deposits 15,000 voluntary savings, the second 2,000 at 4 %.
    const QString deposits[2][2] = {{"15000", "0"}, {"0", "2000"}};
    for (int i = 0; i < 2; ++i) {
        const core::Answer row = rows.child(i);
        request("/inp_trans/post_detl.php", {{"notran", notran},
                                             {"nourut", row.field("NOURUT").text()},
                                             {"idanggota", row.field("IDANGGOTA").text()},
                                             {"crelwk", "0"},
                                             {"nompyd", row.field("NOMPYD").text()},
                                             {"fldrop", "T"},
                                             {"creskr", deposits[i][0]},
                                             {"cre4pr", deposits[i][1]},
                                             {"crekbj", "0"},
                                             {"credpp", "0"},
                                             {"conbyr", "0"},
                                             {"crebuk", "0"},
                                             {"crebrc", "0"},
                                             {"deblwk", "0"},
                                             {"debskr", "0"},
                                             {"deb4pr", "0"},
                                             {"debmgo", "0"},
                                             {"debbrc", "0"},
                                             {"debmqs", "0"},
                                             {"absens", "H"},
                                             {"ketera", ""}});
    }
    return notran;
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { core::setRegionalOverride(core::testRegional()); }
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }
    void savedMeetingIsAuthorisedAndPosted();
};

void EndToEndTest::savedMeetingIsAuthorisedAndPosted() {
    QTemporaryDir data;
    core::db::useEmbeddedEngine();
    demodata::Options options;
    options.size = demodata::Size::Tiny;
    options.outDir = data.path();
    const auto office = demodata::generate(options).front();

    QProcess service;
    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                  {"--data", data.path(), "--port", "0", "--access",
                   QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey",
                   "--create-central", "--log", data.filePath("service.log")});
    QVERIFY(service.waitForStarted(10000));
    QVERIFY2(service.waitForReadyRead(60000), service.readAllStandardError().constData());
    const auto port = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)")
                          .match(QString::fromUtf8(service.readLine()));
    QVERIFY(port.hasMatch());

    harness::ProgramFolder folder;
    folder.writeIni(data.path() + "/", "SYSDBA", "masterkey");
    core::IniFile ini;
    ini.writeString("serverjson", "hosts", "http://127.0.0.1:" + port.captured(1));
    ini.writeString("serverjson", "notoken", kToken);
    ini.writeString("serverjson", "email", kEmail);
    ini.writeString("serverjson", "namadb", kBranch);

    core::db::Database db(office.runningPath, apvtest::sysdba());
    const auto before = [&] {
        core::db::Transaction tr(db);
        auto rows = tr.select("select tglsek from pas_hprs");
        tr.commit();
        return rows;
    }();
    const core::DateTimeValue today = before[0][0].toDateTime();
    // The inputter signs in as the shell does, then saves as the entry module does.
    const core::QueryPairs login{{"userid", "ADMIN"}, {"paswrd", "demo"}, {"nokant", "0101"}};
    QVERIFY(core::fetchJson("/login/cek_user.php", login, false).field("ada").boolean());
    core::fetchText("/login/upd_signos.php",
                    {{"userid", "ADMIN"}, {"paswrd", "demo"}, {"signos", "Y"}, {"nokant", "0101"}},
                    false);
    const QString notran = saveMeeting("ADMIN", today);
    QCOMPARE(notran.size(), 15);
    QCOMPARE(request("/inp_trans/set_mast.php", {{"idinpt", "ADMIN"}, {"iddesa", "%"}}).count(), 1);

    std::vector<ui::MessageRequest> boxes;
    ui::setResponder([&](const ui::MessageRequest& box) {
        boxes.push_back(box);
        return box.buttons & ui::Yes ? int(ui::Yes) : int(ui::Ok);
    });
    QStringList listed;
    QString debetTotal;
    harness::Host host;
    host.session = {"TOLVEK", "0101", kBranch, today};
    harness::closeModuleWindow([&](QWidget* window) {
        QCOMPARE(window->windowTitle(), "Otorisasi Setoran");
        auto* inputter = window->findChild<ui::LookupCombo*>("lk_gl_teller");
        auto* grid = window->findChild<ui::TickGrid*>("SMDBGridMultiSelect");
        QVERIFY(inputter && grid);
        inputter->setKeyValue("ADMIN");
        ui::MemTable* list = grid->table();
        for (int row = 0; row < list->rowCount(); ++row)
            listed << list->textAt(row, list->fieldIndex("NOTRAN"));
        list->setCurrentRow(0);
        grid->setCurrentRowTicked(true);
        debetTotal = window->findChild<QLabel*>("pnl_debet")->text();
        window->findChild<QPushButton*>("btnSave")->click();
    });
    shell::runModule(host, "apv_setoran", "Otorisasi Setoran");
    ui::setResponder({});

    QCOMPARE(listed, QStringList({notran}));
    QCOMPARE(debetTotal, "17,000 ");
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text, "Lanjutkan Proses ?");
    QCOMPARE(boxes[1].text, "Posting Data Selesai ....");

    core::db::Transaction tr(db);
    const std::vector<std::pair<QString, core::db::Value>> key{{"n", notran}};
    const auto header = tr.select("select flotor, idotor from tra_mast where notran = :n", key);
    QCOMPARE(header[0][0].toText(), "Y");
    QCOMPARE(header[0][1].toText(), "TOLVEK");
    // Savings history: the voluntary and the 4 % deposit, stored credit-negative.
    const auto history = tr.select(
        "select jnapli, kdtran, jumtra from anggota_htrn where notran = :n order by jnapli", key);
    QCOMPARE(history.size(), 2u);
    QCOMPARE(history[0][0].toText(), "3");
    QCOMPARE(history[0][2].toDouble(), -2000.0);
    QCOMPARE(history[1][0].toText(), "4");
    QCOMPARE(history[1][1].toText(), "SET");
    QCOMPARE(history[1][2].toDouble(), -15000.0);
    // Ledger: balanced, the field officer's cash account taking the 17,000.
    const auto ledger =
        tr.select("select sum(jumtra), max(jumtra) from gl_hstrn where notran = :n", key);
    QCOMPARE(ledger[0][0].toDouble(), 0.0);
    QCOMPARE(ledger[0][1].toDouble(), 17000.0);
    tr.commit();
    QCOMPARE(request("/inp_trans/set_mast.php", {{"idinpt", "ADMIN"}, {"iddesa", "%"}}).count(), 0);

    service.terminate();
    QVERIFY(service.waitForFinished(20000));
}

QTEST_MAIN(EndToEndTest)
#include "e2e_test.moc"
