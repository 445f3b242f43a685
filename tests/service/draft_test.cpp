// Saves that do not complete, and money that is not there: a draft is marked in the list,
// opened with the group's members and finished, never completed empty, given up once idle
// (its number set aside for its session), and a user holds a few at most; the limits of
// the member rows and the checks of a save's lines leave out what other pending
// transactions take; numbers left over by failed saves never lock a clerk out.
#include <chrono>
#include <thread>

#include "branch_fixture.h"
#include "save_steps.h"

using namespace servicetest;
using nlohmann::json;

namespace {

using Line = LineValues;

class DraftTest : public BranchTest {
  protected:
    Saver demo() { return Saver(*client, kBranch); }
    json groupRows(const std::string& notran = "") {
        Reply r = branchGet("/inp_trans/set_inptran.php", {{"iddesa", "D00001"},
                                                           {"idmajelis", "M0000001"},
                                                           {"notran", notran},
                                                           {"tgltra", "03/26/2024"}});
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body;
    }
    QString flotor(const std::string& notran) {
        auto rows = sql("select flotor from tra_mast where notran = :n",
                        {{"n", QString::fromStdString(notran)}});
        return rows.empty() ? QString("none") : rows[0][0].toText();
    }
    std::string recordOf(const std::string& notran) {
        auto rows = centralRows("select dipakai from notran_terbit where notran = :notran",
                                {{"notran", QString::fromStdString(notran)}});
        return rows.size() == 1 ? rows[0][0].toText().toStdString() : "none";
    }
    // Polls `done` for up to 20 s.
    static bool eventually(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
};

// The save-idle time of these tests: 1.5 s.
class IdleDraftTest : public DraftTest {
  protected:
    void SetUp() override {
        config.saveIdleMs = 1500;
        DraftTest::SetUp();
    }
};

// A new transaction's save cut off after its header: the list marks the draft, its rows
// are the group's members, a completion without lines is refused, and a save under its
// number (as "Ubah" then "Simpan" send it) makes it pending.
TEST_F(DraftTest, ADraftIsMarkedAndFinishedWithTheGroupsMembers) {
    Saver s = demo();
    const std::string notran = s.number();
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    json listed = s.list("DEMO");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["NOTRAN"], notran);
    EXPECT_EQ(listed[0]["FLOTOR"], "D");

    json rows = groupRows(notran);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows, groupRows());
    EXPECT_EQ(rows[0]["NOURUT"], 1);
    EXPECT_EQ(rows[2]["IDANGGOTA"], "0000000003");

    Reply empty = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "0"}});
    EXPECT_EQ(empty.status, 400);
    EXPECT_NE(empty.body.value("error", "").find("(jumlah 0)"), std::string::npos)
        << empty.body.dump();
    EXPECT_EQ(flotor(notran), "D");

    std::string same = notran;
    ASSERT_EQ(s.save("DEMO", threeMembers(), same), 200);
    EXPECT_EQ(same, notran);
    listed = s.list("DEMO");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["FLOTOR"], "T");
    EXPECT_EQ(groupRows(notran).size(), 3u);
}

// A group without members that a load lists is saved without lines.
TEST_F(DraftTest, AGroupWithoutMembersIsSavedWithoutLines) {
    exec("update anggota set idmajelis = 'M0000002' where idmajelis = 'M0000001'");
    exec("update anggota set stsanggota = '2' where idmajelis = 'M0000002'");
    Saver s = demo();
    std::string notran;
    EXPECT_EQ(s.save("DEMO", {}, notran), 200);
    EXPECT_EQ(flotor(notran), "T");
}

// The limits of the member rows and the lines of a save leave out what the members'
// other pending transactions withdraw, pay and disburse; a transaction's own lines do not
// count against it; once a pending transaction is deleted its money is there again.
TEST_F(DraftTest, LimitsLeaveOutWhatOtherPendingTransactionsTake) {
    // SITI: Tab.Skr 150000; financing 000000000001 with 3 instalments left (principal
    // 250000, margin 50000, per instalment 100000 + 20000 + 10000). RINA: financing
    // 000000000002 awaiting disbursement. DEWI: Tab.Skr 5000.
    Saver s = demo();
    std::vector<Line> first = threeMembers();
    first[0].debskr = "100000";
    first[0].conbyr = "2";
    first[0].nompyd = "000000000001";
    first[1].fldrop = "Y";
    first[1].nompyd = "000000000002";
    first[2].debskr = "5000";
    std::string a;
    ASSERT_EQ(s.save("DEMO", first, a), 200);

    json rows = groupRows();
    EXPECT_EQ(rows[0]["SALSKR"], 50000.0);
    EXPECT_EQ(rows[0]["SALCNT"], 1);
    EXPECT_EQ(rows[0]["SALPKK"], 50000.0);
    EXPECT_EQ(rows[0]["SALMGN"], 10000.0);
    EXPECT_EQ(rows[0]["TOTMGN"], 10000.0);
    EXPECT_EQ(rows[1]["FLVISB"], "T");
    EXPECT_EQ(rows[2]["SALSKR"], 0.0);
    // the transaction itself, opened for a change, has the money it takes
    json own = groupRows(a);
    EXPECT_EQ(own[0]["SALSKR"], 150000.0);
    EXPECT_EQ(own[0]["SALCNT"], 3);
    EXPECT_EQ(own[1]["FLVISB"], "Y");

    // A second meeting: a withdrawal beyond what is left, a disbursement taken already.
    const std::string b = s.number();
    ASSERT_EQ(s.header(b, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(b), 200);
    Line over{"1", "0000000001", ""};
    over.debskr = "50000.5";
    Reply refused = s.call("/inp_trans/post_detl.php", linePairs(b, over));
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.value("error", "").find("(debskr)"), std::string::npos)
        << refused.body.dump();
    Line netted = over; // a deposit of the kind on the same line nets it
    netted.creskr = "0.5";
    EXPECT_EQ(s.line(b, netted), 200);
    Line dropped{"2", "0000000002", "000000000002"};
    dropped.fldrop = "Y";
    refused = s.call("/inp_trans/post_detl.php", linePairs(b, dropped));
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.value("error", "").find("(fldrop)"), std::string::npos)
        << refused.body.dump();
    // instalments are capped at the one left
    Line paying{"1", "0000000001", "000000000001"};
    paying.conbyr = "3";
    paying.debskr = "50000";
    ASSERT_EQ(s.line(b, paying), 200);
    ASSERT_EQ(s.line(b, {"2", "0000000002", ""}), 200);
    ASSERT_EQ(s.line(b, {"3", "0000000003", ""}), 200);
    ASSERT_EQ(s.complete(b, 3), 200);
    auto stored =
        sql("select conbyr, crepkk, cremgn from tra_detl where notran = :n and nourut = 1",
            {{"n", QString::fromStdString(b)}});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_EQ(stored[0][1].toDouble(), 50000.0);
    EXPECT_EQ(stored[0][2].toDouble(), 10000.0);
    rows = groupRows();
    EXPECT_EQ(rows[0]["SALSKR"], 0.0);
    EXPECT_EQ(rows[0]["SALCNT"], 0);

    // The first one deleted: its money is there again.
    ASSERT_EQ(s.call("/inp_trans/del_mast.php", {{"notran", a}}).status, 200);
    rows = groupRows();
    EXPECT_EQ(rows[0]["SALSKR"], 100000.0);
    EXPECT_EQ(rows[0]["SALCNT"], 2);
    EXPECT_EQ(rows[1]["FLVISB"], "Y");
    EXPECT_EQ(rows[2]["SALSKR"], 5000.0);
}

// A user holds a few drafts at most: a further new header is refused naming them, its
// number is set aside for the session and handed out again.
TEST_F(DraftTest, AUserHoldsAFewDraftsAtMost) {
    Saver s = demo();
    std::vector<std::string> drafts;
    for (int i = 0; i < 3; ++i) {
        drafts.push_back(s.number());
        ASSERT_EQ(s.header(drafts.back(), "DEMO"), 200);
    }
    const std::string fourth = s.number();
    Reply refused = s.postHeader(fourth, "DEMO");
    EXPECT_EQ(refused.status, 409);
    for (const std::string& d : drafts)
        EXPECT_NE(refused.body.value("error", "").find(d), std::string::npos)
            << refused.body.dump();
    EXPECT_EQ(flotor(fourth), "none");
    EXPECT_EQ(recordOf(fourth), "X");
    // another user is not held back
    auto kasir = newClient("KASIR");
    Saver k(*kasir, kBranch);
    EXPECT_EQ(k.header(k.number(), "KASIR"), 200);

    // a draft deleted: its number is set aside for the session too
    ASSERT_EQ(s.call("/inp_trans/del_mast.php", {{"notran", drafts[0]}}).status, 200);
    EXPECT_EQ(recordOf(drafts[0]), "X");
    EXPECT_EQ(s.number(), fourth);
    EXPECT_EQ(s.header(fourth, "DEMO"), 200);
}

// A transaction that does not exist is not found; a completion after its draft was
// deleted says so.
TEST_F(DraftTest, WhatIsGoneIsSaidToBeGone) {
    Saver s = demo();
    Reply unknown = s.call("/inp_trans/del_mast.php", {{"notran", "000124032799999"}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_NE(unknown.body.value("error", "").find("000124032799999"), std::string::npos);

    const std::string notran = s.number();
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    exec("delete from tra_mast where notran = :n", {{"n", QString::fromStdString(notran)}});
    for (const Line& l : threeMembers())
        ASSERT_EQ(s.line(notran, l), 200);
    Reply gone = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}});
    EXPECT_EQ(gone.status, 409);
    EXPECT_NE(gone.body.value("error", "").find("sudah dihapus"), std::string::npos)
        << gone.body.dump();
    EXPECT_TRUE(sql("select 1 from tra_detl").empty());
}

// A draft whose save sees no request for the save-idle time is removed and its number set
// aside for its session, which gets it again; a completion then says the draft is gone.
// A save that goes on keeps its draft, and a draft holding lines (left by an earlier
// release) is made pending again.
TEST_F(IdleDraftTest, IdleDraftsAreGivenUp) {
    Saver s = demo();
    const std::string idle = s.number();
    ASSERT_EQ(s.header(idle, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(idle), 200);

    // another save that goes on meanwhile, a line every 300 ms
    auto kasir = newClient("KASIR");
    Saver k(*kasir, kBranch);
    const std::string busy = k.number();
    ASSERT_EQ(k.header(busy, "KASIR"), 200);
    ASSERT_EQ(k.clearLines(busy), 200);
    exec("insert into tra_mast (notran, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt,"
         " flotor) values ('000124032700900', '2024-03-27', '2024-03-26', 'D00001', 'M0000001',"
         " 'T0000001', 'BUDI', 'D')");
    exec("insert into tra_detl (notran, nourut, idanggota, creskr) values ('000124032700900', 1,"
         " '0000000001', 100)");

    const auto lines = threeMembers();
    for (int i = 0; flotor(idle) != "none"; ++i) {
        ASSERT_LT(i, 200) << "the idle draft stays";
        ASSERT_EQ(k.line(busy, lines[size_t(i % 3)]), 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(eventually([&] { return recordOf(idle) == "X"; }));
    EXPECT_TRUE(eventually([&] { return flotor("000124032700900") == "T"; }));
    EXPECT_EQ(flotor(busy), "D");
    EXPECT_EQ(k.complete(busy, 3), 200);

    Reply gone = s.call("/inp_trans/post_selesai.php", {{"notran", idle}, {"jumlah", "0"}});
    EXPECT_EQ(gone.status, 409);
    EXPECT_NE(gone.body.value("error", "").find("sudah dihapus"), std::string::npos)
        << gone.body.dump();
    // its session gets the number again and saves under it
    std::string again = s.number();
    EXPECT_EQ(again, idle);
    EXPECT_EQ(s.save("DEMO", threeMembers(), again), 200);
    EXPECT_EQ(flotor(idle), "T");
    EXPECT_EQ(recordOf(idle), "Y");
}

// Numbers a user drew and no header took count for the save-idle time only; a number whose
// header was refused counts no more and is handed out again; at the limit the message says
// what to do.
TEST_F(DraftTest, NumbersLeftOverNeverLockAClerkOut) {
    const QString other(64, 'e'); // an ended session of the same user
    // (issued a minute ago: within the save-idle time, before the last few seconds)
    for (int i = 0; i < service::IssuedNumbers::kUnused - 1; ++i)
        central("insert into notran_terbit (namadb, notran, idsesi, userid, waktu, dipakai)"
                " values (:namadb, :notran, :key, 'DEMO', current_timestamp - 0.0007, 'T')",
                {{"namadb", kBranch}, {"notran", QString("X%1").arg(i)}, {"key", other}});
    Saver s = demo();
    const std::string first = s.number(); // the limit's last one
    exec("update pas_hprs set stpros = '1'");
    EXPECT_EQ(s.header(first, "DEMO"), 409); // the day was closed meanwhile
    exec("update pas_hprs set stpros = '0'");
    EXPECT_EQ(recordOf(first), "X");
    EXPECT_EQ(s.number(), first); // handed out again, not a new one

    Reply limit = s.call("/notran.php", {});
    EXPECT_EQ(limit.status, 429);
    EXPECT_NE(limit.body.value("error", "").find("selesaikan atau tutup transaksi"),
              std::string::npos)
        << limit.body.dump();
    // later than the save-idle time they count no more
    central("update notran_terbit set waktu = current_timestamp - 0.01 where idsesi = :key",
            {{"key", other}});
    const std::string next = s.number();
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, first);
}

} // namespace
