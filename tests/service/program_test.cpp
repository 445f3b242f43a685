// The program itself: started with options over a data folder, it creates the central
// database from what it finds there (offices read from the branch databases, closed
// years from the folders, users known to the branches), answers, and stops cleanly on
// SIGTERM.
#include <QProcess>
#include <QRegularExpression>

#include "branch_fixture.h"

using namespace servicetest;
using nlohmann::json;

namespace {

TEST(ServiceProgram, CreatesCentralDatabaseServesAndStops) {
    QTemporaryDir dir;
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
    ASSERT_TRUE(QFile::copy(dir.path() + "/" + kBranch, dir.path() + "/" + kClosedBranch));

    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                  {"--data", dir.path(), "--port", "0", "--access",
                   QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey",
                   "--create-central", "--log", dir.path() + "/service.log"});
    ASSERT_TRUE(service.waitForStarted(10000));
    ASSERT_TRUE(service.waitForReadyRead(60000)) << service.readAllStandardError().toStdString();
    const QString firstLine = QString::fromUtf8(service.readLine());
    const auto match = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)").match(firstLine);
    ASSERT_TRUE(match.hasMatch()) << firstLine.toStdString();
    Client client(match.captured(1).toInt());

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
