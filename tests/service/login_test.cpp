// Sign-in endpoints and refusals over HTTP, against a central database with three
// offices and one closed year (no branch database is opened here).
#include <set>
#include <thread>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/error.h"
#include "service_fixture.h"

using namespace servicetest;
using nlohmann::json;

namespace {

// Each test gets a new central database with offices 0001 to 0003, the closed year 2024 and the
// demo users, and a service started over it after the database exists. The tests then talk to it
// through client.
class LoginTest : public ServiceTest {
  protected:
    // The base SetUp runs first because it supplies dir and config. The Pusat folder is made and
    // the central database created before start(), so the service finds them when it starts.
    void SetUp() override {
        ServiceTest::SetUp();
        QDir().mkpath(dir.path() + "/Pusat");
        service::Central::create(config.central, config.databaseParams(),
                                 {{"0001", "KANTOR CABANG SATU", "DB0001.FDB"},
                                  {"0002", "KANTOR CABANG DUA", "DB0002.FDB"},
                                  {"0003", "KANTOR CABANG TIGA", "DB0003.FDB"}},
                                 {"2024"}, service::Central::demoUsers());
        start();
    }
    // EXPECT_EQ rather than ASSERT_EQ keeps a wrong status from stopping the test, so the body is
    // still returned and the caller's checks still run. All three keys are always sent, even when
    // empty.
    json checkUser(const std::string& user, const std::string& password,
                   const std::string& office) {
        Reply r = client->get("/login/cek_user.php",
                              {{"userid", user}, {"paswrd", password}, {"nokant", office}});
        EXPECT_EQ(r.status, 200);
        return r.body;
    }
};

// A central database of an earlier release, without the tables and columns of sessions,
// issued numbers and wrong passwords, gains them when the service starts.
TEST_F(LoginTest, CentralOfAnEarlierReleaseIsCompleted) {
    // The service is stopped and destroyed first, so it holds no attachment to the central
    // database while its tables and columns are dropped.
    svc->stop();
    svc.reset();
    {
        core::db::Database db(config.central, sysdba());
        // Each statement runs and commits in its own transaction. The central database therefore
        // lacks all four objects before the service starts again.
        for (const char* ddl :
             {"drop table sesi", "drop table notran_terbit", "alter table pengguna drop gagal",
              "alter table pengguna drop kunci"}) {
            core::db::Transaction tr(db);
            tr.execute(ddl);
            tr.commit();
        }
    }
    // The sign-in needs the session table back. The refused check of KASIR runs against the
    // restored wrong-password columns.
    start();
    EXPECT_TRUE(client->signIn("DEMO", "demo", "0001"));
    EXPECT_EQ(client->checkUser("KASIR", "salah").body["ada"], false);
}

// Offices come back in the order they were created, each with the keys NOKANT, NMKANT and NAMADB.
// Years come back as TAHUN.
TEST_F(LoginTest, OfficesAndClosedYears) {
    Reply offices = client->get("/login/lis_kantor.php");
    ASSERT_EQ(offices.status, 200);
    ASSERT_TRUE(offices.body.is_array());
    ASSERT_EQ(offices.body.size(), 3u);
    EXPECT_EQ(
        offices.body[0],
        json({{"NOKANT", "0001"}, {"NMKANT", "KANTOR CABANG SATU"}, {"NAMADB", "DB0001.FDB"}}));
    Reply years = client->get("/login/lis_tahun.php");
    ASSERT_EQ(years.status, 200);
    EXPECT_EQ(years.body, json::array({{{"TAHUN", "2024"}}}));
}

// Offices and years are served from memory; a change made in the central database
// shows once the kept copy has passed its validity.
TEST_F(LoginTest, ListsFromMemoryShowAChange) {
    // These first requests fill the kept copies before the insert, so what follows tests a refresh
    // and not a first read.
    ASSERT_EQ(client->get("/login/lis_kantor.php").body.size(), 3u);
    ASSERT_EQ(client->get("/login/lis_tahun.php").body.size(), 1u);
    {
        core::db::Database db(config.central, sysdba());
        core::db::Transaction tr(db);
        tr.execute("insert into kantor (nokant, nmkant, namadb)"
                   " values ('0004', 'KANTOR CABANG EMPAT', 'DB0004.FDB')");
        tr.execute("insert into tahun_tutup (tahun) values ('2025')");
        tr.commit();
    }
    // The 100 ms margin past kListValidity makes sure both kept copies count as stale. Offices
    // keep 0004 last, while years come newest first: 2025 before 2024.
    std::this_thread::sleep_for(service::Central::kListValidity + std::chrono::milliseconds(100));
    const Reply offices = client->get("/login/lis_kantor.php");
    ASSERT_EQ(offices.body.size(), 4u);
    EXPECT_EQ(offices.body[3]["NMKANT"], "KANTOR CABANG EMPAT");
    EXPECT_EQ(client->get("/login/lis_tahun.php").body,
              json::array({{{"TAHUN", "2025"}}, {{"TAHUN", "2024"}}}));
}

// The user id is matched without regard to case but the password is not: demo and DEMO give
// different answers. Empty values for all three keys give ada false, not a 400. TERBATAS may use
// office 0001 but not 0003, and an empty office gives akskantor T even for DEMO.
TEST_F(LoginTest, UserCheckAnswersEveryCase) {
    json ok = checkUser("DEMO", "demo", "0003");
    EXPECT_EQ(ok, json({{"ada", true},
                        {"signos", "T"},
                        {"nmuser", "Pengguna Demo"},
                        {"stuser", "1"},
                        {"akskantor", "Y"}}));
    EXPECT_EQ(checkUser("demo", "demo", "0001")["ada"], true); // typed in lower case
    EXPECT_EQ(checkUser("DEMO", "DEMO", "0001")["ada"], false);
    EXPECT_EQ(checkUser("NOSUCH", "demo", "0001")["ada"], false);
    EXPECT_EQ(checkUser("", "", "")["ada"], false);
    EXPECT_EQ(checkUser("NONAKTIF", "demo", "0001")["stuser"], "0");
    EXPECT_EQ(checkUser("TERBATAS", "demo", "0001")["akskantor"], "Y");
    EXPECT_EQ(checkUser("TERBATAS", "demo", "0003")["akskantor"], "T");
    EXPECT_EQ(checkUser("DEMO", "demo", "")["akskantor"], "T");
}

// The lambda returns only the status. The flag is then read back through checkUser, which reports
// it as signos.
TEST_F(LoginTest, SignOnFlagFollowsSignInAndSignOut) {
    auto signOn = [&](const char* password, const char* flag, const char* office) {
        return client
            ->get("/login/upd_signos.php",
                  {{"userid", "DEMO"}, {"paswrd", password}, {"signos", flag}, {"nokant", office}})
            .status;
    };
    EXPECT_EQ(signOn("demo", "Y", "0001"), 200);
    EXPECT_EQ(checkUser("DEMO", "demo", "0001")["signos"], "Y");
    EXPECT_EQ(signOn("salah", "T", ""), 403); // another's flag cannot be reset without the password
    EXPECT_EQ(checkUser("DEMO", "demo", "0001")["signos"], "Y");
    EXPECT_EQ(signOn("demo", "T", ""), 200);
    EXPECT_EQ(checkUser("DEMO", "demo", "0001")["signos"], "T");
    // A flag other than Y or T is refused with 400, even with the right password.
    EXPECT_EQ(signOn("demo", "X", ""), 400);
}

// Signing on at an office the user may not use is refused, and the office is not kept.
TEST_F(LoginTest, SignOnOnlyAtAnOfficeOfTheUser) {
    // The error names the key nokant. The database check below shows that pengguna.nokant stays
    // null, so a refused office is never written.
    Reply refused = client->get(
        "/login/upd_signos.php",
        {{"userid", "TERBATAS"}, {"paswrd", "demo"}, {"signos", "Y"}, {"nokant", "0003"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.body.value("error", "").find("(nokant)"), std::string::npos)
        << refused.body.dump();
    EXPECT_EQ(checkUser("TERBATAS", "demo", "0001")["signos"], "T");
    {
        core::db::Database db(config.central, sysdba());
        core::db::Transaction tr(db);
        EXPECT_TRUE(
            tr.select("select nokant from pengguna where userid = 'TERBATAS'")[0][0].isNull());
        tr.commit();
    }
    // The same request at an office TERBATAS may use is accepted.
    EXPECT_EQ(
        client
            ->get("/login/upd_signos.php",
                  {{"userid", "TERBATAS"}, {"paswrd", "demo"}, {"signos", "Y"}, {"nokant", "0001"}})
            .status,
        200);
}

TEST_F(LoginTest, MenuOffersTheEightModules) {
    // Every entry must carry an integer module KDMODL from 1 to 8 and a non-empty NMFUNG. Together
    // the entries must name exactly the eight programs. An unknown user gets an empty array, not
    // an error.
    Reply menu = client->get("/login/lis_menu.php", {{"userid", "DEMO"}});
    ASSERT_EQ(menu.status, 200);
    ASSERT_TRUE(menu.body.is_array());
    std::set<std::string> programs;
    for (const json& entry : menu.body) {
        ASSERT_TRUE(entry["KDMODL"].is_number_integer());
        EXPECT_GE(entry["KDMODL"].get<int>(), 1);
        EXPECT_LE(entry["KDMODL"].get<int>(), 8);
        EXPECT_FALSE(entry["NMFUNG"].get<std::string>().empty());
        programs.insert(entry["NMPROG"].get<std::string>());
    }
    EXPECT_EQ(programs,
              (std::set<std::string>{"ent_setoran", "apv_setoran", "prn_tabungan", "prn_kartupby",
                                     "rpt_mutasigl", "rpt_sisapby", "rpt_pbyguna", "rpt_umurtgk"}));
    EXPECT_EQ(client->get("/login/lis_menu.php", {{"userid", "NOSUCH"}}).body, json::array());
}

// Menus are kept in memory: a right granted or taken in the central database shows
// after the validity.
TEST_F(LoginTest, MenuFromMemoryShowsAChange) {
    // KASIR needs more than one entry, so that taking away idmenu 1 leaves a count that can be
    // checked and is not zero.
    const size_t entries = client->get("/login/lis_menu.php", {{"userid", "KASIR"}}).body.size();
    ASSERT_GT(entries, 1u);
    {
        core::db::Database db(config.central, sysdba());
        core::db::Transaction tr(db);
        tr.execute("delete from akses_menu where userid = 'KASIR' and idmenu = 1");
        // BARU gets one right, idmenu 3. It is asked for below in lower case as baru and must be
        // matched, and that menu shows as ent_setoran.
        tr.execute("insert into pengguna (userid, nmuser, sandi) values ('BARU', 'Baru', 'x')");
        tr.execute("insert into akses_menu (userid, idmenu) values ('BARU', 3)");
        tr.commit();
    }
    std::this_thread::sleep_for(service::Central::kListValidity + std::chrono::milliseconds(100));
    EXPECT_EQ(client->get("/login/lis_menu.php", {{"userid", "KASIR"}}).body.size(), entries - 1);
    const json added = client->get("/login/lis_menu.php", {{"userid", "baru"}}).body;
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["NMPROG"], "ent_setoran");
}

TEST_F(LoginTest, RefusesWithStatusAndJsonError) {
    // Every request is sent, in order, while the array is being built, before any reply is
    // checked. The year case fails because 2019 is not a closed year; only 2024 is. The last three
    // cases use a relative path, an absolute path and a path from a known year, each leading out
    // of the data folders.
    const struct {
        const char* what;
        Reply reply;
        int status;
        const char* mentions;
    } cases[] = {
        {"wrong token", client->get("/login/lis_kantor.php", {}, "SALAH", kEmail), 403, "token"},
        {"wrong e-mail", client->get("/login/lis_kantor.php", {}, kToken, "x@y.z"), 403, "token"},
        {"no token", client->raw("/login/lis_kantor.php"), 403, "token"},
        {"unknown path", client->get("/login/tidak_ada.php"), 404, "/login/tidak_ada.php"},
        {"missing key",
         client->get("/login/cek_user.php", {{"userid", "DEMO"}, {"nokant", "0001"}}), 400,
         "paswrd"},
        {"too long user id", client->get("/login/lis_menu.php", {{"userid", "ABCDEFGHIJK"}}), 400,
         "userid"},
        {"no namadb", client->get("/login/set_tanggal.php"), 400, "namadb"},
        {"unknown branch", client->get("/login/set_tanggal.php", {{"namadb", "Cabang/DB9999.FDB"}}),
         400, "namadb"},
        {"unknown year",
         client->get("/login/set_tanggal.php", {{"namadb", "Cabanglalu/2019/DB0001.FDB"}}), 400,
         "namadb"},
        {"path escape",
         client->get("/login/set_tanggal.php", {{"namadb", "Cabang/../Pusat/WIVSAR.FDB"}}), 400,
         "namadb"},
        {"absolute path", client->get("/login/set_tanggal.php", {{"namadb", "/etc/passwd"}}), 400,
         "namadb"},
        {"year escape",
         client->get("/login/set_tanggal.php", {{"namadb", "Cabanglalu/2024/../../x"}}), 400,
         "namadb"},
    };
    // Each refusal must be a JSON object whose error text names the offending key, the token or
    // the path.
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.what;
        ASSERT_TRUE(c.reply.body.is_object()) << c.what;
        EXPECT_NE(c.reply.body.value("error", "").find(c.mentions), std::string::npos)
            << c.what << ": " << c.reply.body.dump();
    }
}

// Garbage, oversized and truncated requests are refused or dropped; the service
// keeps answering.
TEST_F(LoginTest, SurvivesMalformedRequests) {
    // sendRaw opens its own TCP connection to the service on loopback and writes the bytes. It
    // then shuts its write side so the server sees the end of the request, and reads until the
    // server closes or fails. A failed ASSERT inside the lambda leaves only the lambda.
    auto sendRaw = [&](const std::string& bytes) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(svc->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        (void)!::write(fd, bytes.data(), bytes.size());
        ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    };
    sendRaw("\x01\x02\x03 garbage\r\n\r\n");
    // The query has malformed percent escapes. Next come a body three bytes long against a
    // Content-Length of 100, and a path of 20000 characters.
    sendRaw("GET /login/lis_kantor.php?token=%ZZ&email=%");
    sendRaw("POST /rpt_umurtgk/agingreport.php HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
    sendRaw("GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n");

    // A body of 200000 bytes must be answered with 413. A query of 9000 characters may be answered
    // with 414 or 400, or the connection dropped, which the client reports as status 0.
    auto big = client->http().Post("/rpt_umurtgk/agingreport.php", std::string(200000, 'x'),
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    Reply longQuery = client->get("/login/lis_menu.php", {{"userid", std::string(9000, 'A')}});
    EXPECT_TRUE(longQuery.status == 414 || longQuery.status == 0 || longQuery.status == 400);

    // The service must still answer after all of this, and its log must record the 413 refusal.
    EXPECT_EQ(client->get("/login/lis_kantor.php").status, 200);
    QFile log(config.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("refused by the HTTP layer: 413"));
}

// A second service on the port of a running one fails to start instead of sharing the
// port and taking part of its clients.
TEST_F(LoginTest, BusyPortIsRefused) {
    // The copy differs from the running service's config only in the port, taken from the running
    // service. Starting on that port must throw core::Error, and the first service must keep
    // answering.
    service::Config second = config;
    second.port = svc->port();
    service::Service other(second);
    EXPECT_THROW(other.start(), core::Error);
    EXPECT_EQ(client->get("/login/lis_kantor.php").status, 200);
}

} // namespace
