// Two instances of the service on one set of databases, as behind a proxy: they share
// nothing but the databases. A session is valid on both and ends on both at once; one
// transaction is saved by one session at a time whichever instance each request
// reaches; a save whose requests reach the other instance (or whose instance stopped) is
// asked to be sent again and then completes whole; the number and sign-in limits count
// over both; a draft is given up only once its hold ran out, whichever instance looks.
#include <atomic>
#include <set>
#include <thread>

#include "branch_fixture.h"
#include "save_steps.h"

using namespace servicetest;
using nlohmann::json;

namespace {

using Line = LineValues;

class InstancesTest : public BranchTest {
  protected:
    std::unique_ptr<service::Service> second;

    void SetUp() override {
        BranchTest::SetUp();
        // A started again with a wait after wrong passwords that lasts the whole test
        const std::string session = client->session;
        svc->stop();
        config.signInDelayMs = 60000;
        start();
        client->session = session;
        service::Config two = config;
        two.logFile = dir.path() + "/second.log";
        second = std::make_unique<service::Service>(two);
        second->start();
    }
    void TearDown() override {
        if (second) second->stop();
        second.reset();
        BranchTest::TearDown();
    }
    // A client of the first (A) or second (B) instance carrying `session`.
    std::unique_ptr<Client> on(bool first, const std::string& session = {},
                               const std::string& from = {}) {
        auto c = std::make_unique<Client>(first ? svc->port() : second->port(), from);
        c->session = session;
        return c;
    }
    std::string hold(const std::string& notran) {
        auto rows = sql("select idsesi from tra_mast where notran = :n",
                        {{"n", QString::fromStdString(notran)}});
        return rows.empty() ? "none" : rows[0][0].toText().trimmed().toStdString();
    }
    // The stored lines of `notran`: "nourut idanggota ketera" each.
    std::vector<std::string> storedLines(const std::string& notran) {
        std::vector<std::string> lines;
        for (const auto& r : sql("select nourut, idanggota, ketera from tra_detl"
                                 " where notran = :n order by nourut",
                                 {{"n", QString::fromStdString(notran)}}))
            lines.push_back(
                (r[0].toText() + " " + r[1].toText().trimmed() + " " + r[2].toText().trimmed())
                    .toStdString());
        return lines;
    }
    std::vector<std::string> expected(const std::vector<Line>& lines) {
        std::vector<std::string> out;
        for (const Line& l : lines)
            out.push_back(l.nourut + " " + l.idanggota + " " + l.ketera);
        return out;
    }
    size_t drafts() { return sql("select notran from tra_mast where flotor = 'D'").size(); }
};

// A session opened through one instance is valid on the other, and a sign-out through
// either ends it on both at once: the next request of any kind is refused.
TEST_F(InstancesTest, ASessionIsValidOnBothAndEndsOnBothAtOnce) {
    auto b = on(false, client->session);
    EXPECT_EQ(Saver(*b, kBranch).call("/inp_trans/set_desa.php", {}).status, 200);
    Saver a(*client, kBranch);
    std::string notran = a.number();
    ASSERT_EQ(a.header(notran, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(notran), 200);
    ASSERT_EQ(a.line(notran, threeMembers("x")[0]), 200);

    ASSERT_EQ(b->signOn("DEMO", "T").status, 200); // through B
    // A line, answered from memory and storing nothing, is refused as soon as A learns
    // of the end (within Sessions::kEndWatch)...
    const auto until = std::chrono::steady_clock::now() + service::Sessions::kRecheck;
    int line = 200;
    while (line == 200 && std::chrono::steady_clock::now() < until)
        line = a.line(notran, threeMembers("x")[1]);
    EXPECT_EQ(line, 403);
    // ...every other request at once.
    Reply refused = a.call("/inp_trans/set_desa.php", {});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"],
              "Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)");
    EXPECT_EQ(a.complete(notran, 1), 403);
    EXPECT_EQ(sql("select count(*) from tra_detl").at(0)[0].toInt(), 0);
}

// Two sessions of one user on the two instances save one transaction: while one holds
// it the other is refused with 409 naming the user, whichever request it sends; at once,
// many times over, each save is whole or refused and the lines stored are one save's.
TEST_F(InstancesTest, OneTransactionIsSavedByOneSessionAcrossInstances) {
    auto [desk1, desk2] = twoDesks();
    auto onB = on(false, desk2->session);
    Saver a(*desk1, kBranch), b(*onB, kBranch);
    std::string notran;
    ASSERT_EQ(a.save("DEMO", threeMembers("start"), notran), 200);

    ASSERT_EQ(a.header(notran, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(notran), 200);
    const std::string held =
        "Transaksi " + notran + " sedang disimpan oleh DEMO; tunggu sampai selesai lalu ulangi.";
    Reply refused = b.postHeader(notran, "DEMO", "");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["error"], held);
    EXPECT_FALSE(refused.resendSave);
    for (const Reply& r :
         {b.call("/inp_trans/del_detl.php", {{"notran", notran}}),
          b.call("/inp_trans/post_detl.php", linePairs(notran, threeMembers("b")[0])),
          b.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}}),
          b.call("/inp_trans/del_mast.php", {{"notran", notran}})}) {
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.body["error"], held);
    }
    for (const Line& l : threeMembers("a"))
        ASSERT_EQ(a.line(notran, l), 200);
    ASSERT_EQ(a.complete(notran, 3), 200);
    EXPECT_EQ(hold(notran), ""); // given back with the completion
    std::string same = notran;
    EXPECT_EQ(b.save("DEMO", threeMembers("b"), same), 200);
    EXPECT_EQ(storedLines(notran), expected(threeMembers("b")));

    // At once, many times over, each session on its own instance and connection.
    std::atomic<int> completed[2] = {0, 0};
    std::set<std::string> tags;
    std::mutex tagsMutex;
    auto worker = [&](int who) {
        auto own = on(who == 0, (who == 0 ? desk1 : desk2)->session);
        Saver s(*own, kBranch);
        for (int i = 0; i < 8; ++i) {
            std::string n = notran;
            const std::string tag = std::to_string(who) + "-" + std::to_string(i);
            const int status = s.save("DEMO", threeMembers(tag), n);
            if (status == 200) {
                ++completed[who];
                std::lock_guard lock(tagsMutex);
                tags.insert(tag);
            } else {
                EXPECT_EQ(status, 409);
            }
        }
    };
    std::thread ta(worker, 0), tb(worker, 1);
    ta.join();
    tb.join();
    EXPECT_GT(completed[0] + completed[1], 0);
    const auto stored = storedLines(notran);
    ASSERT_EQ(stored.size(), 3u);
    const std::string tag = stored[0].substr(stored[0].rfind(' ') + 1);
    EXPECT_TRUE(tags.count(tag)) << tag;
    EXPECT_EQ(stored, expected(threeMembers(tag)));
    EXPECT_EQ(hold(notran), "");
    EXPECT_EQ(drafts(), 0u);
}

// A save whose requests reach the other instance is asked to be sent again (the lines
// were kept where it began); sent again whole under the same number it completes there,
// with exactly its lines. So does a completion that reached the other instance after
// the first one had completed it, and the save of an instance that stopped half-way.
TEST_F(InstancesTest, ASaveThatMovesIsSentAgainWholeAndCompletes) {
    Saver a(*client, kBranch);
    auto onB = on(false, client->session);
    Saver b(*onB, kBranch);
    std::string notran = a.number();
    ASSERT_EQ(a.header(notran, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(notran), 200);
    ASSERT_EQ(a.line(notran, threeMembers("a")[0]), 200);
    for (const Reply& r :
         {b.call("/inp_trans/post_detl.php", linePairs(notran, threeMembers("a")[1])),
          b.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}})}) {
        EXPECT_EQ(r.status, 409);
        EXPECT_TRUE(r.resendSave);
        EXPECT_EQ(r.body["error"], "Penyimpanan transaksi " + notran +
                                       " terputus karena layanan web berganti; simpan lagi dari "
                                       "awal. (baris tersimpan di layanan lain)");
    }
    EXPECT_EQ(b.save("DEMO", threeMembers("again"), notran), 200);
    EXPECT_EQ(storedLines(notran), expected(threeMembers("again")));
    EXPECT_EQ(hold(notran), "");

    // The completion answered on A, sent again to B: B asks for the save again, and the
    // save sent again leaves the same lines.
    ASSERT_EQ(a.save("DEMO", threeMembers("fourth"), notran), 200);
    Reply late = b.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}});
    EXPECT_EQ(late.status, 409);
    EXPECT_TRUE(late.resendSave);
    EXPECT_EQ(b.save("DEMO", threeMembers("fourth"), notran), 200);
    EXPECT_EQ(storedLines(notran), expected(threeMembers("fourth")));

    // A stops in the middle of a new save: B asks for it again and completes it.
    std::string cut = a.number();
    ASSERT_EQ(a.header(cut, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(cut), 200);
    ASSERT_EQ(a.line(cut, threeMembers("cut")[0]), 200);
    ASSERT_EQ(a.line(cut, threeMembers("cut")[1]), 200);
    svc->stop();
    svc.reset();
    Reply moved = b.call("/inp_trans/post_detl.php", linePairs(cut, threeMembers("cut")[2]));
    EXPECT_EQ(moved.status, 409);
    EXPECT_TRUE(moved.resendSave);
    EXPECT_EQ(b.save("DEMO", threeMembers("cut"), cut), 200);
    EXPECT_EQ(storedLines(cut), expected(threeMembers("cut")));
    EXPECT_EQ(drafts(), 0u);
    // another inputter's transaction is never to be sent again
    auto kasir = on(false);
    ASSERT_TRUE(kasir->signIn("KASIR"));
    Reply foreign = Saver(*kasir, kBranch)
                        .call("/inp_trans/post_detl.php", linePairs(cut, threeMembers("k")[0]));
    EXPECT_EQ(foreign.status, 409);
    EXPECT_FALSE(foreign.resendSave);
}

// The number limits are the user's over both instances: the burst counts the numbers
// drawn through either, and the unused numbers as well, also asked for at once.
TEST_F(InstancesTest, NumberLimitsHoldAcrossInstances) {
    auto onB = on(false, client->session);
    Saver a(*client, kBranch), b(*onB, kBranch);
    for (int i = 0; i < service::IssuedNumbers::kBurst; ++i)
        EXPECT_EQ((i % 2 ? b : a).call("/notran.php", {}).status, 200) << i;
    EXPECT_EQ(a.call("/notran.php", {}).status, 429);
    EXPECT_EQ(b.call("/notran.php", {}).status, 429);

    auto kasir = newClient("KASIR");
    const int left = 2;
    // (issued a minute ago: within the save-idle time, before the last few seconds)
    for (int i = 0; i < service::IssuedNumbers::kUnused - left; ++i)
        central(
            "insert into notran_terbit (namadb, notran, idsesi, userid, waktu)"
            " values (:namadb, :notran, :key, 'KASIR', current_timestamp - 0.0007)",
            {{"namadb", kBranch}, {"notran", QString("K%1").arg(i)}, {"key", QString(64, 'e')}});
    std::vector<Reply> replies(4);
    std::vector<std::thread> asking;
    for (size_t i = 0; i < replies.size(); ++i)
        asking.emplace_back([&, i] {
            auto own = on(i % 2 == 0, kasir->session);
            replies[i] = Saver(*own, kBranch).call("/notran.php", {});
        });
    for (auto& t : asking)
        t.join();
    EXPECT_EQ(issuedWithinTheUnusedLimit(replies), left);
}

// Wrong passwords from one address count over both instances: after the free ones, the
// next attempt through either waits; the same user from another address signs in.
TEST_F(InstancesTest, SignInThrottlingHoldsAcrossInstances) {
    for (int i = 0; i < service::SignInGuard::kFreeFailures + 1; ++i) {
        Reply r = on(i % 2 == 0, {}, "127.0.0.2")->checkUser("KASIR", "salah");
        EXPECT_EQ(r.status, 200) << i;
        EXPECT_FALSE(r.body.value("ada", true)) << i;
    }
    for (bool first : {true, false}) {
        Reply waits = on(first, {}, "127.0.0.2")->checkUser("KASIR", "demo");
        EXPECT_EQ(waits.status, 429) << first;
        EXPECT_NE(waits.body.value("error", "").find("Terlalu banyak password salah untuk KASIR"),
                  std::string::npos)
            << waits.body.dump();
    }
    auto elsewhere = on(false);
    EXPECT_TRUE(elsewhere->signIn("KASIR"));
}

// The save-idle time of these tests: 1.5 s.
class IdleInstancesTest : public InstancesTest {
  protected:
    void SetUp() override {
        config.saveIdleMs = 1500;
        InstancesTest::SetUp();
    }
};

// A save kept on A that goes on for longer than the save-idle time keeps its draft,
// although B looks at the drafts too: A renews the hold while lines come. A save left
// half-way loses its draft once its hold ran out, whichever instance looks first.
TEST_F(IdleInstancesTest, ADraftGoesOnlyOnceItsHoldRanOut) {
    auto onB = on(false, client->session);
    Saver a(*client, kBranch), b(*onB, kBranch);
    b.list("DEMO"); // B looks after this branch's drafts too
    std::string left = a.number();
    ASSERT_EQ(a.header(left, "DEMO"), 200);
    std::string busy = a.number();
    ASSERT_EQ(a.header(busy, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(busy), 200);
    const auto lines = threeMembers("busy");
    for (int i = 0;
         sql("select 1 from tra_mast where notran = :n", {{"n", QString::fromStdString(left)}})
             .size() == 1;
         ++i) {
        ASSERT_LT(i, 200) << "the draft left half-way stays";
        ASSERT_EQ(a.line(busy, lines[size_t(i % 3)]), 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_NE(hold(busy), "");
    EXPECT_EQ(a.complete(busy, 3), 200);
    EXPECT_EQ(storedLines(busy), expected(lines));
    EXPECT_EQ(drafts(), 0u);
}

} // namespace
