// Benchmark of many clients saving at once (not a test; prints figures): N users, each
// on a kept-alive connection of its own, save one transaction of a group of their own
// branch at the same moment (notran, post_mast, del_detl, a post_detl per member,
// post_selesai), in a few runs. Prints per run the slowest request, the 99th percentile
// and the answers other than 200 (a 500 among them is a fault).
//
//   wivsar-save-bench --data DIR [--clients 32] [--runs 3] [--saves 1] [--one-group yes]
// DIR holds demo or bench data (wivsar-demodata --size demo|bench --out DIR); when it
// holds no branch database the generator next to this program creates bench data there.
// The users BENCH01, BENCH02, ... (password "bench") are added to its central database.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bench_data.h"
#include "core/db/database.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/password.h"
#include "lib/service.h"
#include "requests.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using servicetest::Pairs;

namespace {

using servicebench::kEmail;
using servicebench::kToken;
// Password each BENCHnn user is created with in addBenchUsers, stored only as the hash from
// service::hashPassword, and sent in plain with every sign-in request in main.
const char* kPassword = "bench";

// One group, named by village and group id, with the member rows set_inptran returned for it; each
// client that saves it posts one post_detl per row.
struct Group {
    std::string iddesa, idmajelis;
    // A JSON array whose size is also sent as jumlah to post_selesai, so that count always matches
    // the lines posted.
    json rows; // set_inptran of the group
};

// What one run saw: every request's time, and the answers other than 200 by status.
struct Seen {
    // Guards every field below, because all client threads of a run call add on the same Seen.
    std::mutex mutex;
    // Every request's time, whatever its status; main sorts a copy for the 99th percentile and
    // counts those above 1000 ms.
    std::vector<double> times; // ms
    double slowest = 0;
    std::string slowestPath;
    // A std::map, so the printed list of answers other than 200 comes out in ascending status
    // order.
    std::map<int, int> statuses; // other than 200
    // Holds at most five texts of the form path, status, body, printed under the run's line.
    std::vector<std::string> failures;

    // Records one finished request under the lock: its time always, the slowest time and path if
    // it beats the current one, and for a status other than 200 a count per status and possibly a
    // failure text.
    void add(const std::string& path, double ms, int status, const std::string& body) {
        std::lock_guard lock(mutex);
        times.push_back(ms);
        if (ms > slowest) {
            slowest = ms;
            slowestPath = path;
        }
        if (status != 200) {
            ++statuses[status];
            // Only the first five failures keep their text, so a run with hundreds of errors still
            // prints a short listing while the counts per status keep growing.
            if (failures.size() < 5)
                failures.push_back(path + " " + std::to_string(status) + " " + body);
        }
    }
};

// The benchmark's client, counting every request in `seen`.
class BenchClient : public servicebench::BenchClient {
  public:
    using servicebench::BenchClient::BenchClient;
    // The answer body, or null when the status was not 200 (counted in `seen`).
    json get(const std::string& path, const Pairs& pairs, Seen* seen = nullptr) {
        // The base get is handed &sent, and sent's ms, status and body are what gets recorded.
        Sent sent;
        json answer = servicebench::BenchClient::get(path, pairs, &sent);
        // Calls without a Seen (setup, sign-in, cleanup) are not counted, so each run's figures
        // cover only the timed saves.
        if (seen) seen->add(path, sent.ms, sent.status, sent.body);
        return answer;
    }
};

// The users BENCH01.. with access to every office and every menu entry.
void addBenchUsers(const service::Config& config, int count) {
    // All users are written in one transaction, committed once after the loop.
    core::db::Database db(config.central, config.databaseParams());
    core::db::Transaction tr(db);
    const QString hash = service::hashPassword(kPassword);
    for (int i = 1; i <= count; ++i) {
        // Zero padded to two digits: i = 7 gives BENCH07. main clamps clients to 99 and builds the
        // same ids with %02d, so both sides agree.
        const QString id = QStringLiteral("BENCH%1").arg(i, 2, 10, QChar('0'));
        // An existing user is skipped whole, so a later run with the same or fewer clients inserts
        // nothing, and an existing user's access rows are left as they are.
        if (!tr.select("select 1 from pengguna where userid = :u", {{"u", id}}).empty()) continue;
        tr.execute("insert into pengguna (userid, nmuser, sandi, stuser, signos)"
                   " values (:u, :u, :sandi, '1', 'T')",
                   {{"u", id}, {"sandi", hash}});
        // Access covers the offices and menu entries present now; rows added to kantor or menu
        // later are not granted.
        tr.execute("insert into akses_kantor (userid, nokant) select :u, nokant from kantor",
                   {{"u", id}});
        tr.execute("insert into akses_menu (userid, idmenu) select :u, idmenu from menu",
                   {{"u", id}});
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString data;
    int clients = 32, runs = 3, saves = 1;
    bool oneGroup = false; // every client saves the largest group
    // Options are read in pairs. A trailing option without a value and any unknown option are
    // ignored. clients stays within 1..99 to fit the two-digit ids, and saves within 1..4, below
    // the five numbers a user may draw in 10 s.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--data")
            data = argv[i + 1];
        else if (option == "--clients")
            clients = std::clamp(std::atoi(argv[i + 1]), 1, 99);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--saves")
            saves = std::clamp(std::atoi(argv[i + 1]), 1, 4);
        else if (option == "--one-group")
            oneGroup = std::string(argv[i + 1]) == "yes";
    }
    // Only --data is required; a missing value returns 2, against 1 for a failure during the run.
    if (data.isEmpty()) {
        std::fprintf(stderr,
                     "usage: wivsar-save-bench --data DIR [--clients 32] [--runs 3] [--saves 1]\n");
        return 2;
    }
    try {
        servicebench::prepareData(data);
        service::Config config;
        config.dataFolder = data;
        // Port 0 leaves the choice to the service, and the real port is read back after start.
        config.port = 0;
        config.dbPassword = "masterkey";
        config.logFile = data + "/save-bench-service.log";
        config.access = {{kToken, kEmail}};
        config.finish();
        service::createCentralIfMissing(config);
        // Users are added before the service starts, one for each client.
        addBenchUsers(config, clients);
        service::Service svc(config);
        svc.start();
        const int port = svc.port();

        // The first branch database in name order is the one every client saves into.
        const QStringList files = QDir(data + "/Cabang").entryList(QDir::Files, QDir::Name);
        const std::string namadb = "Cabang/" + files.first().toStdString();
        BenchClient setup(port, namadb);
        std::string nokant;
        // nokant is the office whose NAMADB names the chosen database; it stays empty if none
        // does.
        for (const json& office : setup.get("/login/lis_kantor.php", {}))
            if ("Cabang/" + office.at("NAMADB").get<std::string>() == namadb)
                nokant = office.at("NOKANT");
        // Signs off first (signos T, empty office), whatever an earlier run left, without checking
        // that answer. It then checks the password for the office and signs on with Y, throwing if
        // either of these answers is null.
        auto signIn = [&](BenchClient& c, const std::string& user) {
            c.get("/login/upd_signos.php",
                  {{"userid", user}, {"paswrd", kPassword}, {"signos", "T"}, {"nokant", ""}});
            if (c.get("/login/cek_user.php",
                      {{"userid", user}, {"paswrd", kPassword}, {"nokant", nokant}})
                    .is_null() ||
                c.get(
                     "/login/upd_signos.php",
                     {{"userid", user}, {"paswrd", kPassword}, {"signos", "Y"}, {"nokant", nokant}})
                    .is_null())
                throw std::runtime_error("cannot sign in as " + user);
        };
        signIn(setup, "BENCH01");
        // The first two fields of TGLSEK swap places: characters 3–4, then 0–1, then 6–9.
        const std::string today = setup.get("/login/set_tanggal.php", {}).at("TGLSEK");
        const std::string tgltra =
            today.substr(3, 2) + "/" + today.substr(0, 2) + "/" + today.substr(6, 4);
        // The KDTELR of the first entry set_kas returns, sent with every post_mast.
        const std::string kdtelr = setup.get("/inp_trans/set_kas.php", {}).at(0).at("KDTELR");

        // A group with members for every client, in turn.
        std::vector<Group> groups;
        // Groups with members are gathered across villages until there is one per client. With
        // --one-group every group is read so that the largest can be found. Two breaks are needed,
        // because the inner one only leaves the inner loop.
        for (const json& desa : setup.get("/inp_trans/set_desa.php", {})) {
            for (const json& g :
                 setup.get("/inp_trans/set_rumpun.php", {{"iddesa", desa.at("IDDESA")}})) {
                Group group{desa.at("IDDESA"), g.at("IDMAJELIS"), nullptr};
                group.rows =
                    setup.get("/inp_trans/set_inptran.php", {{"iddesa", group.iddesa},
                                                             {"idmajelis", group.idmajelis},
                                                             {"notran", ""},
                                                             {"tgltra", tgltra}});
                if (!group.rows.empty()) groups.push_back(std::move(group));
                if (int(groups.size()) == clients && !oneGroup) break;
            }
            if (int(groups.size()) == clients && !oneGroup) break;
        }
        if (groups.empty()) throw std::runtime_error("no group with members");
        // max_element keeps the first of equally large groups.
        if (oneGroup) {
            auto largest =
                std::max_element(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
                    return a.rows.size() < b.rows.size();
                });
            groups = {*largest};
        }
        // Client i saves group i mod groups.size(): with 32 clients and 10 groups, groups 0 and 1
        // are saved four times each and groups 2–9 three times each.
        size_t lines = 0;
        for (int i = 0; i < clients; ++i)
            lines += groups[size_t(i) % groups.size()].rows.size();
        std::printf("bench: %s, %d clients saving at once, %d save(s) each per run, %zu groups,"
                    " %zu member lines per round\n",
                    namadb.c_str(), clients, saves, std::min(groups.size(), size_t(clients)),
                    lines);
        std::fflush(stdout);

        // One kept-alive client per user, signed in once and reused by every run.
        std::vector<std::unique_ptr<BenchClient>> desks;
        std::vector<std::string> users;
        for (int i = 1; i <= clients; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "BENCH%02d", i);
            users.push_back(id);
            desks.push_back(std::make_unique<BenchClient>(port, namadb));
            signIn(*desks.back(), id);
        }
        // Each client's thread writes only its own vector, so no lock is needed. These numbers are
        // deleted after the last run.
        std::vector<std::vector<std::string>> saved(static_cast<size_t>(clients));
        Clock::time_point lastRun;
        for (int run = 1; run <= runs; ++run) {
            // A user draws at most 5 numbers in 10 s.
            if (run > 1 && saves > 1)
                std::this_thread::sleep_until(lastRun + std::chrono::milliseconds(10500));
            lastRun = Clock::now();
            Seen seen;
            // Every thread waits at the barrier until all clients have arrived, so the saves start
            // at the same moment. wall still includes thread creation, because t0 is taken before
            // it.
            std::barrier start(clients);
            std::vector<std::thread> threads;
            const auto t0 = Clock::now();
            for (int i = 0; i < clients; ++i)
                threads.emplace_back([&, i] {
                    BenchClient& c = *desks[size_t(i)];
                    const Group& g = groups[size_t(i) % groups.size()];
                    start.arrive_and_wait();
                    for (int s = 0; s < saves; ++s) {
                        const json number = c.get("/notran.php", {}, &seen);
                        // Without a number the save is skipped; the failed notran request is
                        // already counted in seen.
                        if (number.is_null()) continue;
                        const std::string notran = number.at("ONOTRAN");
                        // Recorded before the save's requests, so even a partly saved transaction
                        // is deleted at the end.
                        saved[size_t(i)].push_back(notran);
                        c.get("/inp_trans/post_mast.php",
                              {{"notran", notran},
                               {"norefs", "BENCH"},
                               {"tglbyr", tgltra},
                               {"iddesa", g.iddesa},
                               {"idmajelis", g.idmajelis},
                               {"kdtelr", kdtelr},
                               {"idinpt", users[size_t(i)]}},
                              &seen);
                        c.get("/inp_trans/del_detl.php", {{"notran", notran}}, &seen);
                        for (const json& row : g.rows)
                            c.get("/inp_trans/post_detl.php", servicebench::memberLine(notran, row),
                                  &seen);
                        // jumlah is the number of member lines just posted.
                        c.get("/inp_trans/post_selesai.php",
                              {{"notran", notran}, {"jumlah", std::to_string(g.rows.size())}},
                              &seen);
                    }
                });
            for (auto& t : threads)
                t.join();
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            std::vector<double> times = seen.times;
            std::sort(times.begin(), times.end());
            // The index size*99/100 is always below size: 200 times give index 198, and under 100
            // times it is the last one, the slowest.
            const double p99 = times.empty() ? 0 : times[times.size() * 99 / 100];
            std::string other;
            for (const auto& [status, count] : seen.statuses)
                other += " " + std::to_string(count) + " x " + std::to_string(status);
            std::printf(
                "run %d: %zu requests in %.2f s; slowest %.1f ms (%s), p99 %.1f ms;"
                " answers other than 200:%s; 500: %d; over 1 s: %ld\n",
                run, times.size(), wall, seen.slowest, seen.slowestPath.c_str(), p99,
                other.empty() ? " none" : other.c_str(),
                seen.statuses.count(500) ? seen.statuses[500] : 0,
                long(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000; })));
            for (const std::string& f : seen.failures)
                std::printf("  %s\n", f.c_str());
            std::fflush(stdout);
        }
        // The saved transactions are removed again, so that runs on the same data match.
        for (int i = 0; i < clients; ++i)
            for (const std::string& notran : saved[size_t(i)])
                desks[size_t(i)]->get("/inp_trans/del_mast.php", {{"notran", notran}});
        // Signs every user off (signos T, no office) before the service stops.
        for (int i = 0; i < clients; ++i)
            desks[size_t(i)]->get("/login/upd_signos.php", {{"userid", users[size_t(i)]},
                                                            {"paswrd", kPassword},
                                                            {"signos", "T"},
                                                            {"nokant", ""}});
        svc.stop();
        return 0;
    } catch (const std::exception& e) {
        // Any exception, including a failed sign-in or an empty group list, ends the bench with
        // status 1.
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
