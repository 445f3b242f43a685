// The service with its databases behind a real Firebird server on 127.0.0.1 (started
// by scripts/firebird-server with a folder and port of this test's own): sign-in, the
// member rows and a save go through the server's network protocol.
#include <cstdlib>

#include <QProcess>

#include "branch_fixture.h"
#include "firebird_server.h"

using namespace servicetest;
using nlohmann::json;

namespace {

// Each test gets its own Firebird server under dir/server. The branch database is created through
// it, and the central database has one office and no closed years. The service starts on port 0
// and the client uses the port it was given.
class RealServerTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<FirebirdServer> server;
    std::unique_ptr<service::Service> svc;
    std::unique_ptr<Client> client;

    // serverScript passes the action to the server's script. The tests treat a return of 0 as
    // success.
    int serverScript(const QString& action) { return server->run(action); }

    void SetUp() override {
        // Without a Firebird server installed, the whole test is skipped instead of failing.
        if (!QFile::exists("/usr/sbin/fbguard")) GTEST_SKIP() << "no Firebird server installed";
        core::db::useEmbeddedEngine();
        server = std::make_unique<FirebirdServer>(dir.path() + "/server", "rahasia");
        ASSERT_TRUE(server->start());

        // The prefix goes in front of each database path, so the branch database is created
        // through the server with the SYSDBA credentials in params.
        const QString prefix = server->prefix(dir.path());
        const QStringList params{"user_name=SYSDBA", "password=rahasia"};
        QDir().mkpath(dir.path() + "/Cabang");
        QDir().mkpath(dir.path() + "/Pusat");
        {
            auto db = branchdb::createBranchDatabase(prefix + kBranch, params);
            fillBranch(*db);
        }
        // finish() is called after every field is set and before config.central and
        // databaseParams() are used below.
        service::Config config;
        config.dataFolder = dir.path();
        config.prefix = prefix;
        config.port = 0;
        config.dbUser = "SYSDBA";
        config.dbPassword = "rahasia";
        config.logFile = dir.path() + "/service.log";
        config.access = {{kToken, kEmail}};
        config.finish();
        service::Central::create(config.central, config.databaseParams(),
                                 {{"0001", "KANTOR CABANG SATU", "DB0001.FDB"}}, {},
                                 service::Central::demoUsers());
        svc = std::make_unique<service::Service>(config);
        svc->start();
        client = std::make_unique<Client>(svc->port());
    }
    // The client goes first, then the service is stopped and destroyed, and only then the server.
    void TearDown() override {
        client.reset();
        if (svc) svc->stop();
        svc.reset(); // closes the attachments before the server goes
        server.reset();
    }
};

TEST_F(RealServerTest, SignInRowsAndSave) {
    ASSERT_TRUE(client->signIn("DEMO"));
    // With an empty notran, the group M0000001 must list its three member rows.
    Reply rows = client->get("/inp_trans/set_inptran.php", {{"namadb", kBranch},
                                                            {"iddesa", "D00001"},
                                                            {"idmajelis", "M0000001"},
                                                            {"notran", ""},
                                                            {"tgltra", "03/27/2024"}});
    ASSERT_EQ(rows.status, 200);
    EXPECT_EQ(rows.body.size(), 3u);

    // The transaction number is taken from ONOTRAN, or is empty when the reply lacks it. The same
    // number is used for the header, the line and the completion.
    const std::string notran =
        client->get("/notran.php", {{"namadb", kBranch}}).body.value("ONOTRAN", "");
    EXPECT_EQ(client
                  ->get("/inp_trans/post_mast.php", {{"namadb", kBranch},
                                                     {"notran", notran},
                                                     {"norefs", ""},
                                                     {"tglbyr", "03/27/2024"},
                                                     {"iddesa", "D00001"},
                                                     {"idmajelis", "M0000001"},
                                                     {"kdtelr", "T0000001"},
                                                     {"idinpt", "DEMO"}})
                  .status,
              200);
    // a group with members is not saved without them
    EXPECT_EQ(client
                  ->get("/inp_trans/post_selesai.php",
                        {{"namadb", kBranch}, {"notran", notran}, {"jumlah", "0"}})
                  .status,
              400);
    // A line for member 0000000001 at number 1, with namadb put first. After it, a completion with
    // jumlah 1 matches the one kept line and is accepted.
    Pairs line = linePairs(notran, {"1", "0000000001", ""});
    line.insert(line.begin(), {"namadb", kBranch});
    EXPECT_EQ(client->get("/inp_trans/post_detl.php", line).status, 200);
    EXPECT_EQ(client
                  ->get("/inp_trans/post_selesai.php",
                        {{"namadb", kBranch}, {"notran", notran}, {"jumlah", "1"}})
                  .status,
              200);
    // Listing DEMO's transactions for every village (%) must give exactly the one just saved.
    Reply listed = client->get("/inp_trans/set_mast.php",
                               {{"namadb", kBranch}, {"idinpt", "DEMO"}, {"iddesa", "%"}});
    ASSERT_EQ(listed.body.size(), 1u);
    EXPECT_EQ(listed.body[0]["NOTRAN"], notran);
}

// Attachments kept between requests do not outlive a restart of the server: the next
// requests work on new ones.
TEST_F(RealServerTest, RequestsAfterAServerRestart) {
    // The requests before the restart open the attachments and read through them. The same
    // requests after it must succeed, and set_mast is asked twice in a row.
    ASSERT_TRUE(client->signIn("DEMO"));
    const Pairs branch{{"namadb", kBranch}};
    // reads (in the attachments' kept read transactions) and a write
    const Pairs pending{{"namadb", kBranch}, {"idinpt", "DEMO"}, {"iddesa", "%"}};
    ASSERT_EQ(client->get("/inp_trans/set_desa.php", branch).status, 200);
    ASSERT_EQ(client->get("/inp_trans/set_mast.php", pending).status, 200);
    ASSERT_EQ(client->get("/login/lis_kantor.php").status, 200);
    // The server is stopped and started again, and both script runs must return 0.
    ASSERT_EQ(serverScript("stop"), 0);
    ASSERT_EQ(serverScript("start"), 0);
    EXPECT_EQ(client->get("/inp_trans/set_desa.php", branch).status, 200);
    EXPECT_EQ(client->get("/inp_trans/set_mast.php", pending).status, 200);
    EXPECT_EQ(client->get("/inp_trans/set_mast.php", pending).status, 200);
    // The number request and the central office list also work after the restart.
    EXPECT_EQ(client->get("/notran.php", branch).status, 200);
    EXPECT_EQ(client->get("/login/lis_kantor.php").status, 200);
}

} // namespace
