// Benchmark of the web service on loopback (not a test; prints figures):
//   - requests per second of a lookup (set_desa) and of set_inptran for the largest
//     group found, with N concurrent clients;
//   - the load time of that group by one client;
//   - the time of a whole save of it: notran, post_mast, del_detl, one post_detl per
//     member and post_selesai, each request on a new connection as the entry module
//     sends them, in the session of the DEMO user;
//   - beside nginx: requests/s and p99 of the office list and of the group's list;
//   - an office-list request while 16 clients send their header one line every 5 s and
//     200 connections sit idle; resident memory while 4 clients send a header with no end;
//   - one save sent through the core web client against the same requests to nginx, each
//     after the same pause; then that save sent again (a change of the pending
//     transaction) 5 times, or --resaves N times with where its time goes, and 3 new
//     saves without a pause (their numbers drawn before the timing), each time against
//     the same requests to nginx.
//
//   wivsar-service-bench --data DIR [--clients 8] [--seconds 3] [--saves 5] [--resaves 0]
// DIR holds demo data (wivsar-demodata --size demo|bench --out DIR); when it holds no
// branch database the generator next to this program creates bench data there. The
// first branch database gets a group "REMBUG BENCH 100" of 100 members (copies of
// existing members with their balances and running financing) unless it has one.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_data.h"
#include "core/db/database.h"
#include "core/web_client.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"
#include "requests.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using servicetest::Pairs;

namespace {

using servicebench::kEmail;
using servicebench::kToken;
// New transactions saved without a pause: within the limit of 5 numbers per user in 10 s.
constexpr int kFreshSaves = 3;
int port = 0;
std::string namadb;
std::string session; // the DEMO user's session, sent with every request

std::string target(const std::string& path, const Pairs& pairs) {
    Pairs all{{"token", kToken}, {"email", kEmail}, {"namadb", namadb}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    return path + servicetest::query(all);
}

json get(httplib::Client& client, const std::string& path, const Pairs& pairs = {}) {
    httplib::Headers headers;
    if (!session.empty()) headers.emplace("X-Wivsar-Session", session);
    auto res = client.Get(target(path, pairs).c_str(), headers);
    if (res && res->has_header("X-Wivsar-Session"))
        session = res->get_header_value("X-Wivsar-Session");
    if (!res || res->status != 200) {
        std::fprintf(stderr, "bench: %s failed (%d)\n", path.c_str(), res ? res->status : -1);
        std::exit(1);
    }
    return json::parse(res->body);
}

json getFresh(const std::string& path, const Pairs& pairs = {}) {
    httplib::Client client("127.0.0.1", port);
    return get(client, path, pairs);
}

// Adds the 100-member group to the branch database `file` when it is not there yet.
void ensureLargeGroup(const QString& file, const QStringList& params) {
    core::db::Database db(file, params);
    core::db::Transaction tr(db);
    if (!tr.select("select 1 from majelis where idmajelis = 'BENCH100'").empty()) return;
    auto place =
        tr.select("select first 1 iddesa, idkecamatan, kdtelr from majelis order by idmajelis");
    tr.execute(
        "insert into majelis (idmajelis, namamajelis, iddesa, idkecamatan, kdtelr, harikump)"
        " values ('BENCH100', 'REMBUG BENCH 100', :iddesa, :idkecamatan, :kdtelr, 1)",
        {{"iddesa", place.at(0)[0]}, {"idkecamatan", place.at(0)[1]}, {"kdtelr", place.at(0)[2]}});
    auto sources = tr.select(
        "select first 100 p.idanggota, p.nompyd from pyd_mast p"
        " join pyd_saldo s on s.nompyd = p.nompyd where p.stspyd = '1' order by p.nompyd");
    for (int i = 0; i < 100; ++i) {
        const auto& src = sources.at(size_t(i) % sources.size());
        const QString id = QString("B%1").arg(i, 9, 10, QChar('0'));
        const QString nompyd = QString("B%1").arg(i, 11, 10, QChar('0'));
        const std::vector<std::pair<QString, core::db::Value>> p{
            {"id", id}, {"src", src[0]}, {"k", 1 + i / 25}, {"nompyd", nompyd}, {"srcpyd", src[1]}};
        tr.execute("insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota, "
                   "alamat, fltabrc)"
                   " select :id, nama, 'BENCH100', :k, tglregis, '1', alamat, fltabrc from anggota"
                   " where idanggota = :src",
                   {p[0], p[1], p[2]});
        tr.execute("insert into anggota_saldo (idanggota, sawpkk, salpkk, sawmgo, salmgo, saw4pr, "
                   "sal4pr, sawskr,"
                   " salskr, sawbrc, salbrc) select :id, sawpkk, salpkk, sawmgo, salmgo, saw4pr, "
                   "sal4pr, sawskr,"
                   " salskr, sawbrc, salbrc from anggota_saldo where idanggota = :src",
                   {p[0], p[1]});
        tr.execute(
            "insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tglmohon, tgdrop, "
            "tglang, tgjtmp,"
            " plafon, margin, jwaktu, swaktu, angpkk, angmgn, angmgo, bay4pr, baykbj, baydpp, "
            "stspyd)"
            " select :nompyd, :id, kdprod, kdtuju, pydke, tglmohon, tgdrop, tglang, tgjtmp, "
            "plafon, margin,"
            " jwaktu, swaktu, angpkk, angmgn, angmgo, bay4pr, baykbj, baydpp, stspyd from pyd_mast"
            " where nompyd = :srcpyd",
            {p[3], p[0], p[4]});
        tr.execute("insert into pyd_saldo (nompyd, salpkk, salmgn, salcnt, tgbyat, hartgk)"
                   " select :nompyd, salpkk, salmgn, salcnt, tgbyat, hartgk from pyd_saldo where "
                   "nompyd = :srcpyd",
                   {p[3], p[4]});
    }
    tr.commit();
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void throughput(const char* label, int clients, double seconds, const std::string& path,
                const Pairs& pairs) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            while (!stop) {
                get(client, path, pairs);
                ++done;
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("%-44s %d clients: %ld requests in %.1f s = %.0f requests/s\n", label, clients,
                done.load(), elapsed, done / elapsed);
}

struct Load {
    double perSecond = 0, p99 = 0; // requests/s, 99th percentile in ms
};

// `clients` kept-alive connections to `at` asking for `path` as fast as answered.
Load measure(int at, int clients, double seconds, const std::string& path,
             const httplib::Headers& headers) {
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies{size_t(clients)};
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", at);
            client.set_keep_alive(true);
            while (!stop) {
                const auto t0 = Clock::now();
                auto res = client.Get(path.c_str(), headers);
                if (!res || res->status != 200) {
                    std::fprintf(stderr, "bench: %s failed\n", path.c_str());
                    break;
                }
                latencies[size_t(i)].push_back(ms(Clock::now() - t0));
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Load load;
    load.perSecond = double(all.size()) / elapsed;
    load.p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return load;
}

// nginx serving `files` (name, bytes) from a folder of its own on a free port, for as
// long as the object lives.
class Nginx {
  public:
    explicit Nginx(const std::vector<std::pair<std::string, std::string>>& files) {
        dir_ = QDir::tempPath() + "/wivsar-bench-nginx-" +
               QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(dir_ + "/www");
        QDir().mkpath(dir_ + "/logs");
        for (const auto& [name, bytes] : files) {
            QFile f(dir_ + "/www/" + QString::fromStdString(name));
            if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + name);
            f.write(bytes.data(), qint64(bytes.size()));
        }
        { // a free port: bound, read back and released
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof addr;
            ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
            port_ = ntohs(addr.sin_port);
            ::close(fd);
        }
        QFile conf(dir_ + "/nginx.conf");
        if (!conf.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write nginx.conf");
        conf.write(
            QStringLiteral("worker_processes 4; pid %1/nginx.pid; error_log %1/logs/error.log;\n"
                           "events { worker_connections 1024; }\n"
                           "http { access_log off; keepalive_requests 100000;\n"
                           "  client_body_temp_path %1; proxy_temp_path %1; fastcgi_temp_path %1;\n"
                           "  uwsgi_temp_path %1; scgi_temp_path %1;\n"
                           "  types { application/json json; }\n"
                           "  server { listen 127.0.0.1:%2; root %1/www; } }\n")
                .arg(dir_)
                .arg(port_)
                .toUtf8());
        conf.close();
        process_.start("/usr/sbin/nginx",
                       {"-p", dir_, "-c", dir_ + "/nginx.conf", "-g", "daemon off;"});
        if (!process_.waitForStarted(5000)) throw std::runtime_error("nginx does not start");
        for (int i = 0; i < 100; ++i) {
            httplib::Client c("127.0.0.1", port_);
            c.set_read_timeout(1, 0);
            if (c.Get(("/" + files.front().first).c_str())) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("nginx does not answer");
    }
    ~Nginx() {
        process_.terminate();
        process_.waitForFinished(5000);
        QDir(dir_).removeRecursively();
    }
    int port() const { return port_; }

  private:
    QString dir_;
    QProcess process_;
    int port_ = 0;
};

// The service and nginx serving the same bytes, at the same number of connections.
void sideBySide(int clients, double seconds,
                const std::vector<std::pair<std::string, std::string>>& targets) {
    if (!QFile::exists("/usr/sbin/nginx")) {
        std::printf("bench: no /usr/sbin/nginx (apt-get install nginx-light): no side by side\n");
        return;
    }
    httplib::Headers headers{{"X-Wivsar-Session", session}};
    std::vector<std::pair<std::string, std::string>> files;
    httplib::Client client("127.0.0.1", port);
    for (const auto& [name, path] : targets) {
        auto res = client.Get(path.c_str(), headers);
        if (!res || res->status != 200) throw std::runtime_error("cannot fetch " + name);
        files.emplace_back(name + ".json", res->body);
    }
    Nginx nginx(files);
    for (size_t i = 0; i < targets.size(); ++i) {
        const Load ours = measure(port, clients, seconds, targets[i].second, headers);
        const Load theirs = measure(nginx.port(), clients, seconds, "/" + files[i].first, {});
        std::printf("%-28s %zu bytes, %d connections: service %.0f req/s p99 %.1f ms | nginx "
                    "%.0f req/s p99 %.1f ms | ratio %.2f of the rate, p99 x%.1f\n",
                    targets[i].first.c_str(), files[i].second.size(), clients, ours.perSecond,
                    ours.p99, theirs.perSecond, theirs.p99,
                    theirs.perSecond > 0 ? ours.perSecond / theirs.perSecond : 0,
                    theirs.p99 > 0 ? ours.p99 / theirs.p99 : 0);
    }
}

// A TCP connection to the service from the loopback address `from` (several source
// addresses keep the attack clear of the per-address cap that guards the measured
// client); -1 when refused.
int rawConnect(int at, const char* from) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(at));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Resident memory of this process (the service runs in it), in MB.
double residentMb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').at(0).toDouble() / 1024;
    return 0;
}

// Times of `count` office-list requests, each on a new connection, `gap` apart.
std::vector<double> officeListTimes(const std::string& path, int count,
                                    std::chrono::milliseconds gap, int& failed) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5, 0);
        const auto t0 = Clock::now();
        auto res = client.Get(path.c_str());
        if (res && res->status == 200)
            times.push_back(ms(Clock::now() - t0));
        else
            ++failed;
        std::this_thread::sleep_for(gap);
    }
    return times;
}

// An office-list request while 16 clients send their header one line every 5 s and 200
// connections sit idle.
void underSlowClients(const std::string& path) {
    int failed = 0;
    const auto quiet = officeListTimes(path, 10, std::chrono::milliseconds(20), failed);
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        int fd = rawConnect(port, i % 2 ? "127.0.0.3" : "127.0.0.4");
        if (fd >= 0) idle.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 16; ++i)
        slow.emplace_back([&] {
            int fd = rawConnect(port, "127.0.0.2");
            if (fd < 0) return;
            bool open = sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            for (int line = 0; open && !stop && line < 10; ++line) {
                for (int t = 0; t < 50 && !stop; ++t) // 5 s in steps
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!stop) open = sendAll(fd, "X-Slow: " + std::to_string(line) + "\r\n");
            }
            ::close(fd);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto busy = officeListTimes(path, 30, std::chrono::milliseconds(250), failed);
    stop = true;
    for (auto& t : slow)
        t.join();
    for (int fd : idle)
        ::close(fd);
    std::printf("%-44s %zu idle + 16 slow held: median %.1f ms, max %.1f ms of %zu requests, "
                "%d failed (quiet: median %.1f ms; aim: within 100 ms)\n",
                "office list under slow/idle clients", idle.size(), median(busy),
                busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end()), busy.size(), failed,
                median(quiet));
}

// Resident memory before, during and after 4 clients send a header block with no end.
void underHeaderFlood(double seconds) {
    const double before = residentMb();
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::atomic<int> refused{0}; // answered 431
    std::vector<std::thread> flood;
    for (int i = 0; i < 4; ++i)
        flood.emplace_back([&] {
            int fd = rawConnect(port, "127.0.0.1");
            if (fd < 0) return;
            std::string lines;
            for (int k = 0; k < 64; ++k)
                lines += "X-Flood-" + std::to_string(k) + ": " + std::string(200, 'a') + "\r\n";
            bool open = sendAll(fd, "GET /login/lis_kantor.php HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            const auto until = Clock::now() + std::chrono::duration<double>(seconds);
            while (open && !stop && Clock::now() < until) {
                open = sendAll(fd, lines);
                if (open) sent += long(lines.size());
            }
            timeval tv{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char head[16] = {};
            if (::recv(fd, head, sizeof head - 1, 0) > 0 &&
                std::string(head).find(" 431") != std::string::npos)
                ++refused;
            ::close(fd);
        });
    double peak = before;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        peak = std::max(peak, residentMb());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& t : flood)
        t.join();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("%-44s 4 clients, %.1f MB sent, %d answered 431: RSS before %.0f MB, peak "
                "during %.0f MB, after %.0f MB (aim: under 200 MB)\n",
                "endless header block", double(sent) / 1e6, refused.load(), before, peak,
                residentMb());
}

// Times `count` requests through the core web client (one kept-alive connection).
double clientSeconds(const std::vector<QString>& urls) {
    const auto t0 = Clock::now();
    for (const QString& url : urls)
        core::httpGet(url);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    core::closeKeptConnection();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString data;
    int clients = 8, saves = 5, resaves = 0;
    double seconds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--data")
            data = argv[i + 1];
        else if (option == "--clients")
            clients = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--seconds")
            seconds = std::max(0.5, std::atof(argv[i + 1]));
        else if (option == "--saves")
            saves = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--resaves")
            resaves = std::max(0, std::atoi(argv[i + 1]));
    }
    if (data.isEmpty()) {
        std::fprintf(
            stderr, "usage: wivsar-service-bench --data DIR [--clients 8] [--seconds 3] [--saves 5]"
                    " [--resaves 0]\n");
        return 2;
    }
    try {
        servicebench::prepareData(data);
        const QStringList branches = QDir(data + "/Cabang").entryList(QDir::Files, QDir::Name);
        ensureLargeGroup(data + "/Cabang/" + branches.first(),
                         {"user_name=SYSDBA", "password=masterkey"});
        service::Config config;
        config.dataFolder = data;
        config.port = 0;
        config.threads = 16;
        config.dbPassword = "masterkey";
        config.logFile = data + "/bench-service.log";
        config.access = {{kToken, kEmail}};
        config.finish();
        service::createCentralIfMissing(config);
        service::Service svc(config);
        svc.start();
        port = svc.port();

        namadb = "Cabang/" + branches.first().toStdString();
        // Signed in as DEMO (signed out first, should an earlier run have left it on).
        std::string nokant;
        for (const json& office : getFresh("/login/lis_kantor.php"))
            if ("Cabang/" + office.at("NAMADB").get<std::string>() == namadb)
                nokant = office.at("NOKANT");
        const Pairs demo{{"userid", "DEMO"}, {"paswrd", "demo"}};
        auto signOn = [&](const char* flag) {
            Pairs pairs = demo;
            pairs.insert(pairs.end(), {{"signos", flag}, {"nokant", flag[0] == 'Y' ? nokant : ""}});
            getFresh("/login/upd_signos.php", pairs);
        };
        signOn("T");
        Pairs check = demo;
        check.emplace_back("nokant", nokant);
        getFresh("/login/cek_user.php", check);
        signOn("Y");
        std::string today = getFresh("/login/set_tanggal.php").at("TGLSEK"); // dd/mm/yyyy
        std::string tgltra =
            today.substr(3, 2) + "/" + today.substr(0, 2) + "/" + today.substr(6, 4);

        // The 100-member group.
        std::string iddesa, idmajelis = "BENCH100";
        for (const json& desa : getFresh("/inp_trans/set_desa.php"))
            for (const json& group :
                 getFresh("/inp_trans/set_rumpun.php", {{"iddesa", desa.at("IDDESA")}}))
                if (group.at("IDMAJELIS") == idmajelis) iddesa = desa.at("IDDESA");
        const size_t members =
            getFresh(
                "/inp_trans/set_inptran.php",
                {{"iddesa", iddesa}, {"idmajelis", idmajelis}, {"notran", ""}, {"tgltra", tgltra}})
                .size();
        std::printf("bench: %s, group %s of village %s with %zu members\n", namadb.c_str(),
                    idmajelis.c_str(), iddesa.c_str(), members);
        const std::string kdtelr = getFresh("/inp_trans/set_kas.php").at(0).at("KDTELR");
        const Pairs load{
            {"iddesa", iddesa}, {"idmajelis", idmajelis}, {"notran", ""}, {"tgltra", tgltra}};

        throughput("lookup (set_desa)", clients, seconds, "/inp_trans/set_desa.php", {});
        throughput("member rows (set_inptran)", clients, seconds, "/inp_trans/set_inptran.php",
                   load);

        sideBySide(64, seconds,
                   {{"office list", target("/login/lis_kantor.php", {})},
                    {"100-member group list", target("/inp_trans/set_inptran.php", load)}});

        underSlowClients(target("/login/lis_kantor.php", {}));
        underHeaderFlood(std::max(3.0, seconds));

        std::vector<double> loads;
        json rows;
        for (int i = 0; i < 20; ++i) {
            auto t0 = Clock::now();
            rows = getFresh("/inp_trans/set_inptran.php", load);
            loads.push_back(ms(Clock::now() - t0));
        }
        std::printf("%-44s median %.1f ms, best %.1f ms (aim: under 20 ms)\n",
                    "load of the group, one client", median(loads),
                    *std::min_element(loads.begin(), loads.end()));

        std::vector<double> times;
        std::vector<std::string> numbers;
        const auto savesStarted = Clock::now();
        // The requests of a save after its number: head, clearing, a line per member, end.
        auto saveRequests = [&](const std::string& notran) {
            std::vector<std::pair<std::string, Pairs>> requests{
                {"/inp_trans/post_mast.php",
                 {{"notran", notran},
                  {"norefs", "BENCH"},
                  {"tglbyr", tgltra},
                  {"iddesa", iddesa},
                  {"idmajelis", idmajelis},
                  {"kdtelr", kdtelr},
                  {"idinpt", "DEMO"}}},
                {"/inp_trans/del_detl.php", {{"notran", notran}}}};
            for (const json& row : rows) {
                requests.emplace_back("/inp_trans/post_detl.php",
                                      servicebench::memberLine(notran, row));
            }
            requests.push_back({"/inp_trans/post_selesai.php",
                                {{"notran", notran}, {"jumlah", std::to_string(rows.size())}}});
            return requests;
        };
        for (int s = 0; s < saves; ++s) {
            auto t0 = Clock::now();
            std::string notran = getFresh("/notran.php").at("ONOTRAN");
            for (const auto& [path, pairs] : saveRequests(notran))
                getFresh(path, pairs);
            times.push_back(ms(Clock::now() - t0));
            numbers.push_back(notran);
        }
        std::printf("%-44s median %.0f ms, best %.0f ms (aim: under 1000 ms)\n",
                    ("save of " + std::to_string(rows.size()) + " members").c_str(), median(times),
                    *std::min_element(times.begin(), times.end()));

        // One save through the core web client against the same requests to nginx, each
        // after the same pause (the first requests after a pause are slower everywhere);
        // then the same save sent again, warm, against nginx likewise.
        core::setSessionSecret(QString::fromStdString(session));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        auto url = [&](const std::string& path, const Pairs& pairs) {
            return base + QString::fromStdString(target(path, pairs));
        };
        const std::string office = httplib::Client("127.0.0.1", port)
                                       .Get(target("/login/lis_kantor.php", {}).c_str())
                                       ->body;
        std::unique_ptr<Nginx> nginx;
        if (QFile::exists("/usr/sbin/nginx"))
            nginx = std::make_unique<Nginx>(
                std::vector<std::pair<std::string, std::string>>{{"office.json", office}});
        // The same requests (the same query strings, which nginx ignores), to a file.
        auto toNginx = [&](const std::vector<QString>& urls) {
            std::vector<QString> same;
            const QString file =
                QStringLiteral("http://127.0.0.1:%1/office.json").arg(nginx->port());
            for (const QString& u : urls)
                same.push_back(file + u.mid(u.indexOf('?')));
            return same;
        };
        const auto pause = std::chrono::milliseconds(10500);
        // The service hands out at most 5 transaction numbers in 10 s to a user.
        std::this_thread::sleep_until(savesStarted + pause);
        // Timed: the requests only (the benchmark's own building of the addresses is not).
        const QString numberUrl = url("/notran.php", {});
        auto t0 = Clock::now();
        const std::string notran = json::parse(core::httpGet(numberUrl)).at("ONOTRAN");
        double saveSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::vector<QString> saveUrls;
        for (const auto& [path, pairs] : saveRequests(notran))
            saveUrls.push_back(url(path, pairs));
        saveSeconds += clientSeconds(saveUrls);
        numbers.push_back(notran);
        std::vector<QString> allUrls{numberUrl};
        allUrls.insert(allUrls.end(), saveUrls.begin(), saveUrls.end());
        const std::string title =
            "save of " + std::to_string(rows.size()) + " lines, core web client";
        if (nginx) {
            const std::vector<QString> nginxUrls = toNginx(allUrls);
            std::this_thread::sleep_for(pause);
            const double nginxSeconds = clientSeconds(nginxUrls);
            std::printf("%-44s %zu requests after a %.1f s pause: service %.1f ms | nginx %.1f ms"
                        " (same requests, same client) | ratio x%.1f\n",
                        title.c_str(), allUrls.size(), pause.count() / 1000.0, saveSeconds * 1000,
                        nginxSeconds * 1000, saveSeconds / nginxSeconds);
        } else {
            std::printf("%-44s %zu requests after a %.1f s pause: %.1f ms\n", title.c_str(),
                        allUrls.size(), pause.count() / 1000.0, saveSeconds * 1000);
        }
        // Where the time of a save goes, by kind of request.
        std::vector<std::string> paths;
        for (const auto& request : saveRequests(notran))
            paths.push_back(request.first);
        using ByPath = std::map<std::string, std::vector<double>>; // ms per save
        // One save's requests through the core web client, its time and where it goes.
        auto timedSave = [&](const std::vector<QString>& urls, ByPath& byPath) {
            std::map<std::string, double> spent;
            const auto start = Clock::now();
            for (size_t i = 0; i < urls.size(); ++i) {
                const auto t = Clock::now();
                core::httpGet(urls[i]);
                spent[paths[i]] += ms(Clock::now() - t);
            }
            const double total = ms(Clock::now() - start);
            core::closeKeptConnection();
            for (const auto& [path, time] : spent)
                byPath[path].push_back(time);
            return total;
        };
        auto report = [&](const char* title, const std::vector<double>& service,
                          const std::vector<double>& other, const ByPath& byPath) {
            if (nginx)
                std::printf("%-44s %zu requests, %zu times: service median %.1f ms | nginx"
                            " median %.1f ms | ratio x%.1f\n",
                            title, saveUrls.size(), service.size(), median(service), median(other),
                            median(service) / median(other));
            if (resaves > 0)
                for (const auto& [path, times] : byPath)
                    std::printf("  %-42s median %.2f ms per save\n", path.c_str(), median(times));
        };
        // The same transaction saved again (a change of a pending one: no new numbers),
        // each time against the same requests to nginx.
        std::vector<double> again, nginxAgain;
        ByPath againByPath;
        const std::vector<QString> nginxSaveUrls = nginx ? toNginx(saveUrls) : saveUrls;
        for (int r = 0; r < std::max(resaves, 5); ++r) {
            again.push_back(timedSave(saveUrls, againByPath));
            if (nginx) nginxAgain.push_back(clientSeconds(nginxSaveUrls) * 1000);
        }
        report("the same save again, core web client", again, nginxAgain, againByPath);
        // New transactions saved warm: each number drawn just before (not timed), then
        // the save's own requests, against the same requests to nginx.
        std::vector<double> fresh, nginxFresh;
        ByPath freshByPath;
        for (int r = 0; r < kFreshSaves; ++r) {
            const std::string number = json::parse(core::httpGet(numberUrl)).at("ONOTRAN");
            numbers.push_back(number);
            std::vector<QString> urls;
            for (const auto& [path, pairs] : saveRequests(number))
                urls.push_back(url(path, pairs));
            fresh.push_back(timedSave(urls, freshByPath));
            if (nginx) nginxFresh.push_back(clientSeconds(toNginx(urls)) * 1000);
        }
        report("a new save, warm, core web client", fresh, nginxFresh, freshByPath);
        for (const std::string& notran : numbers)
            getFresh("/inp_trans/del_mast.php", {{"notran", notran}});
        signOn("T");
        svc.stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
