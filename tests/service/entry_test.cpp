// The whole entry road over HTTP: list, number, header and lines, list again, change
// under the same number, delete; the authorisation of a saved transaction through the
// branch database; refusals; values with special characters; concurrent saves.
#include <atomic>
#include <set>
#include <thread>

#include "branch_fixture.h"
#include "core/web_client.h"
#include "modules/apv_setoran/sql.h"
#include "save_steps.h"

using namespace servicetest;
using nlohmann::json;

namespace {

using Line = LineValues;

// As many saves as one session may start at once.
constexpr int IssuedNumbersBurst = service::IssuedNumbers::kBurst;

// Each helper builds a fresh Saver on the fixture's client and kBranch, so the helpers keep no
// state between calls. Everything a test checks lives in the branch database and is read back
// through the service or through sql().
class EntryTest : public BranchTest {
  protected:
    // Only forwards to branchGet with the same path and pairs. The name says post, but the request
    // goes out exactly as branchGet sends it.
    Reply post(const std::string& path, Pairs pairs) { return branchGet(path, std::move(pairs)); }

    Saver saver() { return Saver(*client, kBranch); }
    // Takes a number without saving anything under it, so a test can send a header and lines one
    // at a time and check each status.
    std::string newNumber() { return saver().number(); }
    // Returns the HTTP status rather than asserting it, so tests can expect the 409 refusals.
    // norefs defaults to "REF-1", which is the value WholeEntryRoad finds in the list.
    int postHeader(const std::string& notran, const std::string& user,
                   const std::string& norefs = "REF-1") {
        return saver().header(notran, user, norefs);
    }
    int postLine(const std::string& notran, const Line& l) { return saver().line(notran, l); }
    // As the entry window saves; every request must pass.
    std::string save(const std::string& user, const std::vector<Line>& lines,
                     std::string notran = "", const std::string& norefs = "REF-1") {
        // EXPECT rather than ASSERT, so a failed save is reported and notran is still returned for
        // the checks that follow.
        EXPECT_EQ(saver().save(user, lines, notran, norefs), 200);
        return notran;
    }
    // The default "%" returns the same single transaction as "D00001" does in WholeEntryRoad,
    // while "D00002" returns nothing.
    json list(const std::string& user, const std::string& iddesa = "%") {
        return saver().list(user, iddesa);
    }
    // Dates are sent as MM/DD/YYYY ("03/26/2024") and listed back as DD/MM/YYYY. Lines come back
    // in nourut order, which is why the tests index them 0, 1, 2.
    json rows(const std::string& notran) {
        Reply r = post("/inp_trans/set_inptran.php", {{"iddesa", "D00001"},
                                                      {"idmajelis", "M0000001"},
                                                      {"notran", notran},
                                                      {"tgltra", "03/26/2024"}});
        EXPECT_EQ(r.status, 200);
        return r.body;
    }
};

// Three lines, one per member. Siti asks for more installments than remain. Rina has drop "Y" on
// financing 000000000002, which the authorisation test later finds running. Dewi has no financing
// and only withdraws 5000 of savings, which becomes the list's KREDIT.
std::vector<Line> meeting() {
    Line siti{"1", "0000000001", "000000000001"};
    siti.conbyr = "5"; // three are left: capped
    siti.creskr = "12.5";
    siti.absens = "H";
    Line rina{"2", "0000000002", "000000000002"};
    rina.fldrop = "Y";
    rina.cre4pr = "40000";
    rina.crekbj = "10000";
    rina.credpp = "20000";
    rina.crelwk = "25000";
    // An empty financing number is accepted when the line carries only savings movements.
    // LinesThatDoNotFitAreRefused gets 400 for the same member when the line has a drop or
    // installments.
    Line dewi{"3", "0000000003", ""};
    dewi.debskr = "5000";
    dewi.ketera = "ambil tabungan";
    return {siti, rina, dewi};
}

TEST_F(EntryTest, WholeEntryRoad) {
    // The list is empty before anything is saved. STPROS "0" is the open day, in contrast to
    // ClosedDayAndClosedYearRefuseChanges, which sets stpros to '1'.
    EXPECT_EQ(list("DEMO"), json::array());
    EXPECT_EQ(post("/cek_closing.php", {}).body, json({{"STPROS", "0"}}));

    const std::string notran = save("DEMO", meeting());
    EXPECT_EQ(notran, "000124032700001"); // office, system date yymmdd, sequence

    json listed = list("DEMO");
    ASSERT_EQ(listed.size(), 1u);
    // DEBDRP is Rina's drop. It matches stored[1][0] below, so the list totals are summed from the
    // lines.
    EXPECT_EQ(listed[0], json({{"NOTRAN", notran},
                               {"NOREFS", "REF-1"},
                               {"TGLTRA", "27/03/2024"},
                               {"TGLBYR", "26/03/2024"},
                               {"IDDESA", "D00001"},
                               {"IDMAJELIS", "M0000001"},
                               {"NAMAMAJELIS", "MAWAR"},
                               {"KDTELR", "T0000001"},
                               {"NMTELR", "KAS PETUGAS ANI"},
                               {"FLOTOR", "T"},
                               {"DEBDRP", 2000000.0},
                               // 12.5 + (250000 + 50000 + 30000) + 25000 + 40000 + 10000 + 20000
                               {"DEBET", 425012.5},
                               {"KREDIT", 5000.0}}));
    EXPECT_EQ(list("DEMO", "D00001").size(), 1u);
    EXPECT_EQ(list("DEMO", "D00002"), json::array());
    // A second user listing with "%" sees none of DEMO's transaction, so the list is filtered by
    // idinpt.
    auto kasir = newClient("KASIR");
    EXPECT_EQ(kasir
                  ->get("/inp_trans/set_mast.php",
                        {{"namadb", kBranch}, {"idinpt", "KASIR"}, {"iddesa", "%"}})
                  .body,
              json::array());

    json lines = rows(notran);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["CONBYR"], 3);
    EXPECT_EQ(lines[0]["TOTANG"], 330000.0); // 250000 + 50000 capped, 3 x 10000 savings
    EXPECT_EQ(lines[0]["CRESKR"], 12.5);
    EXPECT_EQ(lines[0]["ABSENS"], "H");
    EXPECT_EQ(lines[0]["SALCNT"], 3);
    EXPECT_EQ(lines[1]["FLDROP"], "Y");
    EXPECT_EQ(lines[1]["FLVISB"], "Y");
    EXPECT_EQ(lines[1]["CREDPP"], 20000.0);
    EXPECT_EQ(lines[1]["CRELWK"], 25000.0);
    EXPECT_EQ(lines[2]["DEBSKR"], 5000.0);
    EXPECT_EQ(lines[2]["KETERA"], "ambil tabungan");
    // Columns are read by position: 0 debdrp, 1 crepkk, 2 cremgn, 3 cremgo, 4 conbyr, 5 creasu.
    // Siti's capped installments are stored split as 250000, 50000 and 30000, the same parts
    // summed in the DEBET comment above.
    auto stored =
        sql("select debdrp, crepkk, cremgn, cremgo, conbyr, creasu from tra_detl order by nourut");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0][1].toDouble(), 250000.0);
    EXPECT_EQ(stored[0][2].toDouble(), 50000.0);
    EXPECT_EQ(stored[0][3].toDouble(), 30000.0);
    EXPECT_EQ(stored[0][4].toInt(), 3);
    EXPECT_EQ(stored[1][0].toDouble(), 2000000.0);
    EXPECT_EQ(stored[1][5].toDouble(), 20000.0);

    // Changed on a later day under the same number: the entry day stays.
    exec("update pas_hprs set tglsek = '2024-03-28'");
    // Removing Dewi's line, cutting Siti to one installment and undoing Rina's drop must show up
    // in the totals. KREDIT falls to 0 with the withdrawal gone, and DEBDRP falls to 0 with the
    // drop gone.
    std::vector<Line> changed = meeting();
    changed.pop_back();
    changed[0].conbyr = "1";
    changed[1].fldrop = "T";
    save("DEMO", changed, notran, "REF-2");
    listed = list("DEMO");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["NOREFS"], "REF-2");
    EXPECT_EQ(listed[0]["TGLTRA"], "27/03/2024");
    EXPECT_EQ(listed[0]["DEBDRP"], 0.0);
    EXPECT_EQ(listed[0]["KREDIT"], 0.0);
    lines = rows(notran);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["TOTANG"], 130000.0);
    EXPECT_EQ(lines[1]["FLDROP"], "T");

    // Deleting the header also removes every line, which the empty tra_detl check confirms.
    EXPECT_EQ(post("/inp_trans/del_mast.php", {{"notran", notran}}).status, 200);
    EXPECT_EQ(list("DEMO"), json::array());
    EXPECT_TRUE(sql("select 1 from tra_detl").empty());
}

// The saved transaction is what the authorisation window lists, with its texts as they
// stand there, and authorising it through otrtra_mast closes it for the service.
TEST_F(EntryTest, SavedTransactionIsAuthorisedThroughTheBranch) {
    // Registers DEMO's display name in the branch, which qrl_userid then returns trimmed.
    ASSERT_EQ(
        branchGet("/login/upd_usercabang.php", {{"userid", "DEMO"}, {"nmuser", "Pengguna Demo"}})
            .status,
        200);
    const std::string notran = save("DEMO", meeting());

    // The authorisation queries run straight on the branch database through sql(), not through the
    // HTTP service.
    auto users = sql(apv_setoran::sqlText(apv_setoran::qrl_userid));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0][0].toText().trimmed(), "DEMO");
    EXPECT_EQ(users[0][1].toText().trimmed(), "Pengguna Demo");

    const QString pending = apv_setoran::sqlText(apv_setoran::qry_set_mast);
    auto rowsPending = sql(pending, {{"idinpt", "DEMO"}});
    ASSERT_EQ(rowsPending.size(), 1u);
    EXPECT_EQ(rowsPending[0][0].toText().trimmed().toStdString(), notran);
    // Columns 9 to 11 of the pending row carry the same DEBDRP, DEBET and KREDIT totals the entry
    // list showed.
    EXPECT_EQ(rowsPending[0][9].toDouble(), 2000000.0);
    EXPECT_EQ(rowsPending[0][10].toDouble(), 425012.5);
    EXPECT_EQ(rowsPending[0][11].toDouble(), 5000.0);

    // Authorising as DEMO removes the transaction from both the pending query and the entry list.
    exec(apv_setoran::sqlText(apv_setoran::qry_otor),
         {{"inotran", QString::fromStdString(notran)}, {"iidotor", "DEMO"}});
    EXPECT_TRUE(sql(pending, {{"idinpt", "DEMO"}}).empty());
    EXPECT_EQ(list("DEMO"), json::array());
    // the disbursement ran: the financing is running now
    EXPECT_EQ(sql("select stspyd from pyd_mast where nompyd = '000000000002'")[0][0].toText(), "1");

    // Authorised work is never reopened by a save or removed.
    const Pairs byNumber{{"notran", notran}};
    // Header, line delete, line and header delete are each refused with 409. The count of 3 proves
    // no line was touched.
    EXPECT_EQ(postHeader(notran, "DEMO"), 409);
    EXPECT_EQ(post("/inp_trans/del_detl.php", byNumber).status, 409);
    EXPECT_EQ(postLine(notran, meeting()[2]), 409);
    EXPECT_EQ(post("/inp_trans/del_mast.php", byNumber).status, 409);
    EXPECT_EQ(sql("select count(*) from tra_detl")[0][0].toInt(), 3);
}

// With stpros set to '1', new numbers, headers and lines are refused with 409, but deleting the
// saved transaction still returns 200. kClosedBranch refuses numbers as well.
TEST_F(EntryTest, ClosedDayAndClosedYearRefuseChanges) {
    const std::string notran = save("DEMO", meeting());
    exec("update pas_hprs set stpros = '1'");
    EXPECT_EQ(post("/cek_closing.php", {}).body, json({{"STPROS", "1"}}));
    EXPECT_EQ(post("/notran.php", {}).status, 409);
    EXPECT_EQ(postHeader(notran, "DEMO"), 409);
    EXPECT_EQ(postLine(notran, meeting()[0]), 409);
    EXPECT_EQ(post("/inp_trans/del_mast.php", {{"notran", notran}}).status,
              200); // deleting stays possible
    EXPECT_EQ(branchGet("/notran.php", {}, kClosedBranch).status, 409);

    // A transaction left pending in a closed book year stays as the year closed it.
    {
        // The row is written directly into the closed branch's file as sysdba, bypassing the
        // service. The scope closes the transaction and the database before the delete request is
        // sent.
        core::db::Database db(dir.path() + "/" + kClosedBranch, sysdba());
        core::db::Transaction tr(db);
        tr.execute("insert into tra_mast (notran, idinpt, flotor)"
                   " values ('000123123100001', 'DEMO', 'T')");
        tr.commit();
    }
    EXPECT_EQ(
        branchGet("/inp_trans/del_mast.php", {{"notran", "000123123100001"}}, kClosedBranch).status,
        409);
}

// A line sent before its header gets 409. After the header, each misfit gets 400: a drop or
// installments without financing, another member's financing, an unknown member, a negative
// amount, or a fractional installment count. The empty tra_detl check shows none was stored.
TEST_F(EntryTest, LinesThatDoNotFitAreRefused) {
    const std::string notran = newNumber();
    Line waitingWithoutFinancing{"1", "0000000003", ""};
    waitingWithoutFinancing.fldrop = "Y";
    Line installmentsWithoutFinancing{"1", "0000000003", ""};
    installmentsWithoutFinancing.conbyr = "2";
    Line othersFinancing{"1", "0000000003", "000000000001"};
    Line unknownMember{"1", "0000000099", ""};
    Line negative{"1", "0000000003", ""};
    negative.creskr = "-5";
    Line fraction{"1", "0000000001", ""};
    fraction.conbyr = "2.5";

    EXPECT_EQ(postLine(notran, Line{"1", "0000000003", ""}), 409); // header first
    ASSERT_EQ(postHeader(notran, "DEMO"), 200);
    for (const Line& l : {waitingWithoutFinancing, installmentsWithoutFinancing, othersFinancing,
                          unknownMember, negative, fraction})
        EXPECT_EQ(postLine(notran, l), 400) << l.idanggota << " " << l.fldrop << " " << l.conbyr;
    EXPECT_TRUE(sql("select 1 from tra_detl").empty());
}

// What the client percent-encodes arrives unchanged: sent here by the system's own
// web client, read back through the service.
TEST_F(EntryTest, SpecialCharactersArriveUnchanged) {
    // Requests go through core::buildUrl and core::httpGet, so the encoding tested is the web
    // client's own and not the test Client's.
    const QString base = QString("http://127.0.0.1:%1").arg(svc->port());
    core::setSessionSecret(QString::fromStdString(client->session));
    auto fetch = [&](const QString& path, core::QueryPairs pairs) {
        // token, email and namadb are put ahead of the caller's pairs on every request.
        pairs.insert(pairs.begin(), {{"token", kToken}, {"email", kEmail}, {"namadb", kBranch}});
        return json::parse(core::httpGet(core::buildUrl(base, path, pairs)));
    };
    const QString notran =
        QString::fromStdString(fetch("/notran.php", {})["ONOTRAN"].get<std::string>());
    // Each of &, #, %, + and space has a meaning inside a query string, and the value must still
    // be listed back byte for byte.
    const QString norefs = "A&B#C%D+E F";
    const QString remark = "kas & bon #1 = 100% + sisa  dua";
    fetch("/inp_trans/post_mast.php", {{"notran", notran},
                                       {"norefs", norefs},
                                       {"tglbyr", "03/26/2024"},
                                       {"iddesa", "D00001"},
                                       {"idmajelis", "M0000001"},
                                       {"kdtelr", "T0000001"},
                                       {"idinpt", "DEMO"}});
    // creskr "1,5" comes back as 1.5, and absens " S " comes back trimmed to "S". The remark's
    // double space is kept unchanged.
    core::QueryPairs line{{"notran", notran}, {"nourut", "1"},   {"idanggota", "0000000003"},
                          {"crelwk", "0"},    {"nompyd", ""},    {"fldrop", "T"},
                          {"creskr", "1,5"},  {"cre4pr", "0"},   {"crekbj", "0"},
                          {"credpp", "0"},    {"conbyr", "0"},   {"crebuk", "0"},
                          {"crebrc", "0"},    {"deblwk", "0"},   {"debskr", "0"},
                          {"deb4pr", "0"},    {"debmgo", "0"},   {"debbrc", "0"},
                          {"debmqs", "0"},    {"absens", " S "}, {"ketera", remark}};
    fetch("/inp_trans/post_detl.php", line);
    // jumlah matches the number of lines posted: 1 here, 3 in ConcurrentSavesByTwoUsers.
    fetch("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "1"}});
    json listed = fetch("/inp_trans/set_mast.php", {{"idinpt", "DEMO"}, {"iddesa", "%"}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["NOREFS"], norefs.toStdString());
    json lines = fetch("/inp_trans/set_inptran.php", {{"iddesa", "D00001"},
                                                      {"idmajelis", "M0000001"},
                                                      {"notran", notran},
                                                      {"tgltra", "03/26/2024"}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["KETERA"], remark.toStdString());
    EXPECT_EQ(lines[0]["CRESKR"], 1.5); // "," as decimal separator
    EXPECT_EQ(lines[0]["ABSENS"], "S");
}

// Two users save meetings at the same time, each request on its own connection: every
// transaction keeps exactly its own lines.
TEST_F(EntryTest, ConcurrentSavesByTwoUsers) {
    // Each user saves as many transactions as one session may start at once.
    constexpr int kSaves = IssuedNumbersBurst;
    std::atomic<int> failures{0};
    // Each thread appends only to its own vector. Both vectors are read only after join.
    std::vector<std::string> numbers[2];
    auto kasir = newClient("KASIR");
    auto worker = [&](int who) {
        const std::string user = who == 0 ? "DEMO" : "KASIR";
        // each on a connection of its own
        Client own(svc->port());
        own.session = who == 0 ? client->session : kasir->session;
        for (int i = 0; i < kSaves; ++i) {
            auto call = [&](const std::string& path, Pairs pairs) {
                pairs.insert(pairs.begin(), {"namadb", kBranch});
                Reply r = own.get(path, pairs);
                // Atomic because both threads count into it. Any non-200 status on any step fails
                // the test at the end.
                if (r.status != 200) ++failures;
                return r.body;
            };
            const std::string notran = call("/notran.php", {}).value("ONOTRAN", "");
            call("/inp_trans/post_mast.php", {{"notran", notran},
                                              {"norefs", user},
                                              {"tglbyr", "03/26/2024"},
                                              {"iddesa", "D00001"},
                                              {"idmajelis", "M0000001"},
                                              {"kdtelr", "T0000001"},
                                              {"idinpt", user}});
            // Clears the lines of the number before posting them, as a save does. For a freshly
            // drawn number there is nothing to delete.
            call("/inp_trans/del_detl.php", {{"notran", notran}});
            for (int n = 1; n <= 3; ++n) {
                Line l{std::to_string(n), "000000000" + std::to_string(n), ""};
                // The value encodes worker, save and line. For example who 1, i 2, n 3 gives 1000
                // + 20 + 3 = 1023, unique across all lines, so a line stored under another
                // transaction shows up in the check below.
                l.creskr = std::to_string(who * 1000 + i * 10 + n);
                l.ketera = user + " " + std::to_string(i);
                call("/inp_trans/post_detl.php", linePairs(notran, l));
            }
            call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}});
            numbers[who].push_back(notran);
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);

    // 2 * kSaves distinct numbers means no number was issued twice across the two sessions.
    std::set<std::string> distinct(numbers[0].begin(), numbers[0].end());
    distinct.insert(numbers[1].begin(), numbers[1].end());
    EXPECT_EQ(distinct.size(), size_t(2 * kSaves));
    EXPECT_EQ(list("DEMO").size(), size_t(kSaves));
    EXPECT_EQ(kasir
                  ->get("/inp_trans/set_mast.php",
                        {{"namadb", kBranch}, {"idinpt", "KASIR"}, {"iddesa", "%"}})
                  .body.size(),
              size_t(kSaves));
    // Each transaction must hold exactly its own three lines, with the CRESKR and KETERA its
    // worker wrote.
    for (int who = 0; who < 2; ++who)
        for (int i = 0; i < kSaves; ++i) {
            json lines = rows(numbers[who][size_t(i)]);
            ASSERT_EQ(lines.size(), 3u);
            for (int n = 1; n <= 3; ++n) {
                EXPECT_EQ(lines[size_t(n - 1)]["CRESKR"], double(who * 1000 + i * 10 + n));
                EXPECT_EQ(lines[size_t(n - 1)]["KETERA"],
                          (who == 0 ? "DEMO " : "KASIR ") + std::to_string(i));
            }
        }
}

} // namespace
