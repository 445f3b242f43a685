// The entry module against the real web service over generated demo data: a user signs
// in, enters a group meeting from the list, saves it, changes it again from the list, and
// the branch database holds a transaction waiting for authorisation with exactly the
// amounts typed.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/db/database.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/amount_edit.h"
#include "core/ui/date_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "core/web_client.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"
#include "requests.h"
#include "tests/common/sign_in.h"
#include "tools/demodata/generator.h"
#include "u_daftar_set_mast.h"
#include "u_inp_trans.h"

namespace {

// The token and email go both into the service's access list and into the client's ini, so the
// client's requests pass the service's check.
const char* kToken = "TOKEN-E2E";
const char* kEmail = "entry@koperasi.test";
// The branch file path is relative to the data folder the demo generator fills.
const QString kBranch = QStringLiteral("Cabang/cibinong.fdb");

// Runs `step` on the entry window once the list has shown it modally, then closes it.
void onEntryWindow(std::function<void(Tfrm_inp_trans&)> step, int attempts = 500) {
    // Polls every 10 ms until the modal entry window is active, trying up to 501 times (about five
    // seconds). The timer is queued before the click that opens the dialog, and the dialog's own
    // event loop runs it. Closing the window ends the modal call. If the window never appears,
    // step never runs and the caller's sentinel checks fail.
    QTimer::singleShot(10, qApp, [step, attempts] {
        auto* entry = qobject_cast<Tfrm_inp_trans*>(QApplication::activeModalWidget());
        if (!entry) {
            if (attempts > 0) onEntryWindow(step, attempts - 1);
            return;
        }
        step(*entry);
        entry->close();
    });
}

} // namespace

// initTestCase builds the demo data, starts the service and writes the client ini once. Each test
// slot then drives the list and entry windows through the UI and checks the branch database
// directly.
class EntryEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir data;
    QTemporaryDir program;
    service::Config config;
    std::unique_ptr<service::Service> svc;
    // Every message box the UI raised, each answered Ok by the responder. The tests require this
    // list to stay empty.
    QList<ui::MessageRequest> boxes;

    // Reads the branch file in its own attachment and committed transaction, using the service's
    // credentials, so the checks bypass both the service and the UI.
    std::vector<core::db::Row>
    sql(const QString& text, const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        core::db::Database db(data.path() + '/' + kBranch, config.databaseParams());
        core::db::Transaction tr(db);
        auto rows = tr.select(text, params);
        tr.commit();
        return rows;
    }

  private slots:
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        // Replaces interactive message boxes, so the test never blocks on one and can report any
        // that appeared.
        ui::setResponder([this](const ui::MessageRequest& request) {
            boxes << request;
            return int(ui::Ok);
        });
        core::db::useEmbeddedEngine();
        demodata::Options options;
        options.size = demodata::Size::Tiny;
        options.outDir = data.path();
        demodata::generate(options);
        config.dataFolder = data.path();
        // Port 0 lets the service choose a free port, which svc->port() later reads back for the
        // ini.
        config.port = 0;
        config.threads = 4;
        config.dbUser = "SYSDBA";
        config.dbPassword = "masterkey";
        config.logFile = data.path() + "/service.log";
        config.access = {{kToken, kEmail}};
        config.finish();
        service::createCentralIfMissing(config);
        svc = std::make_unique<service::Service>(config);
        svc->start();

        // Points the client's program folder at a temporary folder before its ini settings are
        // written.
        core::setProgramFolder(program.path());
        core::IniFile ini;
        ini.writeString("serverjson", "hosts", QString("http://127.0.0.1:%1").arg(svc->port()));
        ini.writeString("serverjson", "notoken", kToken);
        ini.writeString("serverjson", "email", kEmail);
        ini.writeString("serverjson", "namadb", kBranch);
        // Signs in as DEMO to branch 0101 through the service, using the ini written above.
        QVERIFY(signInToService("DEMO", "demo", "0101"));
    }

    void cleanupTestCase() {
        ui::setResponder({});
        if (svc) svc->stop();
        svc.reset();
        core::setProgramFolder({});
    }

    void enterSaveAndChangeAgain() {
        inputUser = "DEMO";
        Tfrm_daftar_set_mast list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // value(0) gives an empty request when nothing was shown, so the failure text is safe to
        // build either way.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        QVERIFY(list.RxMemDesa->rowCount() > 0);
        const int before = list.RxMem_setMast->rowCount();
        list.RxMemDesa->setCurrentRow(0);
        // Picks the first village, which fills the list the test counts against.
        list.lk_iddesa->setKeyValue(list.RxMemDesa->text("iddesa"));

        const QString tglsek = QDate(2026, 12, 10).toString("dd/MM/yyyy");
        int members = 0;
        // -1 marks that the entry step never ran or never reached the save.
        double droping = -1, deposits = -1, withdrawals = -1; // the footer before the save
        onEntryWindow([&](Tfrm_inp_trans& entry) {
            entry.RxMemRumpun->setCurrentRow(0);
            entry.lk_majelis->setKeyValue(entry.RxMemRumpun->text("idmajelis"));
            entry.RxMemKas->setCurrentRow(0);
            entry.lk_Petugas->setKeyValue(entry.RxMemKas->text("kdtelr"));
            entry.ed_tglbyr->setText(tglsek);
            entry.ed_norefs->setText("E2E 1");
            entry.btnAdd->click();
            members = entry.grid()->rowCount();
            // With fewer than two members the step returns without saving, and the check at 455
            // fails.
            if (members < 2) return;
            entry.grid()->row(0).amount(ent::creskr)->setValue(12345);
            entry.grid()->row(1).amount(ent::crebuk)->setValue(2500.5);
            entry.grid()->row(1).amount(ent::debskr)->setValue(0.5);
            // Reads the footer totals before the save, to compare them later with what the
            // authoriser's query computes.
            droping = ui::AmountEdit::parse(entry.pnl_totdrp->text().trimmed());
            deposits = ui::AmountEdit::parse(entry.pnl_totcre->text().trimmed());
            withdrawals = ui::AmountEdit::parse(entry.pnl_totdeb->text().trimmed());
            entry.btnSave->click();
        });
        // Opens the entry window modally, and returns only after the queued step has saved and
        // closed it.
        list.BrowbtnMAdd->click();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        QVERIFY(members >= 2);
        QCOMPARE(list.RxMem_setMast->rowCount(), before + 1);

        // Exactly one pending transaction from DEMO with reference 'E2E 1' must exist. Its sums
        // must equal the typed 12345 and 2500.5, and it must hold one detail row per member.
        auto saved = sql("select m.notran, sum(d.creskr), sum(d.crebuk), count(*) from tra_mast m "
                         "join tra_detl d on d.notran = m.notran where m.flotor = 'T' and "
                         "m.idinpt = 'DEMO' and m.norefs = 'E2E 1' group by m.notran");
        QCOMPARE(int(saved.size()), 1);
        const QString notran = saved[0][0].toText().trimmed();
        QCOMPARE(saved[0][1].toDouble(), 12345.0);
        QCOMPARE(saved[0][2].toDouble(), 2500.5);
        QCOMPARE(saved[0][3].toInt(), members);

        // The authoriser's pending list shows it with the totals the entry footer showed.
        const auto pending = sql(
            "select notran, (select sum(debdrp) from tra_detl where notran=a.notran) debdrp,"
            " (select sum(crelwk+creskr+cre4pr+crekbj+creasu+crepkk+cremgn+cremgo+crebuk+crebrc)"
            " from tra_detl where notran=a.notran) debet,"
            " (select sum(deblwk+debskr+deb4pr+debmgo+debmqs+debbrc) from tra_detl"
            " where notran=a.notran) kredit"
            " from tra_mast a where a.flotor='T' and idinpt=:idinpt order by 1",
            {{"idinpt", QString("DEMO")}});
        const auto listed = std::find_if(pending.begin(), pending.end(), [&](const auto& row) {
            return row[0].toText().trimmed() == notran;
        });
        QVERIFY(listed != pending.end());
        QCOMPARE((*listed)[1].toDouble(), droping);
        QCOMPARE((*listed)[2].toDouble(), deposits);
        QCOMPARE((*listed)[3].toDouble(), withdrawals);
        // The deposit total is at least 12345 + 2500.5 = 14845.5. It may be higher, since other
        // members' rows can carry amounts of their own.
        QVERIFY(deposits >= 12345 + 2500.5);

        // Changed again from the list: the rows come back with what was saved.
        QVERIFY(list.RxMem_setMast->locate("notran", notran));
        double shown = -1;
        onEntryWindow([&](Tfrm_inp_trans& entry) {
            shown = entry.grid()->row(0).amount(ent::creskr)->value();
            entry.grid()->row(0).amount(ent::creskr)->setValue(20000);
            entry.btnSave->click();
        });
        list.BrowbtnMChg->click();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        // 12345 coming back shows that reopening loads the saved amounts.
        QCOMPARE(shown, 12345.0);
        saved = sql("select sum(d.creskr), count(*) from tra_mast m join tra_detl d on "
                    "d.notran = m.notran where m.flotor = 'T' and m.notran = :notran",
                    {{"notran", notran}});
        // Only row 0 carries creskr, so the sum is exactly the new 20000. The row count is
        // unchanged, so the rows were replaced rather than added.
        QCOMPARE(saved[0][0].toDouble(), 20000.0);
        QCOMPARE(saved[0][1].toInt(), members);
    }

    // A save cut off after its header leaves a draft: the list marks it, "Ubah" loads the
    // group's members and "Simpan" finishes it under its number.
    void aDraftIsFinishedFromTheList() {
        inputUser = "DEMO";
        // Picks the group with the most members whose stsanggota is not '2', and remembers its
        // village, group and teller.
        const auto group = sql("select first 1 m.iddesa, m.idmajelis, m.kdtelr,"
                               " (select count(*) from anggota a where a.idmajelis = m.idmajelis"
                               " and a.stsanggota <> '2') from majelis m order by 4 desc");
        const int members = group[0][3].toInt();
        QVERIFY(members > 0);
        // Takes a new number and posts only the header, with no detail rows, which leaves a draft
        // under that number.
        const QString notran = ent::fetchJson(ent::path::notran).field("ONOTRAN").text();
        ent::fetchJson(ent::path::postMast, {{"notran", notran},
                                             {"norefs", "PUTUS"},
                                             {"tglbyr", "12/10/2026"},
                                             {"iddesa", group[0][0].toText().trimmed()},
                                             {"idmajelis", group[0][1].toText().trimmed()},
                                             {"kdtelr", group[0][2].toText().trimmed()},
                                             {"idinpt", "DEMO"}});

        Tfrm_daftar_set_mast list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.drafts().contains(notran));
        QVERIFY(list.RxMem_setMast->locate("notran", notran));
        int rows = -1;
        QString mode;
        onEntryWindow([&](Tfrm_inp_trans& entry) {
            rows = entry.grid()->rowCount();
            mode = entry.Mode;
            entry.btnSave->click();
        });
        // Opening the draft must load one row per member in mode "E", and saving must clear the
        // draft mark.
        list.BrowbtnMChg->click();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
        QCOMPARE(rows, members);
        QCOMPARE(mode, QString("E"));
        QVERIFY(!list.drafts().contains(notran));
        // The finished draft stays pending (flotor 'T') and now has one detail row per member.
        const auto saved = sql("select m.flotor, count(d.nourut) from tra_mast m join tra_detl d"
                               " on d.notran = m.notran where m.notran = :notran group by 1",
                               {{"notran", notran}});
        QCOMPARE(saved[0][0].toText(), QString("T"));
        QCOMPARE(saved[0][1].toInt(), members);
    }
};

int main(int argc, char** argv) {
    // A GuardedApplication must exist before any widget is created, and qExec then runs the
    // private slots in order.
    ui::GuardedApplication app(argc, argv);
    EntryEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_entry.moc"
