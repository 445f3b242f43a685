// The branch endpoints' shapes and values on the known branch: office header, system
// date, lookups, member rows, financing card and arrears aging, and their refusals.
#include "branch_fixture.h"
#include "save_steps.h"

#include <algorithm>
#include <thread>

#include <QProcess>
#include <httplib.h>

using namespace servicetest;
using nlohmann::json;

namespace {

const char* const kRowMembers[] = {
    "NOURUT", "IDANGGOTA", "NAMA",   "KELOMP", "FLVISB", "FLDROP", "PLAFON", "STSANGGOTA",
    "STSPYD", "FLTABRC",   "CRELWK", "CRESKR", "CRE4PR", "CREKBJ", "CREDPP", "CREBUK",
    "CREBRC", "CONBYR",    "TOTANG", "DEBLWK", "DEBSKR", "DEB4PR", "DEBMGO", "DEBBRC",
    "DEBMQS", "ABSENS",    "KETERA", "NOMPYD", "BAY4PR", "BAYKBJ", "BAYDPP", "SALSKR",
    "SAL4PR", "SALMGO",    "SALLWK", "SALBRC", "TOTMGN", "SALCNT", "SALPKK", "SALMGN",
    "ANGPKK", "ANGMGN",    "ANGMGO", "VINS"};
const char* const kTextMembers[] = {"IDANGGOTA",  "NAMA",   "FLVISB",  "FLDROP",
                                    "STSANGGOTA", "STSPYD", "FLTABRC", "ABSENS",
                                    "KETERA",     "NOMPYD", "VINS"};

const char* const kWholeMembers[] = {"NOURUT", "KELOMP", "CONBYR", "SALCNT"};

TEST_F(BranchTest, OfficeHeaderAndSystemDate) {
    Reply header = branchGet("/login/datakantorcabang.php");
    ASSERT_EQ(header.status, 200);
    EXPECT_EQ(header.body, json::array({{{"NMKANT", "KANTOR CABANG SATU"},
                                         {"ALAMT1", "JL. MERDEKA 10"},
                                         {"ALAMT2", "BANDUNG 40111"},
                                         {"NMLEMB", "KOPERASI DELFUS"},
                                         {"NOTELP", "022-4201234"},
                                         {"TGLSEK", "27/03/2024"}}}));
    EXPECT_EQ(branchGet("/login/set_tanggal.php").body, json({{"TGLSEK", "27/03/2024"}}));
    EXPECT_EQ(branchGet("/login/set_tanggal.php", {}, kClosedBranch).body,
              json({{"TGLSEK", "27/03/2024"}}));
}

TEST_F(BranchTest, UserBranchIsRecordedAndKnownToTheBranch) {
    Reply r =
        branchGet("/login/upd_usercabang.php", {{"userid", "DEMO"}, {"nmuser", "Pengguna Demo"}});
    ASSERT_EQ(r.status, 200);
    auto rows = sql("select trim(nmuser) from sec_user where userid = 'DEMO'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toText(), "Pengguna Demo");
    // only the signed-in user registers, and only itself
    EXPECT_EQ(branchGet("/login/upd_usercabang.php", {{"userid", "KASIR"}, {"nmuser", "X"}}).status,
              403);
}

TEST_F(BranchTest, Lookups) {
    EXPECT_EQ(branchGet("/inp_trans/set_desa.php").body,
              json::array({{{"IDDESA", "D00001"}, {"NAMADESA", "SUKAMAJU"}},
                           {{"IDDESA", "D00002"}, {"NAMADESA", "MEKARSARI"}}}));
    EXPECT_EQ(branchGet("/inp_trans/set_rumpun.php", {{"iddesa", "D00001"}}).body,
              json::array({{{"IDMAJELIS", "M0000001"}, {"NAMAMAJELIS", "MAWAR"}},
                           {{"IDMAJELIS", "M0000002"}, {"NAMAMAJELIS", "MELATI"}}}));
    EXPECT_EQ(branchGet("/inp_trans/set_rumpun.php", {{"iddesa", "D99999"}}).body, json::array());
    EXPECT_EQ(branchGet("/inp_trans/set_kas.php").body,
              json::array({{{"KDTELR", "T0000001"}, {"NMTELR", "KAS PETUGAS ANI"}},
                           {{"KDTELR", "T0000002"}, {"NMTELR", "KAS PETUGAS BUDI"}}}));
    Reply absen = branchGet("/inp_trans/set_absen.php");
    ASSERT_EQ(absen.body.size(), 3u);
    EXPECT_EQ(absen.body[0], json({{"KODE", "H"}, {"KETERA", "HADIR"}}));
    EXPECT_EQ(branchGet("/cek_closing.php").body, json({{"STPROS", "0"}}));
    EXPECT_EQ(branchGet("/cek_closing.php", {}, kClosedBranch).body, json({{"STPROS", "1"}}));
}

TEST_F(BranchTest, MemberRowsOfAGroup) {
    Reply r = branchGet("/inp_trans/set_inptran.php", {{"iddesa", "D00001"},
                                                       {"idmajelis", "M0000001"},
                                                       {"notran", ""},
                                                       {"tgltra", "03/27/2024"}});
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.body.is_array());
    ASSERT_EQ(r.body.size(), 3u); // the member who left is not listed
    for (const json& row : r.body) {
        EXPECT_EQ(row.size(), std::size(kRowMembers));
        for (const char* key : kRowMembers) {
            ASSERT_TRUE(row.contains(key)) << key;
            EXPECT_FALSE(row[key].is_null()) << key;
        }
        for (const char* key : kTextMembers)
            EXPECT_TRUE(row[key].is_string()) << key;
        for (const char* key : kRowMembers) {
            const bool whole = std::find_if(std::begin(kWholeMembers), std::end(kWholeMembers),
                                            [&](const char* w) { return std::string(w) == key; }) !=
                               std::end(kWholeMembers);
            if (row[key].is_number()) {
                EXPECT_EQ(row[key].is_number_integer(), whole) << key;
            }
        }
    }
    // The text is what the json value gives: its keys in order, numbers in its forms.
    httplib::Headers session{{"X-Wivsar-Session", client->session}};
    auto raw = client->http().Get(("/inp_trans/set_inptran.php" + query({{"token", kToken},
                                                                         {"email", kEmail},
                                                                         {"namadb", kBranch},
                                                                         {"iddesa", "D00001"},
                                                                         {"idmajelis", "M0000001"},
                                                                         {"notran", ""},
                                                                         {"tgltra", "03/27/2024"}}))
                                      .c_str(),
                                  session);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->body, service::toBody(r.body));
    EXPECT_EQ(raw->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const json& siti = r.body[0];
    EXPECT_EQ(siti["NOURUT"], 1);
    EXPECT_EQ(siti["IDANGGOTA"], "0000000001");
    EXPECT_EQ(siti["NAMA"], "SITI AMINAH");
    EXPECT_EQ(siti["KELOMP"], 1);
    EXPECT_EQ(siti["STSPYD"], "1");
    EXPECT_EQ(siti["FLVISB"], "T");
    EXPECT_EQ(siti["FLTABRC"], "Y");
    EXPECT_EQ(siti["NOMPYD"], "000000000001");
    EXPECT_EQ(siti["SALCNT"], 3);
    EXPECT_EQ(siti["SALPKK"], 250000.0);
    EXPECT_EQ(siti["SALMGN"], 50000.0);
    EXPECT_EQ(siti["TOTMGN"], 50000.0);
    EXPECT_EQ(siti["ANGPKK"], 100000.0);
    EXPECT_EQ(siti["ANGMGN"], 20000.0);
    EXPECT_EQ(siti["ANGMGO"], 10000.0);
    EXPECT_EQ(siti["SALSKR"], 150000.0);
    EXPECT_EQ(siti["SALLWK"], 50000.0);
    EXPECT_EQ(siti["SALMGO"], 70000.0);
    EXPECT_EQ(siti["SAL4PR"], 20000.0);
    EXPECT_EQ(siti["SALBRC"], 30000.0);
    EXPECT_EQ(siti["CRESKR"], 0.0);

    const json& rina = r.body[1];
    EXPECT_EQ(rina["NAMA"], "RINA");
    EXPECT_EQ(rina["STSANGGOTA"], "0");
    EXPECT_EQ(rina["FLVISB"], "Y");
    EXPECT_EQ(rina["FLDROP"], "T");
    EXPECT_EQ(rina["STSPYD"], "0");
    EXPECT_EQ(rina["NOMPYD"], "000000000002");
    EXPECT_EQ(rina["PLAFON"], 2000000.0);
    EXPECT_EQ(rina["BAY4PR"], 40000.0);
    EXPECT_EQ(rina["BAYKBJ"], 10000.0);
    EXPECT_EQ(rina["BAYDPP"], 20000.0);
    EXPECT_EQ(rina["SALSKR"], 0.0);

    const json& dewi = r.body[2];
    EXPECT_EQ(dewi["KELOMP"], 2);
    EXPECT_EQ(dewi["NOURUT"], 3);
    EXPECT_EQ(dewi["STSPYD"], "");
    EXPECT_EQ(dewi["NOMPYD"], "");
    EXPECT_EQ(dewi["SALSKR"], 5000.0);
    EXPECT_EQ(dewi["SALCNT"], 0);

    // a group of another village gives no rows
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", {{"iddesa", "D00002"},
                                                       {"idmajelis", "M0000001"},
                                                       {"notran", ""},
                                                       {"tgltra", "03/27/2024"}})
                  .body,
              json::array());
}

TEST_F(BranchTest, FinancingCard) {
    EXPECT_EQ(
        branchGet("/prn_kartupby/cari_nompyd.php", {{"nama", "%siti%"}, {"rumpun", "%"}}).body,
        json::array({{{"NOMPYD", "000000000001"}, {"NAMA", "SITI AMINAH"}, {"RUMPUN", "MAWAR"}}}));
    Reply all = branchGet("/prn_kartupby/cari_nompyd.php", {{"nama", "%%"}, {"rumpun", "%%"}});
    ASSERT_EQ(all.body.size(), 2u); // the financing not yet disbursed has no card
    EXPECT_EQ(all.body[1]["NOMPYD"], "000000000005");
    EXPECT_EQ(
        branchGet("/prn_kartupby/cari_nompyd.php", {{"nama", "%ANI%"}, {"rumpun", "%MELATI%"}})
            .body,
        json::array());

    Reply card = branchGet("/prn_kartupby/prn_kartupby.php", {{"nompyd", "000000000001"}});
    ASSERT_EQ(card.status, 200);
    EXPECT_EQ(card.body, json::array({{{"IDANGGOTA", "0000000001"},
                                       {"NAMA", "SITI AMINAH"},
                                       {"RUMPUN", "MAWAR"},
                                       {"DESA", "SUKAMAJU"},
                                       {"KANTOR", "KANTOR CABANG SATU"},
                                       {"TGLREG", "04/05/2020"},
                                       {"TGDROP", "10/01/2024"},
                                       {"TGLANG", "17/01/2024"},
                                       {"TGJTMP", "20/03/2024"},
                                       {"TUJUAN", "MODAL USAHA"},
                                       {"PYDKE", 2},
                                       {"JWAKTU", 10},
                                       {"PLAFON", 1000000.0},
                                       {"MARGIN", 200000.0},
                                       {"TOTHUT", 1200000.0},
                                       {"ANGPKK", 100000.0},
                                       {"ANGMGN", 20000.0},
                                       {"ANGMGO", 10000.0},
                                       {"TOTANG", 130000.0},
                                       {"PRODUK", "MURABAHAH MINGGUAN"}}}));
    EXPECT_EQ(branchGet("/prn_kartupby/prn_kartupby.php", {{"nompyd", "999"}}).body, json::array());
}

TEST_F(BranchTest, ArrearsAgingByFormPost) {
    Reply r = client->postForm("/rpt_umurtgk/agingreport.php",
                               {{"token", kToken}, {"email", kEmail}, {"namadb", kBranch}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["tglsek"], "27/03/2024");
    EXPECT_EQ(r.body["nmlemb"], "KOPERASI DELFUS");
    EXPECT_EQ(r.body["nmkant"], "KANTOR CABANG SATU");
    const json& data = r.body["data"];
    ASSERT_EQ(data.size(), 2u);
    // class 1 (no arrears) before class 2
    EXPECT_EQ(data[0], json({{"KODE", "1"},
                             {"KETERA", "LANCAR"},
                             {"PERCPP", 0.0},
                             {"NOMPYD", "000000000005"},
                             {"NAMA", "NUR"},
                             {"NAMAMAJELIS", "MELATI"},
                             {"TGDROP", "13/03/2024"},
                             {"TGJTMP", "22/05/2024"},
                             {"TGBYAT", "20/03/2024"},
                             {"SALPKK", 450000.0},
                             {"JWAKTU", 10},
                             {"CNTBYR", 1},
                             {"TOBAN", 65000.0},
                             {"TOTANG", 65000.0},
                             {"SWAKTU", "MGG"},
                             {"HARTGK", 0},
                             {"CONTGK", 0}}));
    EXPECT_EQ(data[1]["KODE"], "2");
    EXPECT_EQ(data[1]["KETERA"], "KURANG LANCAR");
    EXPECT_EQ(data[1]["PERCPP"], 10.0);
    EXPECT_EQ(data[1]["NOMPYD"], "000000000001");
    EXPECT_EQ(data[1]["HARTGK"], 21);
    EXPECT_EQ(data[1]["CONTGK"], 3);
    EXPECT_EQ(data[1]["CNTBYR"], 7);
    EXPECT_EQ(data[1]["TOBAN"], 910000.0);

    EXPECT_EQ(client
                  ->postForm("/rpt_umurtgk/agingreport.php",
                             {{"token", "X"}, {"email", kEmail}, {"namadb", kBranch}})
                  .status,
              403);
    EXPECT_EQ(
        client->postForm("/rpt_umurtgk/agingreport.php", {{"token", kToken}, {"email", kEmail}})
            .status,
        400);
}

// Rows of one class stay adjacent whatever order the accounts come in.
TEST_F(BranchTest, AgingRowsAdjacentByClass) {
    exec("insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, tgdrop, plafon, jwaktu, stspyd)"
         " values ('000000000000', '0000000003', 'MBA', '001', '2024-01-01', 100, 1, '1')");
    exec("insert into pyd_saldo values ('000000000000', 100, 0, 1, null, 0)");
    exec("insert into pyd_tabang (nompyd, angke, tglang, angpkk) values ('000000000000', 1, "
         "'2024-03-26', 100)");
    Reply r = client->postForm("/rpt_umurtgk/agingreport.php",
                               {{"token", kToken}, {"email", kEmail}, {"namadb", kBranch}});
    ASSERT_EQ(r.status, 200);
    std::vector<std::string> kodes;
    for (const json& row : r.body["data"])
        kodes.push_back(row["KODE"]);
    EXPECT_EQ(kodes, (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(r.body["data"][1]["NOMPYD"], "000000000000");
    EXPECT_EQ(r.body["data"][1]["TGBYAT"], "01/01/2024"); // no payment yet: the disbursement date
}

// A change committed through another attachment (as a desktop module commits it) shows
// in the next read; the lists kept in memory show it after their validity.
TEST_F(BranchTest, ReadsShowWhatWasCommittedBefore) {
    const Pairs group{
        {"iddesa", "D00001"}, {"idmajelis", "M0000001"}, {"notran", ""}, {"tgltra", "03/27/2024"}};
    ASSERT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "SITI AMINAH");
    ASSERT_EQ(branchGet("/inp_trans/set_mast.php", {{"idinpt", "DEMO"}, {"iddesa", "%"}}).body,
              json::array());
    ASSERT_EQ(branchGet("/inp_trans/set_desa.php").body.size(), 2u);
    ASSERT_EQ(branchGet("/inp_trans/set_rumpun.php", {{"iddesa", "D00002"}}).body.size(), 1u);
    ASSERT_EQ(branchGet("/inp_trans/set_kas.php").body.size(), 2u);
    ASSERT_EQ(branchGet("/inp_trans/set_absen.php").body.size(), 3u);
    // The group's rows are kept in memory while unchanged: each change is seen by the very
    // next read, and the read after it (served from memory) sees it too.
    for (int round = 0; round < 20; ++round) {
        const std::string name = "SITI " + std::to_string(round);
        exec("update anggota set nama = :nama where idanggota = '0000000001'",
             {{"nama", QString::fromStdString(name)}});
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], name);
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], name);
    }
    {
        // A writer still open while the rows are read (and kept), committing afterwards.
        core::db::Database db(dir.path() + "/" + kBranch, sysdba());
        core::db::Transaction writer(db);
        writer.execute("update anggota set nama = 'SITI LAMA' where idanggota = '0000000001'");
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "SITI 19");
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "SITI 19");
        writer.commit();
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "SITI LAMA");
        writer.execute("update anggota set nama = 'BATAL' where idanggota = '0000000001'");
        writer.rollback();
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "SITI LAMA");
    }
    {
        // Another process (isql, on the same embedded engine settings) commits a change.
        QProcess isql;
        isql.start("isql-fb",
                   {"-q", "-user", "SYSDBA", "-password", "x", dir.path() + "/" + kBranch});
        ASSERT_TRUE(isql.waitForStarted(10000));
        isql.write("update anggota set nama = 'DARI PROSES' where idanggota = '0000000001';\n"
                   "commit;\nquit;\n");
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(30000));
        ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString();
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["NAMA"], "DARI PROSES");
    }
    exec("update anggota_saldo set salskr = salskr - 1000 where idanggota = '0000000001'");
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["SALSKR"], 151000.0);
    exec("update pyd_saldo set salcnt = 2 where nompyd = '000000000001'");
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["SALCNT"], 2);
    exec("update pyd_mast set stspyd = '2' where nompyd = '000000000002'");
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[1]["FLVISB"], "T");
    exec("update majelis set iddesa = 'D00002' where idmajelis = 'M0000001'");
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body, json::array());
    exec("update majelis set iddesa = 'D00001' where idmajelis = 'M0000001'");
    EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body.size(), 3u);
    exec("insert into tra_mast (notran, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, flotor)"
         " values ('000124032700001', '2024-03-27', '2024-03-27', 'D00001', 'M0000001',"
         " 'T0000001', 'DEMO', 'T')");
    EXPECT_EQ(
        branchGet("/inp_trans/set_mast.php", {{"idinpt", "DEMO"}, {"iddesa", "%"}}).body.size(),
        1u);

    exec("insert into desa values ('D00003', 'CIBODAS', 'K001', 'Y')");
    exec("insert into majelis values ('M0000009', 'KENANGA', 'D00002', 'K001', 'T0000002', 2)");
    exec("insert into gl_teler values ('T0000003', 'KAS PETUGAS CICI', '1101010001')");
    exec("delete from pas_absen where kode = 'I'");
    std::this_thread::sleep_for(service::DbPool::kListValidity + std::chrono::milliseconds(100));
    const json villages = branchGet("/inp_trans/set_desa.php").body;
    ASSERT_EQ(villages.size(), 3u);
    EXPECT_EQ(villages[2], json({{"IDDESA", "D00003"}, {"NAMADESA", "CIBODAS"}}));
    EXPECT_EQ(branchGet("/inp_trans/set_rumpun.php", {{"iddesa", "D00002"}}).body,
              json::array({{{"IDMAJELIS", "M0000003"}, {"NAMAMAJELIS", "ANGGREK"}},
                           {{"IDMAJELIS", "M0000009"}, {"NAMAMAJELIS", "KENANGA"}}}));
    EXPECT_EQ(branchGet("/inp_trans/set_rumpun.php", {{"iddesa", "D00003"}}).body, json::array());
    EXPECT_EQ(branchGet("/inp_trans/set_kas.php").body.size(), 3u);
    EXPECT_EQ(branchGet("/inp_trans/set_absen.php").body.size(), 2u);
    // the closed year's file keeps its own lists
    EXPECT_EQ(branchGet("/inp_trans/set_desa.php", {}, kClosedBranch).body.size(), 2u);
}

// An administrator changes a procedure while the service runs: an attachment's kept
// statements are prepared again once they are the pool's statement age old, so the
// change is used from then on (a kept statement would run the old one for ever).
TEST_F(BranchTest, KeptStatementsFollowASchemaChange) {
    exec("create procedure probe_version returns (v integer) as begin v = 1; suspend; end");
    const auto age = std::chrono::milliseconds(200);
    service::DbPool pool(dir.path() + "/" + kBranch, config.databaseParams(), 1, age);
    auto version = [&] {
        long long v = 0;
        service::inReader(pool, [&](core::db::Transaction& tr) {
            v = tr.select("select v from probe_version")[0][0].toInt();
        });
        return v;
    };
    EXPECT_EQ(version(), 1);
    exec("alter procedure probe_version returns (v integer) as begin v = 2; suspend; end");
    std::this_thread::sleep_for(age + std::chrono::milliseconds(50));
    EXPECT_EQ(version(), 2);
}

// Attachments left idle are closed after DbPool::kIdleClose, all but the kKeepIdle used
// last, which serve the next requests.
TEST_F(BranchTest, IdleAttachmentsAreClosedButTheLastUsed) {
    service::DbPool pool(dir.path() + "/" + kBranch, config.databaseParams());
    {
        std::vector<service::DbPool::Lease> leases;
        for (int i = 0; i < 5; ++i)
            leases.push_back(pool.acquire());
    }
    ASSERT_EQ(pool.idleCount(), 5u);
    const auto now = std::chrono::steady_clock::now();
    pool.closeIdle(now);
    EXPECT_EQ(pool.idleCount(), 5u);
    pool.closeIdle(now + service::DbPool::kIdleClose);
    EXPECT_EQ(pool.idleCount(), service::DbPool::kKeepIdle);
    auto lease = pool.acquire();
    EXPECT_TRUE(lease.reused());
    core::db::Transaction tr(lease.db());
    EXPECT_EQ(tr.select("select count(*) from desa")[0][0].toInt(), 2);
}

// One cap over the attachments of every database: an idle attachment of a database that
// keeps another one open goes first, then the only one of the database used longest ago;
// attachments in use are never taken (the count passes the cap until they return).
TEST_F(BranchTest, OneCapOverTheAttachmentsOfEveryDatabase) {
    const QString names[] = {dir.path() + "/" + kBranch, dir.path() + "/" + kClosedBranch,
                             dir.path() + "/Cabang/DB0003.FDB"};
    ASSERT_TRUE(QFile::copy(names[0], names[2]));
    service::DbPools pools(config.databaseParams(), 3);
    service::DbPool* pool[3];
    for (int i = 0; i < 3; ++i) {
        pool[i] = &pools.get(names[i]);
        service::inReader(*pool[i],
                          [](core::db::Transaction& tr) { tr.select("select 1 from desa"); });
    }
    const auto open = [&] {
        return std::vector<size_t>{pool[0]->attachments(), pool[1]->attachments(),
                                   pool[2]->attachments()};
    };
    const auto eventually = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    EXPECT_EQ(open(), (std::vector<size_t>{1, 1, 1}));
    {
        // a second one of the first database: the second database, used longest ago, goes
        auto first = pool[0]->acquire();
        auto second = pool[0]->acquire();
        EXPECT_TRUE(eventually([&] { return open() == std::vector<size_t>{2, 0, 1}; }));
        // a third while both are in use: the last one of the third database goes
        auto third = pool[0]->acquire();
        EXPECT_TRUE(eventually([&] { return open() == std::vector<size_t>{3, 0, 0}; }));
        // a fourth: nothing idle to close, so the count passes the cap for a while
        auto fourth = pool[0]->acquire();
        EXPECT_EQ(pools.attachments(), 4u);
    }
    // back idle beyond the cap: closed down to it
    EXPECT_TRUE(eventually([&] { return pools.attachments() == 3u; }));
    // the second database again: one of the first database's three goes
    service::inReader(*pool[1], [](core::db::Transaction& tr) { tr.select("select 1 from desa"); });
    EXPECT_TRUE(eventually([&] { return open() == std::vector<size_t>{2, 1, 0}; }));
}

// A branch database without all the change triggers (an older file) keeps no member rows:
// a change no trigger marks shows all the same.
TEST_F(BranchTest, WithoutTheChangeTriggersEveryReadIsFresh) {
    exec("drop trigger pyd_saldo_changed");
    const Pairs group{
        {"iddesa", "D00001"}, {"idmajelis", "M0000001"}, {"notran", ""}, {"tgltra", "03/27/2024"}};
    for (int salcnt : {3, 2, 1, 2}) {
        exec("update pyd_saldo set salcnt = :n where nompyd = '000000000001'", {{"n", salcnt}});
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["SALCNT"], salcnt);
        EXPECT_EQ(branchGet("/inp_trans/set_inptran.php", group).body[0]["SALCNT"], salcnt);
    }
}

// A database that fails answers 500 with a short message; the details go to the log.
// A desktop's change committed after a save's snapshot began, by a transaction numbered
// below the change log's floor when the floor is looked up: the snapshot cannot see the
// change, so what it reads must not serve later reads, which see it.
TEST_F(BranchTest, WhatASnapshotCouldNotSeeIsNotKept) {
    using core::db::Transaction;
    using core::db::TransactionOptions;
    service::DbPool pool(dir.path() + "/" + kBranch, config.databaseParams());
    auto salcnt = [&](Transaction& tr) {
        return service::SaveGroup::read(tr, pool.saveGroups(), "M0000001", "", false)
            .members->at("0000000001")
            .financings.at(0)
            .salcnt;
    };
    core::db::Database desktop(dir.path() + "/" + kBranch, sysdba());
    Transaction change(desktop);
    change.start();
    change.execute("update pyd_saldo set salcnt = 2 where nompyd = '000000000001'");
    auto lease = pool.acquire();
    {
        Transaction snapshot(lease.db());
        snapshot.start();
        change.commit();
        {
            // the engine's oldest active transaction, looked at once on this attachment
            // (so that the floor's own look finds it up to date)
            Transaction look(lease.db(), TransactionOptions::readOnlyReadCommitted());
            look.select("select mon$oldest_active from mon$database");
        }
        EXPECT_EQ(salcnt(snapshot), 3);
        snapshot.commit();
    }
    for (auto isolation :
         {TransactionOptions::Isolation::ReadCommitted, TransactionOptions::Isolation::Snapshot}) {
        Transaction later(lease.db(), TransactionOptions{isolation});
        later.start();
        EXPECT_EQ(salcnt(later), 2);
        later.commit();
    }
}

// A value kept under an older floor serves while nothing changed since, whatever the
// floor has moved to; a change committed meanwhile makes it read again, even once the
// floor has passed the change.
TEST_F(BranchTest, AKeptValueOutlivesItsFloorUntilAChange) {
    using core::db::Transaction;
    using core::db::TransactionOptions;
    service::ChangeWatch watch(std::chrono::milliseconds(0)); // a new floor at every stamp
    service::ChangeCache<int> cache(watch);
    core::db::Database db(dir.path() + "/" + kBranch, sysdba());
    int reads = 0;
    auto get = [&] {
        Transaction tr(db, TransactionOptions{TransactionOptions::Isolation::ReadCommitted});
        tr.start();
        const auto read = cache.get(tr, "group", [&] { return ++reads; });
        tr.commit();
        return read;
    };
    const auto first = get();
    ASSERT_TRUE(first.stamp.has_value());
    const auto again = get();
    EXPECT_GT(again.stamp->floor, first.stamp->floor);
    EXPECT_EQ(again.value, 1);

    Transaction change(db);
    change.start();
    change.execute("update pyd_saldo set salcnt = salcnt where nompyd = '000000000001'");
    change.commit();
    const auto changed = get(); // under a floor past the change
    EXPECT_EQ(changed.value, 2);
    EXPECT_GT(changed.stamp->floor, again.stamp->floor);
}

TEST_F(BranchTest, DatabaseErrorIsA500) {
    ASSERT_TRUE(QFile::remove(dir.path() + "/" + kClosedBranch));
    Reply r = branchGet("/login/set_tanggal.php", {}, kClosedBranch);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body,
              json({{"error",
                     "Database sedang bermasalah; ulangi sebentar lagi, bila tetap gagal hubungi "
                     "pengelola sistem. (galat database)"}}));
    EXPECT_EQ(branchGet("/login/set_tanggal.php").status, 200); // the others carry on
    QFile log(config.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("/login/set_tanggal.php 500"));
}

TEST_F(BranchTest, MalformedKeysNameTheKey) {
    const Pairs group{{"iddesa", "D00001"}, {"idmajelis", "M0000001"}, {"notran", ""}};
    const struct {
        const char* path;
        Pairs pairs;
        const char* key;
    } cases[] = {
        {"/inp_trans/set_inptran.php", group, "tgltra"},
        {"/inp_trans/set_inptran.php",
         {{"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"notran", ""},
          {"tgltra", "27/03/2024"}},
         "tgltra"},
        {"/inp_trans/set_inptran.php",
         {{"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"notran", "NOSUCH"},
          {"tgltra", "03/27/2024"}},
         "notran"},
        {"/inp_trans/set_rumpun.php", {}, "iddesa"},
        {"/inp_trans/set_mast.php", {{"iddesa", "%"}}, "idinpt"},
        {"/inp_trans/post_mast.php",
         {{"notran", "X1"},
          {"norefs", ""},
          {"tglbyr", "13/45/2024"},
          {"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"kdtelr", "T0000001"},
          {"idinpt", "DEMO"}},
         "tglbyr"},
        {"/inp_trans/post_mast.php",
         {{"notran", "X1"},
          {"norefs", ""},
          {"tglbyr", "03/27/2024"},
          {"iddesa", "D00002"},
          {"idmajelis", "M0000001"},
          {"kdtelr", "T0000001"},
          {"idinpt", "DEMO"}},
         "idmajelis"},
        {"/inp_trans/post_mast.php",
         {{"notran", "X1"},
          {"norefs", ""},
          {"tglbyr", "03/27/2024"},
          {"iddesa", "D00001"},
          {"idmajelis", "M0000001"},
          {"kdtelr", "T9"},
          {"idinpt", "DEMO"}},
         "kdtelr"},
        {"/inp_trans/post_mast.php", {{"notran", "X1234567890123456"}}, "notran"},
        {"/inp_trans/del_detl.php", {{"notran", ""}}, "notran"},
        {"/prn_kartupby/cari_nompyd.php", {{"nama", "%"}}, "rumpun"},
        {"/prn_kartupby/prn_kartupby.php", {}, "nompyd"},
    };
    for (const auto& c : cases) {
        Reply r = branchGet(c.path, c.pairs);
        EXPECT_EQ(r.status, 400) << c.path << " " << c.key;
        EXPECT_NE(r.body.value("error", "").find(c.key), std::string::npos)
            << c.path << ": " << r.body.dump();
    }
}

// A row another attachment holds (a desktop between its change and its commit) makes
// a request that needs it wait a moment and then answer 503 with what to do, never 500;
// once the row is free the same request passes.
TEST_F(BranchTest, ARowHeldElsewhereAnswersBusyNotAnError) {
    Saver demo(*client, kBranch);
    const std::string notran = demo.number();
    ASSERT_EQ(demo.header(notran, "DEMO"), 200);
    core::db::Database db(dir.path() + "/" + kBranch, sysdba());
    core::db::Transaction hold(db);
    hold.execute("update tra_mast set norefs = norefs where notran = :notran",
                 {{"notran", QString::fromStdString(notran)}});
    Reply busy = demo.call("/inp_trans/del_mast.php", {{"notran", notran}});
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body.value("error", ""), "Database sedang sibuk: coba lagi sebentar lagi.");
    hold.rollback();
    EXPECT_EQ(demo.call("/inp_trans/del_mast.php", {{"notran", notran}}).status, 200);
}

} // namespace
