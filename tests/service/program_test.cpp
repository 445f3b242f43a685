// The program itself: started with options over a data folder, it creates the central
// database from what it finds there (offices read from the branch databases, closed
// years from the folders, users known to the branches), answers, and stops cleanly on
// SIGTERM.
#include <csignal>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "branch_fixture.h"

using namespace servicetest;
using nlohmann::json;

namespace {

// A data folder with the known branch (running year and closed year 2023) and a user of
// the branch's own, and the program started over it with its log in the folder; returns
// the port it listens on (0 when it did not start).
int startProgram(QProcess& service, const QTemporaryDir& dir) {
    core::db::useEmbeddedEngine();
    QDir().mkpath(dir.path() + "/Cabang");
    QDir().mkpath(dir.path() + "/Cabanglalu/2023");
    {
        auto db = branchdb::createBranchDatabase(dir.path() + "/" + kBranch, sysdba());
        fillBranch(*db);
        core::db::Transaction tr(*db);
        tr.execute(
            "insert into sec_user (userid, nmuser, stuser) values ('ANI', 'ANI PETUGAS', '1')");
        tr.commit();
    }
    if (!QFile::copy(dir.path() + "/" + kBranch, dir.path() + "/" + kClosedBranch)) return 0;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                  {"--data", dir.path(), "--port", "0", "--access",
                   QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey",
                   "--create-central", "--log", dir.path() + "/service.log"});
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(60000)) {
        ADD_FAILURE() << service.readAllStandardError().toStdString();
        return 0;
    }
    const QString firstLine = QString::fromUtf8(service.readLine());
    const auto match = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)").match(firstLine);
    EXPECT_TRUE(match.hasMatch()) << firstLine.toStdString();
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ServiceProgram, CreatesCentralDatabaseServesAndStops) {
    QTemporaryDir dir;
    QProcess service;
    const int port = startProgram(service, dir);
    ASSERT_NE(port, 0);
    Client client(port);

    EXPECT_EQ(
        client.get("/login/lis_kantor.php").body,
        json::array(
            {{{"NOKANT", "0001"}, {"NMKANT", "KANTOR CABANG SATU"}, {"NAMADB", "DB0001.FDB"}}}));
    EXPECT_EQ(client.get("/login/lis_tahun.php").body, json::array({{{"TAHUN", "2023"}}}));
    json ani =
        client
            .get("/login/cek_user.php", {{"userid", "ANI"}, {"paswrd", "demo"}, {"nokant", "0001"}})
            .body;
    EXPECT_EQ(ani["ada"], true);
    EXPECT_EQ(ani["nmuser"], "ANI PETUGAS");
    EXPECT_TRUE(client.signIn("DEMO"));
    EXPECT_EQ(client.get("/login/set_tanggal.php", {{"namadb", kClosedBranch}}).body["TGLSEK"],
              "27/03/2024");
    EXPECT_EQ(client.get("/login/lis_kantor.php", {}, "SALAH").status, 403);

    service.terminate();
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);

    // Passwords never reach the log.
    QFile log(dir.path() + "/service.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("/login/cek_user.php"));
    EXPECT_FALSE(text.contains("demo"));
    EXPECT_FALSE(text.contains("masterkey"));
}

// A second service on the same data under another lock folder of the embedded engine
// (two engines that would each think they alone change the files) is refused with what
// to do; so is a tool; under the same folder a tool shares the file.
TEST_F(BranchTest, AnotherEngineOnTheSameDataIsRefused) {
    QTemporaryDir other;
    auto run = [&](const QString& program, const QStringList& arguments, const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "FIREBIRD_TMP"})
            env.remove(name);
        env.insert("WIVSAR_FIREBIRD_DIR", folder);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(WIVSAR_BIN_DIR "/") + program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return std::make_pair(process.exitCode(),
                              QString::fromUtf8(process.readAllStandardError()));
    };
    const auto [status, message] =
        run("wivsar-service",
            {"--data", dir.path(), "--port", "0", "--access", QString("%1,%2").arg(kToken, kEmail),
             "--db-password", "masterkey"},
            other.path());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(
        message.contains("sedang dipakai proses lain dengan folder kunci Firebird yang lain"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("WIVSAR_FIREBIRD_DIR yang sama")) << message.toStdString();
    EXPECT_TRUE(message.contains(other.path())) << message.toStdString();

    const QString branch = dir.path() + "/" + kBranch;
    EXPECT_EQ(branchGet("/login/set_tanggal.php").status, 200); // the branch is open here
    const auto [toolStatus, toolMessage] = run("wivsar-dbdump", {branch}, other.path());
    EXPECT_NE(toolStatus, 0);
    EXPECT_TRUE(toolMessage.contains("folder kunci")) << toolMessage.toStdString();
    const QString ours = qEnvironmentVariable("FIREBIRD");
    EXPECT_EQ(run("wivsar-dbdump", {branch}, ours).first, 0);
    EXPECT_EQ(branchGet("/login/set_tanggal.php").status, 200);
}

// logrotate renames the log and sends SIGHUP: the program goes on in a new file by the
// old name.
TEST(ServiceProgram, OpensItsLogAgainOnSighup) {
    QTemporaryDir dir;
    QProcess service;
    const int port = startProgram(service, dir);
    ASSERT_NE(port, 0);
    Client client(port);
    const QString log = dir.path() + "/service.log";
    EXPECT_EQ(client.get("/login/lis_tahun.php").status, 200);
    ASSERT_TRUE(QFile::rename(log, log + ".1"));
    ASSERT_EQ(::kill(pid_t(service.processId()), SIGHUP), 0);
    for (int i = 0; i < 500 && !contents(log).contains("log opened again"); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(contents(log).contains("log opened again"));
    EXPECT_EQ(client.get("/login/lis_kantor.php").status, 200);
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_EQ(service.exitCode(), 0);
    EXPECT_TRUE(contents(log + ".1").contains("/login/lis_tahun.php"));
    EXPECT_FALSE(contents(log + ".1").contains("/login/lis_kantor.php"));
    EXPECT_TRUE(contents(log).contains("/login/lis_kantor.php"));
}

TEST(ServiceProgram, RefusesBadOptions) {
    QProcess service;
    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"), {"--port", "x"});
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_NE(service.exitCode(), 0);
    EXPECT_TRUE(service.readAllStandardError().contains("--port"));

    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"), {"--help"});
    ASSERT_TRUE(service.waitForFinished(20000));
    EXPECT_EQ(service.exitCode(), 0);
    EXPECT_TRUE(service.readAllStandardOutput().contains("--access TOKEN,EMAIL"));
}

} // namespace
