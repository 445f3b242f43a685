// The four reports over the bench data (50,000 members), each timed from reading its data to
// its built report, beside the same SQL run by isql-fb on the same database in the same run:
//   wivsar-reports-bench [--dir DIR] [--generate] [--only outstanding|ledger|recap|aging]
// DIR holds Cabang/<file> as wivsar-demodata --size bench writes it (default ./benchdata);
// --generate (or a missing database) writes it first. Nothing in the database changes.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "aging_data.h"
#include "aging_layout.h"
#include "core/db/database.h"
#include "core/ini_file.h"
#include "core/report/report.h"
#include "core/ui/rows_table.h"
#include "core/web_client.h"
#include "ledger_data.h"
#include "ledger_layout.h"
#include "lib/aging_query.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"
#include "outstanding_data.h"
#include "outstanding_layout.h"
#include "recap_data.h"
#include "recap_layout.h"
#include "requests.h"
#include "tests/common/sign_in.h"
#include "tests/db/outstanding_oracle.h"
#include "tests/db/recap_oracle.h"
#include "tools/demodata/generator.h"

#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_pbyguna/sql.h"
#include "modules/rpt_sisapby/sql.h"

namespace ledger = rpt_mutasigl::sql;
namespace outstanding = rpt_sisapby::sql;
namespace recap = rpt_pbyguna::sql;

using namespace core::db;

namespace {

// Pair given to the service as its only access entry and written into the client's ini, so the
// bench's requests are accepted.
const char* const kToken = "BENCH-TOKEN";
const char* const kEmail = "bench@wivsar.local";

// Nanoseconds since start as seconds, e.g. 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// Formats both columns of a figure: 0.1234 prints as "  0.123 s", and any negative value prints as
// dashes, so -1 marks a figure not taken.
QString isqlText(double secs) {
    return secs < 0 ? QStringLiteral("      -") : QString::asprintf("%7.3f s", secs);
}

// A negative time is a figure not taken.
void figure(const char* what, double secs, double isql, const QString& detail) {
    // The label is padded to 46 columns so the times line up from one figure to the next; stdout
    // is flushed so each figure appears as soon as it is taken.
    std::printf("%-46s %s   isql-fb %s   %s\n", what, qPrintable(isqlText(secs)),
                qPrintable(isqlText(isql)), qPrintable(detail));
    std::fflush(stdout);
}

// Wall-clock time of isql-fb running the statements on the database, rows thrown away.
double isql(const QString& database, const QStringList& statements) {
    // The statements go to a temporary script that isql-fb reads with -i, each ended by ";\n"; if
    // the file cannot be opened the figure is -1.
    QTemporaryFile script;
    if (!script.open()) return -1;
    for (const QString& statement : statements)
        script.write((statement + ";\n").toUtf8());
    script.flush();
    QProcess process;
    // Output and errors are discarded so only execution time counts, but the timer starts before
    // the process does, so isql-fb's own startup and attachment are part of the figure.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start("isql-fb",
                  {"-q", "-u", "SYSDBA", "-p", "masterkey", "-i", script.fileName(), database});
    // A run longer than 600,000 ms (ten minutes) or a nonzero exit gives -1, which figure() prints
    // as dashes.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) return -1;
    return seconds(t);
}

// Builds a report over the filled list as its master data, with the optional heading source
// registered under headingName; the only variable answered is "userid", any other name keeps the
// value it is given.
report::BuiltReportPtr build(report::Layout layout, const ui::MemTable& list,
                             std::shared_ptr<report::DataSource> heading = {},
                             const QString& headingName = "cds_nmlemb") {
    report::Report rep;
    rep.layout = std::move(layout);
    rep.setMasterData(std::make_shared<report::MemTableSource>(&list));
    if (heading) rep.setDataSet(headingName, heading);
    rep.setVariables([](const QString& name, QVariant& value) {
        if (name.compare("userid", Qt::CaseInsensitive) == 0) value = QStringLiteral("BENCH");
    });
    return rep.build();
}

// The median of three timings taken in turn.
double medianOf3(const std::function<double()>& timed) {
    // Each call runs the whole timed body again, so a lambda that also records counts keeps those
    // of its third run.
    std::vector<double> times{timed(), timed(), timed()};
    std::sort(times.begin(), times.end());
    // Sorted, index 1 of three is the median: times 0.9, 0.5 and 0.7 give 0.7.
    return times[1];
}

// The ledger report of the busiest account over a range, to its first page, beside its
// floor, the range's lines alone (every row fetched), each the median of three: what the
// report adds is mostly the opening balance.
void ledgerFigure(Database& db, const QString& account, const QDate& from, const QDate& to,
                  const char* what) {
    // Written by the timed lambda and read after medianOf3 returns, so the printed counts are
    // those of the last of the three runs.
    int lines = 0, pages = 0;
    const double total = medianOf3([&] {
        // Each run opens its own read-only, read-committed transaction before the timer starts, so
        // starting the transaction is not timed.
        Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
        QElapsedTimer t;
        t.start();
        rpt_mutasigl::LedgerData data(tr);
        auto heading = std::make_shared<report::RowsSource>(
            QStringList{"NOKANT", "NMKANT", "NMLEMB"}, std::vector<Row>{data.heading()});
        ui::MemTable memData(rpt_mutasigl::memDataFields());
        data.run(memData, account, core::toDateValue(from), core::toDateValue(to));
        // A one-row account table, the account number with an empty name, registered below as the
        // report's cds_noacct data set.
        ui::MemTable accounts({{"NOACCT", ui::FieldType::Text}, {"NMACCT", ui::FieldType::Text}});
        ui::fillFromRows(accounts, {{Value(account), Value("")}});
        report::Report rep;
        rep.layout = rpt_mutasigl::ledgerLayout();
        rep.setMasterData(std::make_shared<report::MemTableSource>(&memData));
        rep.setDataSet("cds_nmlemb", heading);
        rep.setDataSet("cds_noacct", std::make_shared<report::MemTableSource>(&accounts));
        const auto built = rep.build();
        lines = memData.rowCount();
        pages = built->pageCount();
        return seconds(t);
    });
    // The floor fetches only the range's lines with the same query text and parameters, without
    // the opening balance or the report.
    const double floor = medianOf3([&] {
        Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
        QElapsedTimer t;
        t.start();
        const Value tgl1 = Value::dateTime(core::toDateValue(from));
        Query lines(tr, ledger::qry_neraca.join("\n"));
        lines.setParam("noacct", account);
        lines.setParam("tgl1", tgl1);
        lines.setParam("tgl2", Value::dateTime(core::toDateValue(to)));
        // The empty body is deliberate: every row is fetched and discarded.
        for (lines.open(); lines.fetchCells();) {
        }
        return seconds(t);
    });
    // The ratio is the report's time over the floor: with 0.600 s against 0.400 s it prints "1.50
    // times".
    figure(what, total, -1,
           QString("account %1, %2 lines, %3 pages; its lines alone %4 s: %5 times")
               .arg(account)
               .arg(lines)
               .arg(pages)
               .arg(floor, 0, 'f', 3)
               .arg(total / floor, 0, 'f', 2));
}

void ledgerFigures(Database& db) {
    Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
    // The account with the most rows in gl_hstrn; the grouped count is ordered descending and the
    // first row taken.
    const QString account =
        tr.select(
              "select first 1 noacct from gl_hstrn group by noacct order by count(*) desc")[0][0]
            .toText();
    // The branch's current day comes from tglsek in pas_hprs, not from the clock, so the ranges
    // follow the data.
    const QDate today = core::dateOf(tr.select("select tglsek from pas_hprs")[0][0].toDateTime());
    // Committed before the figures, which open transactions of their own.
    tr.commit();
    // The whole calendar year of the branch's day, 1 January to 31 December.
    ledgerFigure(db, account, QDate(today.year(), 1, 1), QDate(today.year(), 12, 31),
                 "ledger of the busiest account, the year");
    // The opening balance then adds the rows of eleven months.
    ledgerFigure(db, account, QDate(today.year(), today.month(), 1), today,
                 "ledger of the busiest account, its last month");
}

// The aging report's floor: its three texts run on the database, every row fetched and
// nothing else done, as the service's transaction runs them (on a kept attachment, as the
// service's are).
double agingFloor(Database& db) {
    // A default transaction, not the read-only one the other figures use.
    Transaction tr(db);
    QElapsedTimer t;
    t.start();
    // The heading's first cell is the branch day, passed below as the accounts query's tglsek
    // parameter.
    const Value tglsek = tr.select(service::aging::kHeading)[0][0];
    // The classes are read and discarded; only their time counts.
    tr.select(service::aging::kClasses);
    Query q(tr, service::aging::kAccounts);
    q.setParam("tglsek", tglsek);
    for (q.open(); q.fetchCells();) {
    }
    return seconds(t);
}

// Times are in seconds since the request was sent and accumulate: read includes served, built
// includes read. everyPage is timed apart after a restart.
struct AgingRun {
    double served = 0, read = 0, built = 0, everyPage = 0;
    int rows = 0, pages = 0;
    // The run's total is built, the time from sending the request to the built report.
    double total() const { return built; }
};

// One run as the window does it: the request, the answer read into RxMemData, the report
// built to its first page (the others are made when shown); then, apart, every page made
// (what printing or saving it costs).
AgingRun agingRun() {
    AgingRun run;
    QElapsedTimer t;
    t.start();
    // The request goes to the service whose address agingFigures writes into the ini; served is
    // the time until its answer is back.
    const std::string answer = core::postText(rpt_umurtgk::requests::agingreport, {}, true);
    run.served = seconds(t);
    rpt_umurtgk::AgingHeading heading;
    ui::MemTable rows(rpt_umurtgk::rxMemDataFields());
    // The answer text fills the heading and the row table.
    rpt_umurtgk::loadAgingData(answer, heading, rows);
    run.read = seconds(t);
    report::Report rep;
    rep.layout = rpt_umurtgk::agingLayout();
    rep.setMasterData(std::make_shared<report::MemTableSource>(&rows));
    // The callback captures heading by reference; it stays alive until the function returns, after
    // the build and the page loop.
    rep.setVariables([&](const QString& name, QVariant& value) {
        if (name.compare("nmlemb", Qt::CaseInsensitive) == 0) value = heading.nmlemb;
        if (name.compare("nmkant", Qt::CaseInsensitive) == 0) value = heading.nmkant;
        if (name.compare("tglsek", Qt::CaseInsensitive) == 0) value = core::dateOf(heading.tglsek);
    });
    const auto built = rep.build();
    run.built = seconds(t);
    run.rows = rows.rowCount();
    run.pages = built->pageCount();
    // The timer restarts so everyPage is measured alone.
    t.restart();
    for (const report::BuiltPage& page : built->pages)
        (void)page;
    run.everyPage = seconds(t);
    return run;
}

// Sorts a copy by the key and returns the element at size / 2, the middle of three; the vector
// must not be empty.
template <typename T> T median(std::vector<T> values, double (*key)(const T&)) {
    std::sort(values.begin(), values.end(),
              [key](const T& a, const T& b) { return key(a) < key(b); });
    return values[values.size() / 2];
}

// The whole aging report (service, answer, pages) beside its floor query, each the median
// of three runs taken in turn.
void agingFigures(const QString& dir, const QString& path, const QString& fileName,
                  const QString& nokant) {
    service::Config config;
    // The service uses the bench folder as its data folder, so it serves the same branch database
    // the floor reads.
    config.dataFolder = QFileInfo(dir).absoluteFilePath();
    // Port 0 leaves the port to the service; the client's hosts entry is written with svc.port()
    // after start().
    config.port = 0;
    config.dbPassword = "masterkey";
    config.logFile = config.dataFolder + "/bench-reports-service.log";
    config.access = {{kToken, kEmail}};
    config.finish();
    // The central database is created only when missing.
    service::createCentralIfMissing(config);
    service::Service svc(config);
    svc.start();
    QTemporaryDir folder;
    // The program folder points at a temporary folder while the client's ini is written, and is
    // reset to empty at the end.
    core::setProgramFolder(folder.path());
    core::IniFile ini;
    ini.writeString("serverjson", "hosts", QString("http://127.0.0.1:%1").arg(svc.port()));
    ini.writeString("serverjson", "notoken", kToken);
    ini.writeString("serverjson", "email", kEmail);
    ini.writeString("serverjson", "namadb", "Cabang/" + fileName);
    // Signs in as the demo user at the first bench office; without a session the requests would
    // not be answered, so failure throws.
    if (!signInToService("DEMO", "demo", nokant))
        throw core::Error(QStringLiteral("the demo user cannot sign in"));
    Database db(path, {"user_name=SYSDBA", "password=masterkey"});
    std::vector<double> floors;
    std::vector<AgingRun> runs;
    // Floor and whole report alternate within each round so both are taken under similar cache
    // conditions.
    for (int i = 0; i < 3; ++i) {
        floors.push_back(agingFloor(db));
        runs.push_back(agingRun());
    }
    std::sort(floors.begin(), floors.end());
    const double floor = floors[1];
    // The median run as a whole by total time, so its served, read, rows and pages figures are
    // those of that same run.
    const AgingRun run = median<AgingRun>(runs, [](const AgingRun& r) { return r.total(); });
    figure("aging: its query alone (the floor)", floor, -1, "median of 3, every row fetched");
    // The ratio over the floor is printed beside the goal: a report of 1.000 s over a floor of
    // 0.800 s prints "1.25 times", within 1.3.
    figure("aging: the whole report, to its first page", run.total(), -1,
           QString("%1 rows, %2 pages; answered after %3 s, read after %4 s; %5 times the floor "
                   "(goal 1.3)")
               .arg(run.rows)
               .arg(run.pages)
               .arg(run.served, 0, 'f', 3)
               .arg(run.read, 0, 'f', 3)
               .arg(run.total() / floor, 0, 'f', 2));
    figure("  then every page made (print, save, export)", run.everyPage, -1, "");
    // Stopped only after all three runs and the printed figures.
    svc.stop();
    core::setProgramFolder({});
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made so the report machinery can run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir = "benchdata";
    bool generate = false;
    QString only; // one report: outstanding, ledger, recap or aging
    const QStringList args = app.arguments();
    // Any unknown argument, or --dir or --only without a value, prints the usage and exits with 2.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--generate")
            generate = true;
        else if (args[i] == "--only" && i + 1 < args.size())
            only = args[++i];
        else {
            std::fprintf(stderr, "usage: wivsar-reports-bench [--dir DIR] [--generate] "
                                 "[--only outstanding|ledger|recap|aging]\n");
            return 2;
        }
    }
    // An empty --only selects every report; otherwise only the named one runs.
    const auto wanted = [&](const char* report) { return only.isEmpty() || only == report; };
    try {
        // Chosen before any database is opened.
        useEmbeddedEngine();
        // The first office of the bench size is the branch every figure reads.
        const auto office = demodata::officesFor(demodata::Size::Bench).front();
        const QString path = QDir(dir).absoluteFilePath("Cabang/" + office.fileName);
        // Data is written when asked for or when the branch file is missing.
        if (generate || !QFileInfo::exists(path)) {
            demodata::Options options;
            options.size = demodata::Size::Bench;
            options.outDir = dir;
            demodata::generate(options);
        }
        Database db(path, {"user_name=SYSDBA", "password=masterkey"});
        {
            Transaction tr(db);
            // The three counts come from one row of rdb$database, so a single select gives
            // members, running financings (stspyd = '1') and ledger rows.
            const auto counts = tr.select(
                "select (select count(*) from anggota), (select count(*) from pyd_mast where "
                "stspyd = '1'), (select count(*) from gl_hstrn) from rdb$database");
            std::printf("database %s: %lld members, %lld running financings, %lld ledger rows\n",
                        qPrintable(path), (long long)counts[0][0].toInt(),
                        (long long)counts[0][1].toInt(), (long long)counts[0][2].toInt());
        }
        const auto readOnly = TransactionOptions::readOnlyReadCommitted();

        if (wanted("outstanding")) {
            Transaction tr(db, readOnly);
            QElapsedTimer t;
            t.start();
            rpt_sisapby::OutstandingData data(tr);
            auto heading = std::make_shared<report::RowsSource>(
                QStringList{"NMLEMB", "TGLSEK", "NMKANT"}, std::vector<Row>{data.heading()});
            ui::MemTable list(rpt_sisapby::outstandingFields());
            data.fill(list, {});
            // read covers the heading and the filled list; total continues on the same timer, so
            // it includes read plus the build.
            const double read = seconds(t);
            const auto built = build(rpt_sisapby::outstandingLayout(), list, heading);
            const double total = seconds(t);
            // Our time and isql-fb's time of the same query text stand on one line.
            figure("outstanding, all accounts, to its first page", total,
                   isql(path, {outstanding::qry_outstanding.join("\n")}),
                   QString("%1 rows read in %2 s, %3 pages")
                       .arg(list.rowCount())
                       .arg(read, 0, 'f', 3)
                       .arg(built->pageCount()));
            // Only isql-fb's time of the oracle text is taken; our column shows dashes.
            figure("  the same list by its original text", -1,
                   isql(path, {oracle::qry_outstanding.join("\n")}), "");
        }
        if (wanted("ledger")) ledgerFigures(db);
        if (wanted("recap")) {
            // The heading with the divisors is read when the window opens; a run reads the
            // list and builds the report.
            Transaction tr(db, readOnly);
            QElapsedTimer t;
            t.start();
            rpt_pbyguna::RecapData data(tr);
            const Row headingRow = data.heading();
            // The heading time is kept as the opening figure, then the timer restarts so a run
            // excludes it.
            const double opening = seconds(t);
            auto heading = std::make_shared<report::RowsSource>(
                QStringList{"NOKANT", "NMKANT", "NMLEMB", "TGLSEK", "TOTANGPRO", "TOTOUTPRO",
                            "TOTANGINV", "TOTOUTINV"},
                std::vector<Row>{headingRow});
            t.restart();
            ui::MemTable list(rpt_pbyguna::rektujuFields());
            // The divisors are taken from the heading row, so the list cannot be filled before the
            // heading is read.
            data.fill(list, rpt_pbyguna::RecapData::divisorsOf(headingRow));
            const auto built = build(rpt_pbyguna::recapLayout(), list, heading);
            const double total = seconds(t);
            figure("purpose recap, a run", total,
                   isql(path, {recap::qry_peruntukan.join("\n"), recap::qry_pembiayaan.join("\n"),
                               recap::qry_anggota.join("\n"), recap::qry_kantor.join("\n")}),
                   QString("%1 rows, %2 pages").arg(list.rowCount()).arg(built->pageCount()));
            figure("purpose recap heading, on opening", opening,
                   isql(path, {recap::qrl_nmlemb.join("\n")}), "");
            figure(
                "  the same recap by its original texts", -1,
                isql(path, {oracle::qrl_nmlemb_recap.join("\n"), oracle::qry_rektuju.join("\n")}),
                "heading and list");
        }
        // The aging report goes through a service started for it, with the bench office's file and
        // code.
        if (wanted("aging")) agingFigures(dir, path, office.fileName, office.nokant);
        return 0;
    } catch (const std::exception& e) {
        // Any std::exception ends the run with exit code 1 after its message.
        std::fprintf(stderr, "wivsar-reports-bench: %s\n", e.what());
        return 1;
    }
}
