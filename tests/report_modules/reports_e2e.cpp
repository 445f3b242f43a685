// Each report module library as the shell runs it, in the demo system: generated branch
// data, the real web service for the aging report. Every run is exported to CSV and its
// title lines and totals are checked against the database.
#include <functional>

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/db/database.h"
#include "core/ini_file.h"
#include "core/module_api.h"
#include "core/regional.h"
#include "core/report/report.h"
#include "core/ui/dialogs.h"
#include "core/ui/lookup_combo.h"
#include "tests/common/sign_in.h"
#include "tests/db/temp_database.h"
#include "tools/demodata/generator.h"

using core::db::Value;

namespace {

// The same token and email go to the service through --access and into the ini file that the
// modules read, so the service accepts their requests.
const char* const kToken = "E2E-TOKEN";
const char* const kEmail = "e2e@wivsar.test";

// Writes the report with the exporter registered as frCSVExport1 and reads the file back. An
// unreadable file yields an empty string, which each test treats as a failure.
QString csvOf(const report::BuiltReportPtr& built, const QString& path) {
    report::exporterNamed("frCSVExport1")->write(*built, path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Uses the report's own formatter with the "#,0" pattern, so a database total is written the way
// the CSV shows it; under the test regional settings, 1500000 becomes "1,500,000".
QString number(double value) {
    return report::ValueFormatter().format(report::Value(value), "#,0");
}

} // namespace

class ReportsEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir data;
    QString branch;
    QProcess service;
    std::unique_ptr<core::db::Database> db;

    // Each call opens its own transaction and returns the first column of the first row as a
    // double, so every query must return at least one row.
    double sql(const QString& text, const std::vector<std::pair<QString, Value>>& params = {}) {
        core::db::Transaction tr(*db);
        return tr.select(text, params)[0][0].toDouble();
    }

    // Runs the module library as the shell does: `prepare` sets the window's choices once it
    // is shown, the run button builds the report, which is exported to CSV while the library
    // is still loaded (its texts may live in it), and the window is closed. The CSV's text.
    QString runModule(const QString& code, const std::function<void(QWidget*)>& prepare) {
        // The module code names the shared library inside the build's dll folder.
        QLibrary library(QStringLiteral(WIVSAR_BIN_DIR "/dll/%1.so").arg(code));
        if (!library.load()) {
            qWarning() << library.errorString();
            return {};
        }
        auto entry = reinterpret_cast<EksekusiModulFunc>(library.resolve("EksekusiModul"));
        if (!entry) return {};
        QString csv;
        // The lambda captures locals by reference, which holds only while entry() is still running
        // the modal window; it finds that window as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) return;
            if (prepare) prepare(window);
            // Modules use different run button names (frSpeedButton12 or sbPreview), so either one
            // is clicked.
            for (QToolButton* b : window->findChildren<QToolButton*>())
                if (b->objectName() == "frSpeedButton12" || b->objectName() == "sbPreview")
                    b->click();
            if (auto* preview = window->findChild<report::PreviewWidget*>("frPreview1"))
                if (preview->report())
                    csv = csvOf(preview->report(), data.path() + "/" + code + ".csv");
            // The close button is likewise named frSpeedButton1 or sbTutup. Closing it lets
            // entry() return.
            for (QToolButton* b : window->findChildren<QToolButton*>())
                if (b->objectName() == "frSpeedButton1" || b->objectName() == "sbTutup") b->click();
        });
        const QByteArray name = branch.toUtf8();
        // The date passed here is the one the reports print as 10/12/2026.
        entry(nullptr, name.constData(), "SYSDBA", "masterkey", "DEMO", "0101", "",
              core::toDateValue(QDate(2026, 12, 10)));
        // Deletes pending deferred objects before unloading, so no object whose code lives in the
        // library is destroyed after the library is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        library.unload();
        return csv;
    }

  private slots:
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        // Every message box is logged and answered Ok, so none can block the run.
        ui::setResponder([](const ui::MessageRequest& box) {
            qWarning() << "message box:" << box.caption << box.text;
            return int(ui::Ok);
        });
        demodata::Options options;
        options.size = demodata::Size::Demo;
        options.outDir = data.path();
        // Only the first generated branch is used; its running database is the one the modules
        // open.
        branch = demodata::generate(options).front().runningPath;
        db = std::make_unique<core::db::Database>(branch, testdb::sysdba());

        service.setProcessChannelMode(QProcess::SeparateChannels);
        // With port 0 the service picks a free port. Its first output line carries the URL, from
        // which the port is parsed.
        service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                      {"--data", data.path(), "--port", "0", "--access",
                       QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey",
                       "--create-central", "--log", data.path() + "/service.log"});
        QVERIFY(service.waitForStarted(10000));
        // Generating the central data can take time, so up to 60 seconds are allowed for the first
        // line.
        QVERIFY(service.waitForReadyRead(60000));
        const auto port = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)")
                              .match(QString::fromUtf8(service.readLine()));
        QVERIFY(port.hasMatch());
        // Pointing the program folder at the data directory makes iniPath() resolve there, so the
        // modules find the service host, token and email written below.
        core::setProgramFolder(data.path());
        QFile ini(core::iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[serverjson]\nhosts=http://127.0.0.1:%1\nnotoken=%2\nemail=%3\n"
                          "namadb=Cabang/cibinong.fdb\n")
                      .arg(port.captured(1), kToken, kEmail)
                      .toUtf8());
        ini.close();
        QVERIFY(signInToService("DEMO", "demo", "0101"));
    }
    // Teardown runs in reverse order: the responder is cleared, the database is released, the
    // service is stopped, and the global overrides are reset.
    void cleanupTestCase() {
        ui::setResponder({});
        db.reset();
        service.terminate();
        service.waitForFinished(20000);
        core::setProgramFolder({});
        core::setRegionalOverride(std::nullopt);
    }

    // Picks the account with the most history rows, so the ledger covers as many movements as
    // possible.
    void ledgerOfTheBusiestAccount() {
        core::db::Transaction tr(*db);
        const QString account =
            tr
                .select(
                    "select first 1 noacct from gl_hstrn group by noacct order by count(*) desc")[0]
                                                                                                 [0]
                .toText();
        const QString name =
            tr.select("select nmacct from gl_chart where noacct = :a", {{"a", account}})[0][0]
                .toText();
        tr.commit();
        const Value from = Value::dateTime(core::toDateValue(QDate(2026, 1, 1)));
        const Value to = Value::dateTime(core::toDateValue(QDate(2026, 12, 31)));
        // Opening balance = the chart's salawl plus every movement dated before the period start.
        const double opening =
            sql("select salawl + (select coalesce(sum(jumtra), 0) from gl_hstrn "
                "where noacct = :a and tgltra < :f) from gl_chart where noacct = :a",
                {{"a", account}, {"f", from}});
        // Debits are the positive movements inside the period. Credits are the negative ones,
        // negated so they count as positive.
        const double debit =
            sql("select coalesce(sum(jumtra), 0) from gl_hstrn where noacct = :a and "
                "tgltra between :f and :t and jumtra > 0",
                {{"a", account}, {"f", from}, {"t", to}});
        const double credit =
            -sql("select coalesce(sum(jumtra), 0) from gl_hstrn where noacct = :a and "
                 "tgltra between :f and :t and jumtra < 0",
                 {{"a", account}, {"f", from}, {"t", to}});

        const QString csv = runModule("rpt_mutasigl", [&](QWidget* window) {
            window->findChild<ui::LookupCombo*>("lk_noacct")->setKeyValue(account);
            window->findChild<QLineEdit*>("ed_tgltra1")->setText("01/01/2026");
            window->findChild<QLineEdit*>("ed_tgltra2")->setText("31/12/2026");
        });
        QVERIFY(!csv.isEmpty());
        QVERIFY(csv.contains("KOPERASI DELFUS SYARIAH"));
        QVERIFY(csv.contains("KANTOR CABANG CIBINONG"));
        QVERIFY(csv.contains("HISTORY " + account + " - " + name.trimmed()));
        QVERIFY(csv.contains("Periode 01/01/2026 s/d 31/12/2026"));
        QVERIFY(csv.contains("SALDO AWAL"));
        // The report puts the opening balance on the debit side when it is positive and on the
        // credit side when it is negative. For example, an opening of −500 with 2,000 of credits
        // gives a credit total of 2,500.
        const double totalDebit = debit + (opening > 0 ? opening : 0);
        const double totalCredit = credit + (opening < 0 ? -opening : 0);
        QVERIFY2(csv.contains(number(totalDebit)), qPrintable(number(totalDebit)));
        QVERIFY2(csv.contains(number(totalCredit)), qPrintable(number(totalCredit)));
        QVERIFY(csv.contains("User ID    : DEMO"));
    }

    // No preparation: the window runs with its defaults. Its limit, outstanding and margin totals
    // over accounts with status '1' must each appear in the CSV.
    void outstandingOfEveryRunningAccount() {
        const QString csv = runModule("rpt_sisapby", {});
        QVERIFY(!csv.isEmpty());
        QVERIFY(csv.contains("Daftar Outstanding Pembiayaan Anggota"));
        QVERIFY(csv.contains("Tanggal : 10/12/2026"));
        for (const char* total :
             {"select sum(plafon) from pyd_mast where stspyd = '1'",
              "select sum(b.salpkk) from pyd_mast a join pyd_saldo b on b.nompyd = a.nompyd "
              "where a.stspyd = '1'",
              "select sum(b.salmgn) from pyd_mast a join pyd_saldo b on b.nompyd = a.nompyd "
              "where a.stspyd = '1'"}) {
            const QString expected = number(sql(total));
            QVERIFY2(csv.contains(expected), qPrintable(QString(total) + " " + expected));
        }
        QVERIFY(csv.contains("- 1 -"));
    }

    void recapByPurpose() {
        const QString csv = runModule("rpt_pbyguna", {});
        QVERIFY(!csv.isEmpty());
        QVERIFY(csv.contains("REKAP OUTSTANDING TUJUAN PEMBIAYAAN"));
        QVERIFY(csv.contains("01 - PEMBIAYAAN PRODUKTIF"));
        // The recap counts only members whose status is '0' or '1', so the expected sum joins
        // anggota as well.
        const QString amount = number(
            sql("select sum(d.salpkk) from pyd_mast b join anggota c on c.idanggota = b.idanggota "
                "join pyd_saldo d on d.nompyd = b.nompyd where b.stspyd = '1' and "
                "c.stsanggota in ('0', '1')"));
        QVERIFY2(csv.contains(amount), qPrintable(amount));
        QCOMPARE(csv.count("SUB TOTAL"), 2);
    }

    void agingFromTheWebService() {
        const QString csv = runModule("rpt_umurtgk", {});
        QVERIFY(!csv.isEmpty());
        QVERIFY(csv.contains("AGING REPORT"));
        QVERIFY(csv.contains("KANTOR CABANG CIBINONG"));
        QVERIFY(csv.contains("Tanggal : 10/12/2026"));
        QVERIFY(csv.contains("Lancar"));
        QVERIFY(csv.contains("Macet"));
        // The aging report prints amounts with the ",0.##" pattern, unlike the other reports.
        const QString outstanding = report::ValueFormatter().format(
            report::Value(sql("select sum(s.salpkk) from pyd_mast p join pyd_saldo s on "
                              "s.nompyd = p.nompyd where p.stspyd = '1'")),
            ",0.##");
        QVERIFY2(csv.contains(outstanding), qPrintable(outstanding));
        QVERIFY(csv.contains("User ID  : DEMO"));
    }
};

// This suite has its own main: it needs a QApplication for the module windows, and it runs a
// single test object.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ReportsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "reports_e2e.moc"
