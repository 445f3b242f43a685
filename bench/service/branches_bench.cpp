// Benchmark of one service instance serving many branches (not a test; prints figures):
// the wivsar-service program on 2, 10 and 50 branch databases (copies of one demo
// branch), once on the embedded engine and once behind a Firebird server (when
// installed; scripts/firebird-server with a folder and port of its own), each with the
// caps on database attachments given (--attachments, 32 and 64: half the service's
// default and the default) and without one. Clients spread
// their requests over every branch in turn (the member rows of a group, the pending
// list, and a whole save now and then), once every branch was asked once; prints per run the
// requests per second, the median and 99th percentile of a request, and, at the end of the load and
// after 5 s idle, the service's resident memory and threads and the database attachments it holds
// (the embedded engine: database files it holds open; a server: its mon$attachments).
//
//   wivsar-branches-bench [--counts 2,10,50] [--clients 8] [--seconds 3] [--size demo|tiny]
//                         [--attachments 32,64]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bench_data.h"
#include "core/db/database.h"
#include "core/formats.h"
#include "firebird_server.h"
#include "lib/central.h"
#include "requests.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using servicebench::kEmail;
using servicebench::kToken;

namespace {

// Password of SYSDBA for the branch copies and the central database, on both engines; the
// generated source itself is read with masterkey.
const char* const kDbPassword = "bench";
// The number of branch copies made for each engine, and the upper bound of --counts.
const int kMaxBranches = 50;

// Two-digit, zero-padded names: 7 gives "B07.FDB", 50 gives "B50.FDB".
QString branchName(int i) {
    return QStringLiteral("B%1.FDB").arg(i, 2, 10, QChar('0'));
}

// "VmRSS" (MB) or "Threads" of a process.
double procStatus(qint64 pid, const char* field) {
    // Reads the process's Linux /proc status; an unreadable file or a missing field gives -1.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) {
            // The number after "Field:" is its first token: "VmRSS:   204800 kB" gives 204800,
            // divided by 1024 into 200 MB; Threads is returned as is.
            const double value =
                line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ')[0].toDouble();
            return std::strcmp(field, "VmRSS") == 0 ? value / 1024 : value;
        }
    return -1;
}

// The branch database files a process holds open (the embedded engine's attachments).
int openDatabaseFiles(qint64 pid) {
    int count = 0;
    // Each descriptor under /proc/<pid>/fd is a link; only targets with "/Cabang/B" count, so the
    // central database is left out.
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/%1/fd").arg(pid))
             .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().contains("/Cabang/B")) ++count;
    return count;
}

// dir is the engine's own folder; prefix is put in front of every database path, the folder itself
// for the embedded engine and the server's prefix otherwise.
struct Setup {
    QString dir, prefix;
    bool server = false;
    QStringList params() const {
        return {"user_name=SYSDBA", QStringLiteral("password=") + kDbPassword};
    }
};

// The attachments of the branch databases on the server, but this one's own.
int serverAttachments(const Setup& s, int branches) {
    int count = 0;
    for (int i = 1; i <= branches; ++i) {
        // Each branch is opened in turn by this process, and its own attachment is excluded by the
        // current_connection test.
        core::db::Database db(s.prefix + "Cabang/" + branchName(i), s.params());
        core::db::Transaction tr(db);
        count += int(tr.select("select count(*) from mon$attachments where mon$system_flag = 0"
                               " and mon$attachment_id <> current_connection")
                         .at(0)[0]
                         .toInt());
        tr.commit();
    }
    return count;
}

// What the load asks for: a group with members, the branch's day and a cash account.
struct Load {
    // All kept as trimmed text; the day is formatted as MM/dd/yyyy, as the requests send it.
    std::string iddesa, idmajelis, tgltra, kdtelr;
};

Load loadOf(const QString& branch, const QStringList& params) {
    core::db::Database db(branch, params);
    core::db::Transaction tr(db);
    // The first group by idmajelis with 10 to 40 members whose stsanggota is not '2'.
    const auto group =
        tr.select("select first 1 m.iddesa, m.idmajelis from majelis m where"
                  " (select count(*) from anggota a where a.idmajelis = m.idmajelis"
                  " and a.stsanggota <> '2') between 10 and 40 order by m.idmajelis");
    const auto day = tr.select("select tglsek from pas_hprs");
    const auto cash = tr.select("select first 1 kdtelr from gl_teler order by kdtelr");
    tr.commit();
    const QDate d = core::dateOf(day.at(0)[0].toDateTime());
    return {group.at(0)[0].toText().trimmed().toStdString(),
            group.at(0)[1].toText().trimmed().toStdString(), d.toString("MM/dd/yyyy").toStdString(),
            cash.at(0)[0].toText().trimmed().toStdString()};
}

struct Figures {
    // Times in milliseconds, memory in MB; the Idle fields are taken after 5 s without load.
    double perSecond = 0, p50 = 0, p99 = 0, rss = 0, rssIdle = 0, threads = 0, threadsIdle = 0;
    int attachments = 0, attachmentsIdle = 0, failed = 0;
};

// One service process per run, given the attachment cap; it is stopped before returning, so runs
// do not share a process.
Figures run(const Setup& s, const Load& load, int branches, int clients, int seconds, int cap) {
    QProcess service;
    service.start(QCoreApplication::applicationDirPath() + "/wivsar-service",
                  {"--prefix", s.prefix, "--db-user", "SYSDBA", "--db-password", kDbPassword,
                   "--access", QStringLiteral("%1,%2").arg(kToken, kEmail), "--port", "0",
                   "--attachments", QString::number(cap), "--log", s.dir + "/service.log"});
    int port = 0;
    // With port 0 the port is learned from the service's output; output is accumulated because the
    // line may arrive in pieces. Each wait lasts up to 30 s, and without a match the run throws
    // with what the service wrote.
    const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    QByteArray said;
    while (port == 0 && service.waitForReadyRead(30000)) {
        said += service.readAll();
        if (auto m = listening.match(QString::fromUtf8(said)); m.hasMatch())
            port = m.captured(1).toInt();
    }
    if (port == 0) throw std::runtime_error("the service did not start: " + said.toStdString());

    // Every client signs in; once each branch was asked once (its lists and member rows
    // read), each client asks each branch in turn.
    std::vector<std::unique_ptr<servicebench::BenchClient>> desks;
    // One client per desk, each signed in as BENCHnn, the names the central database was created
    // with.
    for (int c = 0; c < clients; ++c) {
        desks.push_back(std::make_unique<servicebench::BenchClient>(port));
        servicebench::BenchClient& http = *desks.back();
        const std::string user =
            "BENCH" + QStringLiteral("%1").arg(c + 1, 2, 10, QChar('0')).toStdString();
        // (signed out first: a user signed on gets no new session)
        http.get("/login/upd_signos.php",
                 {{"userid", user}, {"paswrd", "bench"}, {"signos", "T"}, {"nokant", ""}});
        // Sign-in is the user check, then signos Y at office 0001; a null answer from either
        // throws.
        if (http.get("/login/cek_user.php",
                     {{"userid", user}, {"paswrd", "bench"}, {"nokant", "0001"}})
                .is_null() ||
            http.get("/login/upd_signos.php",
                     {{"userid", user}, {"paswrd", "bench"}, {"signos", "Y"}, {"nokant", "0001"}})
                .is_null())
            throw std::runtime_error("cannot sign in as " + user);
    }
    // The first desk asks each branch once before the load starts; these requests are not timed.
    for (int b = 1; b <= branches; ++b)
        desks.front()->get("/inp_trans/set_inptran.php",
                           {{"namadb", "Cabang/" + branchName(b).toStdString()},
                            {"iddesa", load.iddesa},
                            {"idmajelis", load.idmajelis},
                            {"notran", ""},
                            {"tgltra", load.tgltra}});
    // One vector of times per client, so the threads record without a lock; only the failure count
    // is shared, as an atomic.
    std::vector<std::vector<double>> times(static_cast<size_t>(clients));
    std::atomic<int> failed = 0;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            servicebench::BenchClient& http = *desks[size_t(c)];
            const std::string user =
                "BENCH" + QStringLiteral("%1").arg(c + 1, 2, 10, QChar('0')).toStdString();
            // Set 10 s in the past so a client may save on its first round.
            auto lastSave = Clock::now() - std::chrono::seconds(10);
            // k starts at the client's index, so clients begin on different branches: with 10
            // branches, client 3 starts on B04 and then moves one branch each round.
            for (int k = c; Clock::now() < until; ++k) {
                const std::string namadb = "Cabang/" + branchName(1 + k % branches).toStdString();
                // one request of this branch, timed
                const auto ask = [&](const std::string& path, servicetest::Pairs pairs) {
                    pairs.insert(pairs.begin(), {"namadb", namadb});
                    servicebench::BenchClient::Sent sent;
                    const json answer = http.get(path, pairs, &sent);
                    times[size_t(c)].push_back(sent.ms);
                    // Every request is timed, failed or not; a null answer (no answer or a status
                    // other than 200) is counted as a failure.
                    if (answer.is_null()) ++failed;
                    return answer;
                };
                const json rows = ask("/inp_trans/set_inptran.php", {{"iddesa", load.iddesa},
                                                                     {"idmajelis", load.idmajelis},
                                                                     {"notran", ""},
                                                                     {"tgltra", load.tgltra}});
                ask("/inp_trans/set_mast.php", {{"idinpt", user}, {"iddesa", "%"}});
                // a whole save now and then (a user draws 5 numbers in 10 s at most)
                if (rows.is_null() || Clock::now() - lastSave < std::chrono::seconds(2)) continue;
                lastSave = Clock::now();
                const json number = ask("/notran.php", {});
                if (number.is_null()) continue;
                const std::string notran = number.at("ONOTRAN");
                // A save is its master, deleting the existing lines, one line per member row, then
                // post_selesai with the number of lines.
                ask("/inp_trans/post_mast.php", {{"notran", notran},
                                                 {"norefs", "BENCH"},
                                                 {"tglbyr", load.tgltra},
                                                 {"iddesa", load.iddesa},
                                                 {"idmajelis", load.idmajelis},
                                                 {"kdtelr", load.kdtelr},
                                                 {"idinpt", user}});
                ask("/inp_trans/del_detl.php", {{"notran", notran}});
                for (const json& row : rows)
                    ask("/inp_trans/post_detl.php", servicebench::memberLine(notran, row));
                ask("/inp_trans/post_selesai.php",
                    {{"notran", notran}, {"jumlah", std::to_string(rows.size())}});
            }
        });
    for (auto& t : threads)
        t.join();

    Figures f;
    std::vector<double> all;
    for (const auto& t : times)
        all.insert(all.end(), t.begin(), t.end());
    std::sort(all.begin(), all.end());
    f.failed = failed;
    if (!all.empty()) {
        // Requests per second of the whole run, over all clients.
        f.perSecond = double(all.size()) / seconds;
        f.p50 = all[all.size() / 2];
        // With 1000 requests the 99th percentile is index 990; with 50, the min keeps it at 49,
        // the last.
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    const qint64 pid = service.processId();
    const auto attachments = [&] {
        return s.server ? serverAttachments(s, branches) : openDatabaseFiles(pid);
    };
    f.rss = procStatus(pid, "VmRSS");
    f.threads = procStatus(pid, "Threads");
    f.attachments = attachments();
    // Load figures are taken just after the clients stop; the idle ones 5 s later.
    std::this_thread::sleep_for(std::chrono::seconds(5)); // idle attachments close after 3 s
    f.rssIdle = procStatus(pid, "VmRSS");
    f.threadsIdle = procStatus(pid, "Threads");
    f.attachmentsIdle = attachments();
    service.terminate();
    service.waitForFinished(30000);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts{2, 10, 50};
    int clients = 8, seconds = 3;
    std::vector<int> caps{32, 64};
    QString size = "demo";
    // Options come in pairs; an option without a value is left out, and an unknown one is passed
    // over.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == "--counts") {
            counts.clear();
            for (const QString& n : value.split(','))
                counts.push_back(std::clamp(n.toInt(), 1, kMaxBranches));
        } else if (option == "--clients")
            clients = std::clamp(value.toInt(), 1, 99);
        else if (option == "--seconds")
            seconds = std::max(1, value.toInt());
        else if (option == "--size")
            size = value;
        else if (option == "--attachments") {
            caps.clear();
            for (const QString& n : value.split(','))
                caps.push_back(std::max(4, n.toInt()));
        }
    }
    try {
        core::db::useEmbeddedEngine();
        QTemporaryDir work;
        // One demo branch, copied for every office.
        const QString source = work.path() + "/source";
        QProcess generate;
        generate.setStandardOutputFile(QProcess::nullDevice());
        generate.start(QCoreApplication::applicationDirPath() + "/wivsar-demodata",
                       {"--size", size, "--out", source, "--seed", "1"});
        // Generation may take ten minutes at most; a timeout or a nonzero exit ends the benchmark.
        if (!generate.waitForFinished(600000) || generate.exitCode() != 0)
            throw std::runtime_error("wivsar-demodata failed");
        // Sorted by size, reversed, so the first entry is the smallest branch file.
        QStringList made =
            QDir(source + "/Cabang").entryList({"*.fdb"}, QDir::Files, QDir::Size | QDir::Reversed);
        const QString branch = source + "/Cabang/" + made.first(); // the smaller office
        // The load's group, day and cash account are read once from the source and hold for every
        // copy.
        const Load load = loadOf(branch, {"user_name=SYSDBA", "password=masterkey"});
        std::printf("branches: copies of %s (%.1f MB), %d clients, %d s per run\n",
                    qPrintable(made.first()), double(QFileInfo(branch).size()) / 1e6, clients,
                    seconds);

        std::vector<Setup> setups;
        std::unique_ptr<servicetest::FirebirdServer> firebird;
        for (bool server : {false, true}) {
            // The server setup runs only when /usr/sbin/fbguard exists; otherwise only the
            // embedded one is measured.
            if (server && !QFile::exists("/usr/sbin/fbguard")) break;
            Setup s;
            s.server = server;
            s.dir = work.path() + (server ? "/server" : "/embedded");
            QDir().mkpath(s.dir + "/Cabang");
            QDir().mkpath(s.dir + "/Pusat");
            // All 50 copies are made for each engine whatever --counts asks, so each run finds its
            // branches already there.
            for (int i = 1; i <= kMaxBranches; ++i)
                QFile::copy(branch, s.dir + "/Cabang/" + branchName(i));
            s.prefix = s.dir + "/";
            if (server) {
                // stopped when the benchmark ends
                firebird =
                    std::make_unique<servicetest::FirebirdServer>(s.dir + "/fbserver", kDbPassword);
                if (!firebird->start())
                    throw std::runtime_error("the Firebird server did not start");
                s.prefix = firebird->prefix(s.dir);
            }
            std::vector<service::Office> offices;
            // Office codes 0001 to 0050 match the branch files B01 to B50.
            for (int i = 1; i <= kMaxBranches; ++i)
                offices.push_back({QStringLiteral("%1").arg(i, 4, 10, QChar('0')),
                                   QStringLiteral("KANTOR %1").arg(i), branchName(i)});
            std::vector<service::DemoUser> users;
            for (int c = 1; c <= clients; ++c)
                users.push_back({QStringLiteral("BENCH%1").arg(c, 2, 10, QChar('0')), "Bench",
                                 "bench", "1", true});
            service::Central::create(s.prefix + "Pusat/WIVSAR.FDB", s.params(), offices, {}, users);
            setups.push_back(s);
        }

        std::printf("%-8s %-8s %-6s %9s %7s %7s %15s %13s %15s\n", "engine", "cap", "branches",
                    "req/s", "p50 ms", "p99 ms", "RSS MB load/idle", "threads", "attachments");
        // A one-second run on two branches with the first cap, its figures discarded.
        run(setups.front(), load, 2, clients, 1, caps.front()); // warms the machine up
        // Cap 0 stands for no cap; it is printed as "none" and given to the service as 10000.
        caps.push_back(0);                                      // none
        for (const Setup& s : setups)
            for (int cap : caps)
                for (int n : counts) {
                    // Every engine is run with every cap at every branch count.
                    const Figures f = run(s, load, n, clients, seconds, cap ? cap : 10000);
                    std::printf("%-8s %-8s %6d %9.0f %7.2f %7.2f %7.0f / %-7.0f %5.0f / %-5.0f %6d "
                                "/ %-6d%s\n",
                                s.server ? "server" : "embedded",
                                cap ? qPrintable(QString::number(cap)) : "none", n, f.perSecond,
                                f.p50, f.p99, f.rss, f.rssIdle, f.threads, f.threadsIdle,
                                f.attachments, f.attachmentsIdle, f.failed ? " (failures!)" : "");
                    std::fflush(stdout);
                }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-branches-bench: %s\n", e.what());
        return 1;
    }
}
