// The web service as a site runs it for more load and for the loss of a machine: a real
// Firebird server (scripts/firebird-server, with a folder and port of the test's own),
// two wivsar-service programs on it, and a real nginx (Debian's nginx-light) with the
// repository's configuration (deploy/nginx/wivsar.conf, its site lines set to the test's
// instances and port). Eight desktops, each a process of its own with the system's web
// client, save through nginx; one instance is killed (SIGKILL) while every desktop is in
// the middle of a save; each save completes all the same, by the desktop's own retry,
// and reads back exactly, with no draft, hold or half-save left. One user's two
// sessions on the two instances save one transaction one at a time; the number and
// sign-in limits count over both instances; a session is valid on both.
#include <atomic>
#include <map>
#include <thread>

#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include "branch_fixture.h"
#include "cluster_saves.h"
#include "firebird_server.h"
#include "lib/signin_guard.h"
#include "save_steps.h"

using namespace servicetest;

namespace {

constexpr int kClients = 8;
constexpr int kTransactions = 3; // per client (within the user's numbers in a few seconds)
constexpr int kRounds = 3;       // each saved new, then changed twice
const char* const kPassword = "rahasia";

// Polls `done` for up to `seconds`.
bool eventually(const std::function<bool()>& done, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A wivsar-service program on the test's databases.
struct Instance {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    int port = 0;
    QString log;

    void start(const QString& prefix, const QString& logFile) {
        log = logFile;
        process->start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                       {"--prefix", prefix, "--db-user", "SYSDBA", "--db-password", kPassword,
                        "--access", QString("%1,%2").arg(kToken, kEmail), "--port", "0",
                        // behind nginx on this machine, as docs/deployment.md runs them
                        "--proxy", "127.0.0.1", "--per-address", "1000", "--signin-delay", "60000",
                        "--log", logFile});
        if (!process->waitForStarted(10000)) return;
        const auto said = QRegularExpression("listening on http://127\\.0\\.0\\.1:(\\d+)");
        eventually([&] {
            process->waitForReadyRead(100);
            const auto m = said.match(QString::fromUtf8(process->readAll()));
            if (m.hasMatch()) port = m.captured(1).toInt();
            return port > 0 || process->state() != QProcess::Running;
        });
    }
    // The requests of `path` it answered 200, from its log.
    int answered(const QString& path) {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return QString::fromUtf8(f.readAll()).count(path + " 200 ");
    }
    ~Instance() {
        if (process->state() == QProcess::Running) {
            process->terminate();
            if (!process->waitForFinished(10000)) process->kill();
        }
    }
};

// One desktop: a wivsar-cluster-client process; its report lines as they come.
struct Desktop {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QStringList lines;
    QByteArray partial;

    void read() {
        partial += process->readAllStandardOutput();
        for (int end; (end = partial.indexOf('\n')) >= 0; partial.remove(0, end + 1))
            lines << QString::fromUtf8(partial.left(end)).trimmed();
    }
    bool said(const QString& start) {
        read();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.startsWith(start); });
    }
};

class ClusterTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<FirebirdServer> server;
    QString prefix;
    std::unique_ptr<Instance> a = std::make_unique<Instance>();
    std::unique_ptr<Instance> b = std::make_unique<Instance>();
    QProcess nginx;
    int nginxPort = 0;

    void SetUp() override {
        if (!QFile::exists("/usr/sbin/fbguard")) GTEST_SKIP() << "no Firebird server installed";
        if (!QFile::exists("/usr/sbin/nginx")) GTEST_SKIP() << "no nginx installed";
        core::db::useEmbeddedEngine();
        server = std::make_unique<FirebirdServer>(dir.path() + "/server", kPassword);
        ASSERT_TRUE(server->start());

        prefix = server->prefix(dir.path());
        QDir().mkpath(dir.path() + "/Cabang");
        QDir().mkpath(dir.path() + "/Pusat");
        {
            auto db = branchdb::createBranchDatabase(prefix + kBranch, params());
            fillBranch(*db);
        }
        auto users = service::Central::demoUsers();
        users.push_back({"BUDI", "Budi Uji", "demo", "1", true});
        for (int c = 0; c < kClients; ++c)
            users.push_back({QString("KLIEN%1").arg(c), "Klien", "demo", "1", true});
        service::Central::create(prefix + "Pusat/WIVSAR.FDB", params(),
                                 {{"0001", "KANTOR CABANG SATU", "DB0001.FDB"}}, {}, users);

        a->start(prefix, dir.path() + "/a.log");
        b->start(prefix, dir.path() + "/b.log");
        ASSERT_GT(a->port, 0);
        ASSERT_GT(b->port, 0);
        startNginx();
    }

    void TearDown() override {
        if (nginx.state() == QProcess::Running) {
            nginx.terminate();
            nginx.waitForFinished(10000);
        }
        a.reset(); // the attachments close before the server goes
        b.reset();
        server.reset();
    }

    static QStringList params() { return {"user_name=SYSDBA", QString("password=") + kPassword}; }

    // nginx with the repository's configuration: its site lines (marked "# site") set to
    // the two instances and a free port on 127.0.0.1 without TLS; nothing else changed.
    void startNginx() {
        QFile shipped(WIVSAR_SOURCE_DIR "/deploy/nginx/wivsar.conf");
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        nginxPort = freePort();
        QStringList out;
        bool instances = false;
        for (const QString& line : QString::fromUtf8(shipped.readAll()).split('\n')) {
            if (!line.contains("# site")) {
                out << line;
                continue;
            }
            const QString indent = line.left(line.indexOf(QRegularExpression("\\S")));
            if (line.contains("# site: instance")) {
                if (!instances)
                    for (int port : {a->port, b->port})
                        out << indent + QString("server 127.0.0.1:%1 max_fails=1 fail_timeout=10s;")
                                            .arg(port);
                instances = true;
            } else if (line.trimmed().startsWith("listen")) {
                out << indent + QString("listen 127.0.0.1:%1;").arg(nginxPort);
            } else if (line.trimmed().startsWith("server_name")) {
                out << indent + "server_name localhost;";
            } // the certificate lines go with TLS
        }
        const QString root = dir.path() + "/nginx";
        QDir().mkpath(root + "/tmp");
        QFile site(root + "/wivsar.conf");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write(out.join('\n').toUtf8());
        site.close();
        QFile conf(root + "/nginx.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(
            QString("%1worker_processes 2;\npid %2/nginx.pid;\nerror_log %2/error.log warn;\n"
                    "daemon off;\nevents { worker_connections 1024; }\n"
                    "http {\n  access_log off;\n"
                    "  client_body_temp_path %2/tmp/body;\n  proxy_temp_path %2/tmp/proxy;\n"
                    "  fastcgi_temp_path %2/tmp/fastcgi;\n  uwsgi_temp_path %2/tmp/uwsgi;\n"
                    "  scgi_temp_path %2/tmp/scgi;\n  include %2/wivsar.conf;\n}\n")
                .arg(::geteuid() == 0 ? "user root;\n" : "", root)
                .toUtf8());
        conf.close();
        nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        nginx.start("/usr/sbin/nginx",
                    {"-p", root, "-e", root + "/error.log", "-c", root + "/nginx.conf"});
        ASSERT_TRUE(nginx.waitForStarted(10000));
        ASSERT_TRUE(
            eventually([&] { return listening(nginxPort) || nginx.state() != QProcess::Running; }));
        ASSERT_EQ(nginx.state(), QProcess::Running)
            << "nginx did not start; see " << root.toStdString();
    }

    std::vector<core::db::Row> sql(const QString& text,
                                   const std::vector<std::pair<QString, core::db::Value>>& p = {}) {
        core::db::Database db(prefix + kBranch, params());
        core::db::Transaction tr(db);
        auto rows = tr.select(text, p);
        tr.commit();
        return rows;
    }
    void central(const QString& text,
                 const std::vector<std::pair<QString, core::db::Value>>& p = {}) {
        core::db::Database db(prefix + "Pusat/WIVSAR.FDB", params());
        core::db::Transaction tr(db);
        tr.execute(text, p);
        tr.commit();
    }
};

// Eight desktops save through nginx; one instance is killed while each of them is in the
// middle of a save; every save completes by the desktop's own retry, exactly as sent.
TEST_F(ClusterTest, EverySaveCompletesThroughNginxWhenAnInstanceIsKilled) {
    std::vector<Desktop> desktops(kClients);
    for (int c = 0; c < kClients; ++c) {
        QProcess& p = *desktops[size_t(c)].process;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(WIVSAR_TEST_DIR "/wivsar-cluster-client"),
                {"--hosts", QString("http://127.0.0.1:%1").arg(nginxPort), "--token", kToken,
                 "--email", kEmail, "--user", QString("KLIEN%1").arg(c), "--namadb", kBranch,
                 "--client", QString::number(c), "--transactions", QString::number(kTransactions),
                 "--rounds", QString::number(kRounds), "--pause-at", "1"});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Every desktop saved its first transaction and is half-way through its second.
    ASSERT_TRUE(eventually([&] {
        for (Desktop& d : desktops) {
            d.process->waitForReadyRead(10);
            if (!d.said("MID") && !d.said("FAILED")) return false;
        }
        return true;
    })) << "the desktops did not reach the middle of a save";
    for (Desktop& d : desktops)
        ASSERT_FALSE(d.said("FAILED")) << d.lines.join('\n').toStdString();

    // The instance that took more of those saves goes.
    Instance& killed =
        a->answered("/inp_trans/post_mast.php") >= b->answered("/inp_trans/post_mast.php") ? *a
                                                                                           : *b;
    ASSERT_GT(killed.answered("/inp_trans/post_mast.php"), 0);
    killed.process->kill(); // SIGKILL
    ASSERT_TRUE(killed.process->waitForFinished(10000));
    for (Desktop& d : desktops)
        d.process->write("go\n");

    for (Desktop& d : desktops) {
        ASSERT_TRUE(eventually([&] {
            d.process->waitForFinished(20);
            return d.process->state() == QProcess::NotRunning;
        }));
        d.read();
        EXPECT_EQ(d.process->exitCode(), 0) << d.lines.join('\n').toStdString();
        EXPECT_TRUE(d.said("DONE")) << d.lines.join('\n').toStdString();
    }

    // Each transaction holds exactly what its last save sent, and is pending.
    std::map<QString, QString> last; // notran -> tag of its last save
    int saved = 0, resent = 0;
    for (Desktop& d : desktops)
        for (const QString& line : d.lines) {
            const QStringList parts = line.split(' ');
            if (parts[0] == "SAVED") {
                ++saved;
                last[parts[1]] = parts[2];
            }
            if (parts[0] == "RESENT") ++resent;
        }
    EXPECT_EQ(saved, kClients * kTransactions * kRounds);
    EXPECT_EQ(last.size(), size_t(kClients * kTransactions));
    EXPECT_GT(resent, 0) << "no save was cut off by the kill";
    const QRegularExpression tagForm("^c(\\d+)t(\\d+)r(\\d+)$");
    for (const auto& [notran, tag] : last) {
        const auto m = tagForm.match(tag);
        ASSERT_TRUE(m.hasMatch()) << tag.toStdString();
        const int c = m.captured(1).toInt(), t = m.captured(2).toInt(), r = m.captured(3).toInt();
        const auto header =
            sql("select flotor, norefs, idsesi from tra_mast where notran = :n", {{"n", notran}});
        ASSERT_EQ(header.size(), 1u) << notran.toStdString();
        EXPECT_EQ(header[0][0].toText(), "T") << notran.toStdString();
        EXPECT_EQ(header[0][1].toText().trimmed(), tag) << notran.toStdString();
        EXPECT_TRUE(header[0][2].isNull()) << notran.toStdString();
        const auto lines = sql("select nourut, idanggota, creskr, ketera from tra_detl"
                               " where notran = :n order by nourut",
                               {{"n", notran}});
        ASSERT_EQ(lines.size(), 3u) << notran.toStdString();
        for (const auto& l : lines) {
            const int nourut = int(l[0].toInt());
            EXPECT_EQ(l[1].toText().trimmed(), QString("000000000%1").arg(nourut));
            EXPECT_EQ(l[2].toDouble(), clustertest::depositOf(c, t, r, nourut))
                << notran.toStdString() << " " << nourut;
            EXPECT_EQ(l[3].toText().trimmed(), tag) << notran.toStdString() << " " << nourut;
        }
    }
    // nothing else: no draft, no transaction without its lines
    EXPECT_EQ(sql("select count(*) from tra_mast").at(0)[0].toInt(), kClients * kTransactions);
    EXPECT_EQ(sql("select count(*) from tra_mast where flotor = 'D'").at(0)[0].toInt(), 0);
    EXPECT_EQ(sql("select count(*) from tra_detl").at(0)[0].toInt(), 3 * kClients * kTransactions);
}

// One user's two sessions, one on each instance, post the header of one transaction at
// the same moment, round after round: exactly one wins, the other is refused with 409
// naming the user, and the transaction holds the winner's lines.
TEST_F(ClusterTest, OneUsersTwoSessionsAcrossInstancesOneWins) {
    // both desks pass the user check before either signs on
    Client desk1(a->port), desk2(b->port);
    desk1.checkUser("DEMO");
    desk2.checkUser("DEMO");
    ASSERT_EQ(desk1.signOn("DEMO", "Y").status, 200);
    ASSERT_NE(desk1.session, desk2.session);
    Saver s1(desk1, kBranch), s2(desk2, kBranch);
    std::string notran;
    ASSERT_EQ(s1.save("DEMO", {{"1", "0000000001", ""}}, notran), 200);
    const std::string held =
        "Transaksi " + notran + " sedang disimpan oleh DEMO; tunggu sampai selesai lalu ulangi.";
    for (int round = 0; round < 5; ++round) {
        Reply replies[2];
        std::thread t1([&] { replies[0] = s1.postHeader(notran, "DEMO", "S1"); });
        std::thread t2([&] { replies[1] = s2.postHeader(notran, "DEMO", "S2"); });
        t1.join();
        t2.join();
        const int winner = replies[0].status == 200 ? 0 : 1;
        ASSERT_EQ(replies[winner].status, 200) << round;
        EXPECT_EQ(replies[1 - winner].status, 409) << round;
        EXPECT_EQ(replies[1 - winner].body.value("error", ""), held) << round;
        Saver& w = winner == 0 ? s1 : s2;
        Saver& l = winner == 0 ? s2 : s1;
        EXPECT_EQ(l.line(notran, {"1", "0000000002", ""}), 409) << round;
        ASSERT_EQ(w.clearLines(notran), 200);
        LineValues line{"1", "0000000003", ""};
        line.ketera = "desk" + std::to_string(winner + 1);
        ASSERT_EQ(w.line(notran, line), 200);
        ASSERT_EQ(w.complete(notran, 1), 200) << round;
        const auto stored = sql("select idanggota, ketera from tra_detl where notran = :n",
                                {{"n", QString::fromStdString(notran)}});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][1].toText().trimmed().toStdString(), line.ketera) << round;
    }
}

// The limits count over both instances: the numbers of a user and the wrong passwords
// of a user id from one client address. A session opened through nginx is valid on both
// instances, and a sign-out through one ends it on the other at once.
TEST_F(ClusterTest, LimitsAndSessionsHoldAcrossInstances) {
    Client viaNginx(nginxPort);
    ASSERT_TRUE(viaNginx.signIn("DEMO"));
    Client onA(a->port), onB(b->port);
    onA.session = onB.session = viaNginx.session;
    Saver sa(onA, kBranch), sb(onB, kBranch);
    EXPECT_EQ(sa.call("/inp_trans/set_desa.php", {}).status, 200);
    EXPECT_EQ(sb.call("/inp_trans/set_desa.php", {}).status, 200);

    for (int i = 0; i < service::IssuedNumbers::kBurst; ++i)
        EXPECT_EQ((i % 2 ? sb : sa).call("/notran.php", {}).status, 200) << i;
    EXPECT_EQ(sa.call("/notran.php", {}).status, 429);
    EXPECT_EQ(sb.call("/notran.php", {}).status, 429);

    Client kasir(a->port);
    ASSERT_TRUE(kasir.signIn("KASIR"));
    // (issued a minute ago: within the save-idle time, before the last few seconds)
    for (int i = 0; i < service::IssuedNumbers::kUnused - 2; ++i)
        central(
            "insert into notran_terbit (namadb, notran, idsesi, userid, waktu)"
            " values (:namadb, :notran, :key, 'KASIR', current_timestamp - 0.0007)",
            {{"namadb", kBranch}, {"notran", QString("K%1").arg(i)}, {"key", QString(64, 'e')}});
    Client kasirOnB(b->port);
    kasirOnB.session = kasir.session;
    EXPECT_EQ(Saver(kasir, kBranch).call("/notran.php", {}).status, 200);
    EXPECT_EQ(Saver(kasirOnB, kBranch).call("/notran.php", {}).status, 200);
    Reply unused = Saver(kasir, kBranch).call("/notran.php", {});
    EXPECT_EQ(unused.status, 429);
    EXPECT_NE(unused.body.value("error", "").find("belum dipakai"), std::string::npos);

    // wrong passwords of one client address (named by the proxy) through both instances
    const httplib::Headers stranger{{"X-Forwarded-For", "10.9.8.7"}};
    const std::string wrong = "/login/cek_user.php" + query({{"token", kToken},
                                                             {"email", kEmail},
                                                             {"userid", "BUDI"},
                                                             {"paswrd", "salah"},
                                                             {"nokant", "0001"}});
    for (int i = 0; i < service::SignInGuard::kFreeFailures + 1; ++i)
        EXPECT_EQ(Client(i % 2 ? b->port : a->port).raw(wrong, stranger).status, 200) << i;
    for (int port : {a->port, b->port}) {
        Reply waits = Client(port).raw(wrong, stranger);
        EXPECT_EQ(waits.status, 429) << port;
        EXPECT_NE(waits.body.value("error", "").find("Terlalu banyak password salah untuk BUDI"),
                  std::string::npos)
            << waits.body.dump();
    }
    // the same user id from another address is not held back
    Client budi(b->port);
    EXPECT_TRUE(budi.signIn("BUDI"));

    ASSERT_EQ(onB.signOn("DEMO", "T").status, 200);
    Reply ended = sa.call("/inp_trans/set_desa.php", {});
    EXPECT_EQ(ended.status, 403);
    EXPECT_EQ(ended.body.value("error", ""),
              "Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)");
    EXPECT_EQ(Saver(viaNginx, kBranch).call("/inp_trans/set_desa.php", {}).status, 403);
}

} // namespace
