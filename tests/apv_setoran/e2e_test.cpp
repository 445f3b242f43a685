// End to end: a group meeting entered and saved in the entry module's windows through the
// real web service, then authorised in the authorisation module loaded by the shell's
// launcher; its postings reach the savings history and the ledger.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "../launcher/launcher_harness.h"
#include "core/formats.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/amount_edit.h"
#include "core/ui/date_edit.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/tick_grid.h"
#include "core/web_client.h"
#include "demo_branch.h"
#include "u_daftar_set_mast.h"
#include "u_inp_trans.h"

namespace {

const char* kToken = "TOKEN-APV-E2E";
const char* kEmail = "otorisasi@koperasi.test";
const QString kBranch = "Cabang/cibinong.fdb";

core::Answer request(const QString& path, const core::QueryPairs& pairs = {}) {
    return core::fetchJson(path, pairs, true);
}

// The inputter enters one meeting in the entry module's windows: "Tambah" in the list,
// group, cash account, date and reference, "Transaksi", what `typing` types into the rows
// (by default a voluntary deposit of 15,000 for the first member and a 4 % deposit of
// 2,000 for the second), "Simpan" when `typing` answers true.
void enterMeeting(const QString& inputter, core::DateTimeValue day,
                  const std::function<bool(Tfrm_inp_trans&)>& typing = {},
                  const QString& reference = "E2E 1") {
    inputUser = inputter;
    Tfrm_daftar_set_mast list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.RxMemDesa->setCurrentRow(0);
    list.lk_iddesa->setKeyValue(list.RxMemDesa->text("iddesa"));
    int members = 0;
    harness::closeModuleWindow([&](QWidget* window) {
        auto* shown = qobject_cast<Tfrm_inp_trans*>(window);
        QVERIFY(shown);
        Tfrm_inp_trans& entry = *shown;
        entry.RxMemRumpun->setCurrentRow(0);
        entry.lk_majelis->setKeyValue(entry.RxMemRumpun->text("idmajelis"));
        entry.RxMemKas->setCurrentRow(0);
        entry.lk_Petugas->setKeyValue(entry.RxMemKas->text("kdtelr"));
        entry.ed_tglbyr->setText(core::formatDateTime("dd/mm/yyyy", day));
        entry.ed_norefs->setText(reference);
        entry.btnAdd->click();
        members = entry.grid()->rowCount();
        if (members < 2) return;
        if (typing) {
            if (typing(entry)) entry.btnSave->click();
            return;
        }
        entry.grid()->row(0).amount(ent::creskr)->setValue(15000);
        entry.grid()->row(1).amount(ent::cre4pr)->setValue(2000);
        entry.btnSave->click();
    });
    list.BrowbtnMAdd->click();
    QVERIFY(members >= 2);
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

    // The generated branch behind the web service program, and the shell's folder naming
    // both; the inputter ADMIN signed in.
    std::unique_ptr<QTemporaryDir> data; // each test's own
    QProcess service;
    std::unique_ptr<harness::ProgramFolder> folder;
    apvtest::BranchSql branch; // the running year's database
    std::vector<ui::MessageRequest> boxes;

    // The authoriser TOLVEK chooses the inputter ADMIN in the authorisation module the
    // launcher runs, ticks with `tick` and presses "Setujui"; what was listed.
    QStringList authorise(core::DateTimeValue today,
                          const std::function<void(QWidget*, ui::TickGrid*)>& tick) {
        QStringList listed;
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
            tick(window, grid);
            window->findChild<QPushButton*>("btnSave")->click();
        });
        shell::runModule(host, "apv_setoran", "Otorisasi Setoran");
        return listed;
    }

  private slots:
    void initTestCase() { core::setRegionalOverride(core::testRegional()); }
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }
    void init();
    void cleanup();
    void savedMeetingIsAuthorisedAndPosted();
    void overdrawingMeetingsAreRefusedWhole();
};

void EndToEndTest::init() {
    data = std::make_unique<QTemporaryDir>();
    QVERIFY(data->isValid());
    core::db::useEmbeddedEngine();
    demodata::Options options;
    options.size = demodata::Size::Tiny;
    options.outDir = data->path();
    const auto office = demodata::generate(options).front();

    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                  {"--data", data->path(), "--port", "0", "--access",
                   QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey",
                   "--create-central", "--log", data->filePath("service.log")});
    QVERIFY(service.waitForStarted(10000));
    QVERIFY2(service.waitForReadyRead(60000), service.readAllStandardError().constData());
    const auto port = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)")
                          .match(QString::fromUtf8(service.readLine()));
    QVERIFY(port.hasMatch());

    folder = std::make_unique<harness::ProgramFolder>();
    folder->writeIni(data->path() + "/", "SYSDBA", "masterkey");
    core::IniFile ini;
    ini.writeString("serverjson", "hosts", "http://127.0.0.1:" + port.captured(1));
    ini.writeString("serverjson", "notoken", kToken);
    ini.writeString("serverjson", "email", kEmail);
    ini.writeString("serverjson", "namadb", kBranch);
    branch.open(office.runningPath);

    // The inputter signs in as the shell does, then saves as the entry module does.
    QVERIFY(core::fetchJson("/login/cek_user.php",
                            {{"userid", "ADMIN"}, {"paswrd", "demo"}, {"nokant", "0101"}}, false)
                .field("ada")
                .boolean());
    core::fetchText("/login/upd_signos.php",
                    {{"userid", "ADMIN"}, {"paswrd", "demo"}, {"signos", "Y"}, {"nokant", "0101"}},
                    false);
    boxes.clear();
    ui::setResponder([&](const ui::MessageRequest& box) {
        boxes.push_back(box);
        return box.buttons & ui::Yes ? int(ui::Yes) : int(ui::Ok);
    });
}

void EndToEndTest::cleanup() {
    ui::setResponder({});
    branch.db.reset();
    folder.reset();
    service.terminate();
    QVERIFY(service.waitForFinished(20000));
    data.reset();
}

void EndToEndTest::savedMeetingIsAuthorisedAndPosted() {
    const auto before = branch.select(
        "select (select tglsek from pas_hprs), sum(salskr), sum(sal4pr) from anggota_saldo");
    const core::DateTimeValue today = before[0][0].toDateTime();
    enterMeeting("ADMIN", today);
    QVERIFY2(boxes.empty(), qPrintable(boxes.empty() ? QString() : boxes[0].text));
    const auto saved = branch.select("select notran from tra_mast where idinpt = 'ADMIN' and "
                                     "norefs = 'E2E 1' and flotor = 'T'");
    QCOMPARE(saved.size(), 1u);
    const QString notran = saved[0][0].toText();
    QCOMPARE(request("/inp_trans/set_mast.php", {{"idinpt", "ADMIN"}, {"iddesa", "%"}}).count(), 1);

    QString debetTotal;
    const QStringList listed = authorise(today, [&](QWidget* window, ui::TickGrid* grid) {
        grid->table()->setCurrentRow(0);
        grid->setCurrentRowTicked(true);
        debetTotal = window->findChild<QLabel*>("pnl_debet")->text();
    });
    ui::setResponder({});

    QCOMPARE(listed, QStringList({notran}));
    QCOMPARE(debetTotal, "17,000 ");
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text, "Lanjutkan Proses ?");
    QCOMPARE(boxes[1].text, "Posting Data Selesai ....");

    core::db::Transaction tr(*branch.db);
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
    // Balances: the member's savings grew by the deposits (stored credit-negative).
    const auto after = tr.select("select sum(salskr), sum(sal4pr) from anggota_saldo");
    QCOMPARE(after[0][0].toDouble() - before[0][1].toDouble(), -15000.0);
    QCOMPARE(after[0][1].toDouble() - before[0][2].toDouble(), -2000.0);
    // Ledger: balanced, the field officer's cash account taking the 17,000.
    const auto ledger =
        tr.select("select sum(jumtra), max(jumtra) from gl_hstrn where notran = :n", key);
    QCOMPARE(ledger[0][0].toDouble(), 0.0);
    QCOMPARE(ledger[0][1].toDouble(), 17000.0);
    tr.commit();
    QCOMPARE(request("/inp_trans/set_mast.php", {{"idinpt", "ADMIN"}, {"iddesa", "%"}}).count(), 0);
}

// Two pending meetings that each withdraw a member's whole voluntary savings: the entry
// grid no longer offers the money the first one takes, and a second one entered
// regardless (as an earlier release let it through) makes the authoriser's batch fail
// whole, with the message naming the transaction, the member and the kind.
void EndToEndTest::overdrawingMeetingsAreRefusedWhole() {
    const core::DateTimeValue today =
        branch.select("select tglsek from pas_hprs")[0][0].toDateTime();
    QString member;
    double balance = 0;
    enterMeeting("ADMIN", today, [&](Tfrm_inp_trans& entry) {
        const core::Answer row = entry.Rows.child(0);
        member = row.field("IDANGGOTA").text();
        balance = row.field("SALSKR").number();
        entry.grid()->row(0).amount(ent::debskr)->setValue(balance);
        return balance > 0;
    });
    QVERIFY2(balance > 0, qPrintable(member));
    QVERIFY2(boxes.empty(), qPrintable(boxes.empty() ? QString() : boxes[0].text));
    const auto first =
        branch.select("select notran from tra_mast where idinpt = 'ADMIN' and flotor = 'T'");
    QCOMPARE(first.size(), 1u);
    const QString a = first[0][0].toText().trimmed();

    // The group entered again: the grid's limit is what the first meeting leaves.
    double left = -1;
    enterMeeting(
        "ADMIN", today,
        [&](Tfrm_inp_trans& entry) {
            left = entry.Rows.child(0).field("SALSKR").number();
            return false;
        },
        "E2E 2");
    QCOMPARE(left, 0.0);

    // A second meeting of the same withdrawal, pending beside the first.
    const QString b = a.left(10) + "99999";
    branch.exec(
        "insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt,"
        " flotor) select :b, 'LAMA', tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, 'T'"
        " from tra_mast where notran = :a",
        {{"a", a}, {"b", b}});
    branch.exec("insert into tra_detl (notran, nourut, idanggota, debskr) values (:b, 1, :m, :v)",
                {{"b", b}, {"m", member}, {"v", balance}});

    boxes.clear();
    QCOMPARE(authorise(today,
                       [](QWidget* window, ui::TickGrid*) {
                           window->findChild<QCheckBox*>("cb_cekall")->click();
                       }),
             QStringList({a, b}));
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text, "Lanjutkan Proses ?");
    QCOMPARE(boxes[1].caption, "Error");
    QCOMPARE(boxes[1].text,
             QString("Data Gagal Proses ...!!!\n\nTransaksi %1, anggota %2: penarikan Tab.Skr %3 "
                     "melebihi saldo 0. Ubah atau hapus transaksi itu.\nTidak ada transaksi yang "
                     "diproses.")
                 .arg(b, member, core::floatToText(balance)));
    // Nothing of the batch is posted: both wait, the balance is as it was.
    QCOMPARE(branch
                 .select("select count(*) from tra_mast where notran in (:a, :b) and flotor = 'T'",
                         {{"a", a}, {"b", b}})[0][0]
                 .toInt(),
             2);
    QCOMPARE(branch
                 .select("select count(*) from anggota_htrn where notran in (:a, :b)",
                         {{"a", a}, {"b", b}})[0][0]
                 .toInt(),
             0);
    QCOMPARE(branch
                 .select("select -(sawskr + salskr) from anggota_saldo where idanggota = :m",
                         {{"m", member}})[0][0]
                 .toDouble(),
             balance);
}

QTEST_MAIN(EndToEndTest)
#include "e2e_test.moc"
