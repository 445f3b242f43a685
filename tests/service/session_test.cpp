// Sessions over HTTP: who may use which branch endpoint on which office, how a session
// ends, the inputter being the session's user, and the slowing down and locking of
// password guessing.
#include <set>
#include <thread>

#include <QTime>

#include "branch_fixture.h"
#include "core/error.h"
#include "core/ini_file.h"
#include "core/web_client.h"
#include "lib/password.h"
#include "lib/sessions.h"
#include "save_steps.h"

using namespace servicetest;
using nlohmann::json;

namespace {

class SessionTest : public BranchTest {
  protected:
    SessionTest() { twoOffices = true; }
};

// One request of every branch endpoint, written for the user who sends it.
struct Endpoint {
    const char* path;
    Pairs pairs; // "USER" stands for the sender's user id
};

std::vector<Endpoint> everyBranchEndpoint() {
    return {
        {"/login/datakantorcabang.php", {}},
        {"/login/set_tanggal.php", {}},
        {"/login/upd_usercabang.php", {{"userid", "USER"}, {"nmuser", "X"}}},
        {"/inp_trans/set_desa.php", {}},
        {"/inp_trans/set_rumpun.php", {{"iddesa", "D00001"}}},
        {"/inp_trans/set_kas.php", {}},
        {"/inp_trans/set_absen.php", {}},
        {"/inp_trans/set_inptran.php",
         {{"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"notran", ""},
          {"tgltra", "03/26/2024"}}},
        {"/inp_trans/set_mast.php", {{"idinpt", "USER"}, {"iddesa", "%"}}},
        {"/cek_closing.php", {}},
        {"/notran.php", {}},
        {"/inp_trans/post_mast.php",
         {{"notran", "000124032799999"},
          {"norefs", ""},
          {"tglbyr", "03/26/2024"},
          {"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"kdtelr", "T0000001"},
          {"idinpt", "USER"}}},
        {"/inp_trans/del_detl.php", {{"notran", "000124032799999"}}},
        {"/inp_trans/post_detl.php",
         linePairs("000124032799999", LineValues{"1", "0000000003", ""})},
        {"/inp_trans/post_selesai.php", {{"notran", "000124032799999"}, {"jumlah", "1"}}},
        {"/inp_trans/del_mast.php", {{"notran", "000124032799999"}}},
        {"/prn_kartupby/cari_nompyd.php", {{"nama", "%"}, {"rumpun", "%"}}},
        {"/prn_kartupby/prn_kartupby.php", {{"nompyd", "000000000001"}}},
        {"/rpt_umurtgk/agingreport.php", {}},
    };
}

Reply send(Client& client, const Endpoint& e, const std::string& user, const char* namadb) {
    Pairs pairs{{"namadb", namadb}};
    for (auto [key, value] : e.pairs)
        pairs.emplace_back(key, value == "USER" ? user : value);
    if (std::string(e.path) == "/rpt_umurtgk/agingreport.php") {
        pairs.insert(pairs.begin(), {{"token", kToken}, {"email", kEmail}});
        return client.postForm(e.path, pairs);
    }
    return client.get(e.path, pairs);
}

TEST_F(SessionTest, EveryBranchEndpointNeedsASessionAllowedOnTheOffice) {
    auto terbatas = newClient("TERBATAS");
    auto signedOut = newClient("KASIR");
    ASSERT_EQ(signedOut->signOn("KASIR", "T").status, 200);
    auto inactive = newClient("BUDI");
    central("update pengguna set stuser = '0' where userid = 'BUDI'");
    // the user check passed and opened a session, but the sign-on never came
    auto notSignedOn = newClient();
    notSignedOn->checkUser("KASIR");
    ASSERT_FALSE(notSignedOn->session.empty());
    auto none = newClient();
    auto forged = newClient();
    forged->session = std::string(64, 'a');
    auto wrongPassword = newClient();
    wrongPassword->checkUser("DEMO", "salah");
    ASSERT_TRUE(wrongPassword->session.empty());
    auto inactiveAtSignIn = newClient();
    inactiveAtSignIn->checkUser("NONAKTIF");
    ASSERT_TRUE(inactiveAtSignIn->session.empty());

    struct Case {
        const char* who;
        Client* client;
        const char* user;
        const char* namadb;
        bool allowed;
    };
    const Case cases[] = {
        {"DEMO on 0001", client.get(), "DEMO", kBranch, true},
        {"DEMO on 0002", client.get(), "DEMO", kSecondBranch, true},
        {"DEMO on the closed year", client.get(), "DEMO", kClosedBranch, true},
        {"TERBATAS on 0001", terbatas.get(), "TERBATAS", kBranch, true},
        {"TERBATAS on 0002", terbatas.get(), "TERBATAS", kSecondBranch, false},
        {"signed out", signedOut.get(), "KASIR", kBranch, false},
        {"made inactive", inactive.get(), "BUDI", kBranch, false},
        {"no session", none.get(), "DEMO", kBranch, false},
        {"forged session", forged.get(), "DEMO", kBranch, false},
        {"inactive at sign-in", inactiveAtSignIn.get(), "NONAKTIF", kBranch, false},
        {"wrong password", wrongPassword.get(), "DEMO", kBranch, false},
        {"never signed on", notSignedOn.get(), "KASIR", kBranch, false},
    };
    for (const Case& c : cases)
        for (const Endpoint& e : everyBranchEndpoint()) {
            Reply r = send(*c.client, e, c.user, c.namadb);
            if (c.allowed) {
                EXPECT_NE(r.status, 403) << c.who << " " << e.path << " " << r.body.dump();
                EXPECT_LT(r.status, 500) << c.who << " " << e.path << " " << r.body.dump();
            } else {
                EXPECT_EQ(r.status, 403) << c.who << " " << e.path;
                EXPECT_TRUE(r.body.contains("error")) << c.who << " " << e.path;
            }
        }
    // The sign-in paths stay open.
    EXPECT_EQ(none->get("/login/lis_kantor.php").status, 200);
    EXPECT_EQ(none->get("/login/lis_menu.php", {{"userid", "DEMO"}}).status, 200);
}

TEST_F(SessionTest, SessionEndsWithResetAndIdleTime) {
    Saver demo(*client, kBranch);
    EXPECT_EQ(demo.call("/inp_trans/set_desa.php", {}).status, 200);
    // Reset Sign In from another desktop ends the session everywhere.
    auto other = newClient();
    other->signOn("DEMO", "T");
    Reply ended = demo.call("/inp_trans/set_desa.php", {});
    EXPECT_EQ(ended.status, 403);
    EXPECT_EQ(ended.body["error"], "Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)");

    ASSERT_TRUE(client->signIn("DEMO"));
    EXPECT_EQ(demo.call("/inp_trans/set_desa.php", {}).status, 200);
    // A day without a request (the service restarted meanwhile, so that it asks the
    // central database rather than what it saw a moment ago).
    central("update sesi set terakhir = terakhir - 1");
    const std::string session = client->session;
    svc->stop();
    start();
    client->session = session;
    EXPECT_EQ(Saver(*client, kBranch).call("/inp_trans/set_desa.php", {}).status, 403);
}

// Each reason to refuse a session, found by the check against the central database
// (a session not seen by this service before): the same refusal at every request, the
// session ended for the reasons that end it and kept for the others.
TEST_F(SessionTest, EachRefusalOfTheCentralCheck) {
    struct Case {
        const char* reason;
        const char* change; // on KASIR
        const char* undo;
        const char* refusal;
        bool ends;
    };
    const char* const ended = "Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)";
    const Case cases[] = {
        {"idle", "update sesi set terakhir = terakhir - 1 where userid = 'KASIR'", "", ended, true},
        {"inactive", "update pengguna set stuser = '0' where userid = 'KASIR'",
         "update pengguna set stuser = '1' where userid = 'KASIR'",
         "Pengguna KASIR tidak aktif; hubungi pengelola sistem.", true},
        {"locked", "update pengguna set kunci = 'Y' where userid = 'KASIR'",
         "update pengguna set kunci = 'T' where userid = 'KASIR'",
         "Pengguna KASIR tidak aktif; hubungi pengelola sistem.", true},
        {"not signed on", "update pengguna set signos = 'T' where userid = 'KASIR'", "",
         "Pengguna KASIR belum masuk; masuk lagi lalu ulangi.", false},
        {"no office access", "delete from akses_kantor where userid = 'KASIR' and nokant = '0001'",
         "insert into akses_kantor (userid, nokant) values ('KASIR', '0001')",
         "Pengguna KASIR tidak berhak atas kantor 0001; pilih kantor lain atau hubungi pengelola "
         "sistem.",
         false},
    };
    for (const Case& c : cases) {
        auto kasir = newClient("KASIR");
        const QString key = service::Sessions::keyOf(QString::fromStdString(kasir->session));
        central(c.change);
        for (int i = 0; i < 2; ++i) {
            Reply r = Saver(*kasir, kBranch).call("/inp_trans/set_desa.php", {});
            EXPECT_EQ(r.status, 403) << c.reason;
            // once ended, the session is unknown
            EXPECT_EQ(r.body.value("error", ""), i > 0 && c.ends ? ended : c.refusal) << c.reason;
        }
        EXPECT_EQ(centralRows("select 1 from sesi where idsesi = :key", {{"key", key}}).size(),
                  c.ends ? 0u : 1u)
            << c.reason;
        if (*c.undo) central(c.undo);
        ASSERT_EQ(kasir->signOn("KASIR", "T").status, 200) << c.reason;
    }
}

// The last use of a session is written by the check once it is due.
TEST_F(SessionTest, LastUseIsStampedWhenDue) {
    auto kasir = newClient("KASIR");
    const QString key = service::Sessions::keyOf(QString::fromStdString(kasir->session));
    auto idle = [&] {
        return centralRows("select datediff(second from terakhir to current_timestamp) from sesi"
                           " where idsesi = :key",
                           {{"key", key}})
            .at(0)[0]
            .toInt();
    };
    central("update sesi set terakhir = terakhir - 0.01 where idsesi = :key", {{"key", key}});
    ASSERT_GT(idle(), 600);
    EXPECT_EQ(Saver(*kasir, kBranch).call("/inp_trans/set_desa.php", {}).status, 200);
    EXPECT_LT(idle(), 600);
}

// A session in use is checked again ahead of its requests; a refusal found then still
// reaches the next request within the time a check holds.
TEST_F(SessionTest, ASessionInUseIsRefusedOnceItsUserIsLocked) {
    auto kasir = newClient("KASIR");
    const QString key = service::Sessions::keyOf(QString::fromStdString(kasir->session));
    Saver saver(*kasir, kBranch);
    ASSERT_EQ(saver.call("/inp_trans/set_desa.php", {}).status, 200);
    central("update pengguna set kunci = 'Y' where userid = 'KASIR'");
    Reply r;
    const auto until =
        std::chrono::steady_clock::now() + service::Sessions::kRecheck + std::chrono::seconds(3);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r = saver.call("/inp_trans/set_desa.php", {});
    } while (r.status == 200 && std::chrono::steady_clock::now() < until);
    central("update pengguna set kunci = 'T' where userid = 'KASIR'");
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(centralRows("select 1 from sesi where idsesi = :key", {{"key", key}}).empty());
}

// A loop of sign-ins keeps only the user's newest sessions; the oldest ones end.
TEST_F(SessionTest, ALoopOfSignInsKeepsOnlyTheNewestSessions) {
    std::vector<std::unique_ptr<Client>> desks;
    for (int i = 0; i < service::Sessions::kPerUser + 5; ++i) {
        desks.push_back(newClient());
        ASSERT_EQ(desks.back()->checkUser("KASIR").status, 200);
        ASSERT_FALSE(desks.back()->session.empty());
    }
    ASSERT_EQ(desks.back()->signOn("KASIR", "Y").status, 200);
    core::db::Database db(config.central, sysdba());
    core::db::Transaction tr(db);
    EXPECT_EQ(tr.select("select count(*) from sesi where userid = 'KASIR'").at(0)[0].toInt(),
              service::Sessions::kPerUser);
    tr.commit();
    EXPECT_EQ(Saver(*desks.back(), kBranch).call("/inp_trans/set_desa.php", {}).status, 200);
    Reply first = Saver(*desks.front(), kBranch).call("/inp_trans/set_desa.php", {});
    EXPECT_EQ(first.status, 403);
    EXPECT_EQ(first.body["error"], "Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)");
}

// The system's own web client, as the shell and the modules use it: the sign-in's
// session is kept and carried by every later request, GET and form post.
TEST_F(SessionTest, TheSystemsClientCarriesTheSessionOfItsSignIn) {
    core::setProgramFolder(dir.path());
    core::setSessionSecret({});
    QFile ini(dir.path() + "/wivsar.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[serverjson]\nhosts=http://127.0.0.1:%1\nnotoken=%2\nemail=%3\nnamadb=%4\n")
                  .arg(svc->port())
                  .arg(kToken, kEmail, kBranch)
                  .toUtf8());
    ini.close();
    EXPECT_THROW(core::fetchJson("/inp_trans/set_desa.php", {}, true), core::WebError);
    const core::QueryPairs kasir{{"userid", "KASIR"}, {"paswrd", "demo"}};
    core::QueryPairs check = kasir;
    check.emplace_back("nokant", "0001");
    EXPECT_TRUE(core::fetchJson("/login/cek_user.php", check, false).field("ada").boolean());
    EXPECT_FALSE(core::sessionSecret().isEmpty());
    core::QueryPairs signOn = kasir;
    signOn.insert(signOn.end(), {{"signos", "Y"}, {"nokant", "0001"}});
    core::fetchText("/login/upd_signos.php", signOn, false);
    EXPECT_EQ(core::fetchJson("/inp_trans/set_desa.php", {}, true).count(), 2);
    EXPECT_EQ(core::postJson("/rpt_umurtgk/agingreport.php", {}, true).field("tglsek").text(),
              "27/03/2024");
    // a refusal tells why
    try {
        core::fetchJson("/inp_trans/set_mast.php", {{"idinpt", "DEMO"}, {"iddesa", "%"}}, true);
        ADD_FAILURE() << "no refusal";
    } catch (const core::WebError& e) {
        EXPECT_TRUE(e.message().startsWith(
            "Transaksi hanya dapat dicatat atas nama pengguna yang sedang masuk; "
            "masuk lagi sebagai DEMO. (idinpt DEMO, sesi KASIR)"))
            << e.message().toStdString();
    }
    core::setSessionSecret({});
    core::setProgramFolder({});
}

// The inputter is the session's user: another id is refused, and another user's
// transaction cannot be taken over, changed or deleted.
TEST_F(SessionTest, OnlyTheInputterChangesATransaction) {
    Saver demo(*client, kBranch);
    std::string notran;
    ASSERT_EQ(demo.save("DEMO", {{"1", "0000000003", ""}}, notran), 200);

    auto kasirClient = newClient("KASIR");
    Saver kasir(*kasirClient, kBranch);
    std::string own = kasir.number();
    EXPECT_EQ(kasir.header(own, "DEMO"), 403); // as another inputter
    EXPECT_EQ(kasir.call("/inp_trans/set_mast.php", {{"idinpt", "DEMO"}, {"iddesa", "%"}}).status,
              403);
    EXPECT_EQ(kasir.header(notran, "KASIR"), 403); // taking over DEMO's transaction
    EXPECT_EQ(kasir.call("/inp_trans/del_mast.php", {{"notran", notran}}).status, 403);
    EXPECT_EQ(kasir.line(notran, {"1", "0000000001", ""}), 409);
    EXPECT_EQ(demo.list("DEMO").size(), 1u);
    EXPECT_EQ(sql("select count(*) from tra_detl")[0][0].toInt(), 1);
}

// A sign-in attempt of `user` from `c` until it is not refused for waiting (a wait
// refused with 429 is tried again once it may have ended); the last answer.
Reply attemptWhenDue(Client& c, const std::string& user, const std::string& password) {
    Reply r;
    for (int tries = 0; tries < 2000; ++tries) {
        r = c.checkUser(user, password);
        if (r.status != 429 || r.body.value("error", "").find("dikunci") != std::string::npos)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r;
}

// Wrong passwords from a stranger's address (127.0.0.2) make that address wait and then
// lock it out on that user id; the user signs in from 127.0.0.1 all the while and the
// open session stays; the right password from the stranger's address during the lock
// gets the lock's message with its end; the lock ends by itself.
TEST_F(SessionTest, WrongPasswordsHoldOnlyTheirOwnAddress) {
    svc->stop();
    config.signInDelayMs = 60000; // the first wait outlasts the test
    start();
    auto kasir = newClient("KASIR");
    Saver desk(*kasir, kBranch);
    Client stranger(svc->port(), "127.0.0.2");
    struct Step {
        const char* what;
        Client* from;
        const char* password;
        int status;
        const char* answer; // "ada" true or false, or a part of the refusal
    };
    Client home(svc->port()); // KASIR at a second desk, from 127.0.0.1
    const Step steps[] = {
        {"1st wrong", &stranger, "salah", 200, "false"},
        {"2nd wrong", &stranger, "salah", 200, "false"},
        {"3rd wrong", &stranger, "salah", 200, "false"},
        {"4th wrong: the wait begins", &stranger, "salah", 200, "false"},
        {"waiting, wrong", &stranger, "salah", 429, "coba lagi setelah pukul"},
        {"waiting, right", &stranger, "demo", 429, "coba lagi setelah pukul"},
        {"the user from its own address", &home, "demo", 200, "true"},
        {"a wrong one of its own", &home, "salah", 200, "false"},
        {"and right again", &home, "demo", 200, "true"},
    };
    for (const Step& step : steps) {
        Reply r = step.from->checkUser("KASIR", step.password);
        EXPECT_EQ(r.status, step.status) << step.what;
        if (r.status == 200)
            EXPECT_EQ(r.body["ada"].dump(), step.answer) << step.what;
        else
            EXPECT_NE(r.body.value("error", "").find(step.answer), std::string::npos)
                << step.what << ": " << r.body.dump();
    }
    EXPECT_EQ(desk.call("/inp_trans/set_desa.php", {}).status, 200);

    // Waits of a millisecond, doubled, then the lock (on the same port: the clients stay).
    config.port = svc->port();
    svc->stop();
    config.signInDelayMs = 1;
    start();
    central("update gagal_masuk set tunggu = current_timestamp where alamat = '127.0.0.2'");
    for (int failures = 5; failures <= service::SignInGuard::kLockAfter; ++failures)
        EXPECT_EQ(attemptWhenDue(stranger, "KASIR", "salah").body["ada"], false) << failures;
    for (const char* password : {"demo", "salah"}) {
        Reply locked = stranger.checkUser("KASIR", password);
        EXPECT_EQ(locked.status, 429) << password;
        const std::string message = locked.body.value("error", "");
        EXPECT_NE(message.find("User ID KASIR dikunci sementara"), std::string::npos) << message;
        const QTime end = QTime::fromString(
            QString::fromStdString(message.substr(message.find("pukul ") + 6, 8)), "HH:mm:ss");
        ASSERT_TRUE(end.isValid()) << message;
        EXPECT_NEAR(QTime::currentTime().secsTo(end), 15 * 60, 5) << message;
        EXPECT_TRUE(stranger.session.empty());
    }
    EXPECT_EQ(stranger.signOn("KASIR", "T").status, 429);
    EXPECT_EQ(desk.call("/inp_trans/set_desa.php", {}).status, 200);
    EXPECT_EQ(home.checkUser("KASIR").body["ada"], true);

    // The administrator's unlock ends the lock (wivsar-service --unlock KASIR).
    service::DbPool pool(config.central, config.databaseParams(), 1);
    EXPECT_TRUE(service::Central(pool).unlock("KASIR"));
    EXPECT_EQ(stranger.checkUser("KASIR", "salah").status, 200);
}

// A lock ends by itself: the right password from the locked address then signs in.
TEST_F(SessionTest, ALockEndsByItself) {
    svc->stop();
    config.signInDelayMs = 1;
    config.signInLockMs = 300;
    start();
    Client stranger(svc->port(), "127.0.0.2");
    for (int failures = 1; failures <= service::SignInGuard::kLockAfter; ++failures)
        ASSERT_EQ(attemptWhenDue(stranger, "KASIR", "salah").status, 200) << failures;
    EXPECT_EQ(stranger.checkUser("KASIR", "demo").status, 429);
    Reply r;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r = stranger.checkUser("KASIR", "demo");
    } while (r.status == 429 && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["ada"], true);
    EXPECT_TRUE(
        centralRows("select 1 from gagal_masuk where userid = 'KASIR' and alamat = '127.0.0.2'")
            .empty());
}

// A known and an unknown user id: the same rows written by a wrong password, the same
// answers, the same wait.
TEST_F(SessionTest, KnownAndUnknownUserIdsAreCountedAlike) {
    svc->stop();
    config.signInDelayMs = 60000;
    start();
    for (const char* user : {"KASIR", "TIDAKADA"}) {
        for (int i = 0; i <= service::SignInGuard::kFreeFailures; ++i)
            EXPECT_EQ(client->checkUser(user, "salah").body["ada"], false) << user;
        Reply waiting = client->checkUser(user, "salah");
        EXPECT_EQ(waiting.status, 429) << user;
        const auto rows = centralRows(
            "select gagal, datediff(millisecond from terakhir to tunggu) from gagal_masuk"
            " where userid = :u",
            {{"u", QString::fromLatin1(user)}});
        ASSERT_EQ(rows.size(), 1u) << user;
        EXPECT_EQ(rows[0][0].toInt(), service::SignInGuard::kFreeFailures + 1) << user;
        EXPECT_EQ(rows[0][1].toInt(), config.signInDelayMs) << user;
    }
}

// Attempts sent at once from one address cannot pass a wait together: the count is
// taken under the pair's row lock before any password is checked.
TEST_F(SessionTest, AttemptsAtOnceAreCountedOneByOne) {
    svc->stop();
    config.signInDelayMs = 60000;
    start();
    constexpr int kAtOnce = 12;
    std::vector<Reply> replies(kAtOnce);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i)
        threads.emplace_back([&, i] {
            Client own(svc->port(), "127.0.0.2");
            replies[size_t(i)] = own.checkUser("KASIR", "salah");
        });
    for (auto& t : threads)
        t.join();
    int answered = 0;
    for (const Reply& r : replies) {
        EXPECT_TRUE(r.status == 200 || r.status == 429) << r.status << " " << r.body.dump();
        answered += r.status == 200;
    }
    EXPECT_EQ(answered, service::SignInGuard::kFreeFailures + 1);
}

// Behind a configured proxy the forwarding header names the client; from any other
// address it is not believed.
TEST_F(SessionTest, ForwardedAddressOnlyFromAProxy) {
    svc->stop();
    config.proxies = {"127.0.0.1"};
    start();
    const std::string target = "/login/cek_user.php" + query({{"token", kToken},
                                                              {"email", kEmail},
                                                              {"userid", "KASIR"},
                                                              {"paswrd", "salah"},
                                                              {"nokant", "0001"}});
    Client proxy(svc->port());
    Client other(svc->port(), "127.0.0.2");
    EXPECT_EQ(proxy.raw(target, {{"X-Forwarded-For", "10.9.8.7, 10.0.0.5"}}).status, 200);
    EXPECT_EQ(other.raw(target, {{"X-Forwarded-For", "10.0.0.6"}}).status, 200);
    std::set<std::string> addresses;
    for (const auto& row : centralRows("select alamat from gagal_masuk where userid = 'KASIR'"))
        addresses.insert(row[0].toText().toStdString());
    EXPECT_EQ(addresses, (std::set<std::string>{"10.0.0.5", "127.0.0.2"}));
}

} // namespace

// A password hash of the earlier kind (PBKDF2) still signs in, and is replaced by an
// Argon2id one at that sign-in; a wrong password leaves it as it is.
TEST_F(SessionTest, AnEarlierHashIsReplacedAtTheNextSignIn) {
    const QByteArray salt = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    const QString earlier =
        QStringLiteral("pbkdf2-sha256$20000$%1$%2")
            .arg(QString::fromLatin1(salt.toHex()),
                 QString::fromLatin1(service::pbkdf2Sha256("demo", salt, 20000, 32).toHex()));
    central("update pengguna set sandi = :sandi where userid = 'KASIR'", {{"sandi", earlier}});
    auto stored = [&] {
        return centralRows("select sandi from pengguna where userid = 'KASIR'").at(0)[0].toText();
    };
    EXPECT_EQ(newClient()->checkUser("KASIR", "salah").body["ada"], false);
    EXPECT_EQ(stored(), earlier);
    EXPECT_TRUE(newClient()->signIn("KASIR"));
    EXPECT_TRUE(stored().startsWith("$argon2id$")) << stored().toStdString();
    ASSERT_EQ(newClient()->signOn("KASIR", "T").status, 200);
    EXPECT_TRUE(newClient()->signIn("KASIR"));
}
