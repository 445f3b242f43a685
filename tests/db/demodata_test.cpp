// The generated data: the module texts run on it and its numbers agree with each
// other (the smallest size; the demo and bench sizes come from the same code).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include "db/branch_schema.h"
#include "db/desktop_user.h"
#include "forced_writes.h"
#include "modules/apv_setoran/sql.h"
#include "modules/prn_tabungan/sql.h"
#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_pbyguna/sql.h"
#include "modules/rpt_sisapby/sql.h"
#include "recap_oracle.h"
#include "temp_database.h"
#include "tools/demodata/generator.h"

using namespace core::db;
using namespace apv_setoran;
namespace ledger = rpt_mutasigl::sql;
namespace outstanding = rpt_sisapby::sql;
namespace recap = rpt_pbyguna::sql;
using namespace tabungansql;

namespace {

struct DemoDataTest : ::testing::Test {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::vector<demodata::OfficeResult> offices;

    void SetUp() override {
        demodata::Options options;
        options.size = demodata::Size::Tiny;
        options.outDir = dir->path();
        offices = demodata::generate(options);
        ASSERT_EQ(offices.size(), 1u);
    }
    static double number(Transaction& tr, const QString& sql,
                         const std::vector<std::pair<QString, Value>>& params = {}) {
        const auto rows = tr.select(sql, params);
        return rows.empty() ? 0 : rows[0][0].toDouble();
    }
};

TEST_F(DemoDataTest, RunningAndClosedYearFiles) {
    ASSERT_EQ(offices.size(), 1u);
    EXPECT_EQ(offices[0].runningPath, QDir(dir->path()).filePath("Cabang/cibinong.fdb"));
    EXPECT_EQ(offices[0].closedPath, QDir(dir->path()).filePath("Cabanglalu/2025/cibinong.fdb"));
    Database closed(offices[0].closedPath, testdb::sysdba());
    Transaction tr(closed);
    const auto day = tr.select(
        "select tglsek, stpros, (select count(*) from tra_mast where flotor = 'T') from pas_hprs");
    EXPECT_DOUBLE_EQ(day[0][0].toDouble(), testdb::days(2025, 12, 31));
    EXPECT_EQ(day[0][1].toText(), "1");
    EXPECT_EQ(day[0][2].toInt(), 0);
}

// The generator fills the files without forced writes and turns them on before it hands
// them over (demo and bench data come from the same code).
TEST_F(DemoDataTest, HandedOverWithForcedWrites) {
    EXPECT_TRUE(testdb::forcedWrites(offices[0].runningPath));
    EXPECT_TRUE(testdb::forcedWrites(offices[0].closedPath));
}

// Both files are handed over swept: the first reader of every table removes no old record
// version (no purge or expunge) and dirties no more pages than a second reader does.
TEST_F(DemoDataTest, HandedOverSwept) {
    struct Work {
        std::int64_t purged = 0, pagesMarked = 0;
    };
    const auto readEverything = [](const QString& path) {
        Database db(path, testdb::sysdba());
        Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
        for (const Row& table :
             tr.select("select trim(rdb$relation_name) from rdb$relations where "
                       "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))
            tr.select("select count(*) from " + table[0].toText());
        tr.commit();
        const auto stats =
            tr.select("select r.mon$record_purges + r.mon$record_expunges, i.mon$page_marks "
                      "from mon$attachments a "
                      "join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
                      "join mon$io_stats i on i.mon$stat_id = a.mon$stat_id "
                      "where a.mon$attachment_id = current_connection");
        return Work{stats[0][0].toInt(), stats[0][1].toInt()};
    };
    for (const QString& path : {offices[0].runningPath, offices[0].closedPath}) {
        SCOPED_TRACE(path.toStdString());
        const Work first = readEverything(path), second = readEverything(path);
        EXPECT_EQ(first.purged, 0);
        EXPECT_EQ(first.pagesMarked, second.pagesMarked);
    }
}

// Both files are handed over with the desktops' grants: their user reads the tables and
// runs the authorisation, and is refused the rest.
TEST_F(DemoDataTest, HandedOverWithTheDesktopsGrants) {
    for (const QString& path : {offices[0].runningPath, offices[0].closedPath}) {
        SCOPED_TRACE(path.toStdString());
        Database desktop(path, {QString("user_name=") + branchdb::kDesktopUser,
                                QString("password=") + branchdb::kDesktopPassword});
        Transaction tr(desktop);
        EXPECT_GT(number(tr, "select count(*) from anggota"), 0);
        EXPECT_THROW(tr.select("select count(*) from pas_absen"), DbError);
        tr.rollback();
    }
}

TEST_F(DemoDataTest, ReportsAgreeWithBalances) {
    Database db(offices[0].runningPath, testdb::sysdba());
    Transaction tr(db);
    const Value yearStart = Value::dateTime(testdb::days(2026, 1, 1));
    const Value today = Value::dateTime(testdb::days(2026, 12, 10));

    // every running financing is listed, each in a collectibility class
    const auto outstanding = tr.select(outstanding::qry_outstanding.join("\n"));
    EXPECT_GT(outstanding.size(), 0u);
    EXPECT_EQ(double(outstanding.size()),
              number(tr, "select count(*) from pyd_mast where stspyd = '1'"));
    for (const Row& row : outstanding)
        EXPECT_FALSE(row[0].isNull());
    // the last payment date: the disbursement date until the first payment, never empty
    EXPECT_EQ(number(tr, "select count(*) from pyd_mast m join pyd_saldo s on s.nompyd = m.nompyd "
                         "where s.tgbyat is null or s.tgbyat < m.tgdrop"),
              0);

    // passbook: opening balance plus the year's lines gives the current balance
    const auto members =
        tr.select("select idanggota from anggota where stsanggota = '1' order by idanggota");
    ASSERT_GT(members.size(), 10u);
    for (const Row& member : members) {
        const Value id = member[0];
        SCOPED_TRACE(id.toText().toStdString());
        const auto current = tr.select(qrl_idanggota.join("\n"), {{"nonasb", id}});
        const auto opening =
            tr.select(qrl_salawl.join("\n"), {{"tgl1", yearStart}, {"idanggota", id}});
        double skr = opening[0][0].toDouble(), wjb = opening[0][1].toDouble();
        for (const Row& line : tr.select(qrl_htrn.join("\n"),
                                         {{"nonasb", id}, {"tgl1", yearStart}, {"tgl2", today}})) {
            wjb += line[3].toDouble();
            skr += line[5].toDouble();
        }
        EXPECT_NEAR(skr, current[0][5].toDouble(), 1e-6);
        EXPECT_NEAR(wjb, current[0][6].toDouble(), 1e-6);
    }

    // the ledger balances, and an account's history adds up to its balance
    EXPECT_NEAR(number(tr, "select sum(salawl) from gl_chart") +
                    number(tr, "select sum(jumtra) from gl_hstrn"),
                0, 1e-4);
    const QString busiest =
        tr.select(
              "select first 1 noacct from gl_hstrn group by noacct order by count(*) desc")[0][0]
            .toText();
    const auto salawl =
        tr.select(ledger::qrl_salawl.join("\n"), {{"inoacct", busiest}, {"itgl", yearStart}});
    double balance = salawl[0][0].toDouble() - salawl[0][1].toDouble();
    for (const Row& line : tr.select(ledger::qry_neraca.join("\n"),
                                     {{"noacct", busiest}, {"tgl1", yearStart}, {"tgl2", today}}))
        balance += line[3].toDouble();
    const auto after =
        tr.select(ledger::qrl_salawl.join("\n"),
                  {{"inoacct", busiest}, {"itgl", Value::dateTime(testdb::days(2027, 1, 1))}});
    EXPECT_NEAR(balance, after[0][0].toDouble() - after[0][1].toDouble(), 1e-4);

    // the purpose recap counts every running account of a current member once
    double counted = 0;
    for (const Row& row : tr.select(oracle::qry_rektuju.join("\n")))
        if (row[2].toText() != "999") counted += row[4].toDouble();
    EXPECT_EQ(counted,
              number(tr,
                     "select count(*) from pyd_mast p join anggota a on a.idanggota = p.idanggota "
                     "where p.stspyd = '1' and a.stsanggota in ('0', '1')"));
    for (const QStringList& text :
         {recap::qrl_nmlemb, outstanding::qrl_nmlemb, ledger::qrl_nmlemb, ledger::qrl_noacct,
          outstanding::qry_kecamatan, outstanding::qry_desa, outstanding::qry_majelis,
          outstanding::qry_produk})
        EXPECT_FALSE(tr.select(text.join("\n")).empty());
}

TEST_F(DemoDataTest, PendingWorkCanBeAuthorised) {
    Database db(offices[0].runningPath, testdb::sysdba());
    Transaction tr(db);
    const auto users = tr.select(qrl_userid.join("\n"));
    ASSERT_FALSE(users.empty());
    const Value user = users[0][0];
    const auto pending = tr.select(qry_set_mast.join("\n"), {{"idinpt", user}});
    ASSERT_FALSE(pending.empty());
    Query otor(tr, qry_otor.join("\n"));
    for (const Row& row : pending) {
        EXPECT_FALSE(tr.select(qry_input.join("\n"), {{"notran", row[0]}}).empty());
        otor.setParam("inotran", row[0]);
        otor.setParam("iidotor", "TOLVEK");
        otor.execute();
    }
    tr.commit();
    EXPECT_TRUE(tr.select(qry_set_mast.join("\n"), {{"idinpt", user}}).empty());
    EXPECT_NEAR(number(tr, "select sum(salawl) from gl_chart") +
                    number(tr, "select sum(jumtra) from gl_hstrn"),
                0, 1e-4);
}

// Every row of the tables the generator fills, sorted, as one hash.
QByteArray digest(const QString& path) {
    static const char* const tables[] = {
        "pas_dper", "pas_kant",      "pas_hprs",     "kecamatan", "desa",      "majelis",
        "anggota",  "anggota_saldo", "anggota_htrn", "pyd_mast",  "pyd_saldo", "pyd_tabang",
        "gl_chart", "gl_hstrn",      "tra_mast",     "tra_detl",  "sec_user"};
    Database db(path, testdb::sysdba());
    Transaction tr(db);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hold of a save on a transaction's header (idsesi, tahansampai) is the web
    // service's, never the generator's data.
    const QStringList holds{"IDSESI", "TAHANSAMPAI"};
    for (const char* table : tables) {
        QStringList columns = Query(tr, QString("select * from %1").arg(table)).columnNames();
        columns.removeIf([&](const QString& c) { return holds.contains(c); });
        QStringList order;
        for (qsizetype c = 1; c <= columns.size(); ++c)
            order << QString::number(c);
        const auto rows = tr.select(QString("select %1 from %2 order by %3")
                                        .arg(columns.join(','), table, order.join(',')));
        hash.addData(QByteArray(table) + ":" + QByteArray::number(qsizetype(rows.size())));
        for (const Row& row : rows)
            for (const Value& value : row) // every bit of a double
                hash.addData((value.type() == Value::Type::Double
                                  ? QString::number(value.toDouble(), 'g', 17)
                                  : value.toText())
                                 .toUtf8() +
                             '|');
    }
    return hash.result();
}

// Constraints, indexes and their names, and the tables of a file, one line each.
QStringList keysOf(const QString& path) {
    Database db(path, testdb::sysdba());
    return testdb::rowLines(
        db,
        {
            "select rdb$constraint_name, rdb$constraint_type, rdb$relation_name, rdb$index_name "
            "from rdb$relation_constraints where rdb$relation_name not starting 'RDB$' "
            "and rdb$relation_name not starting 'MON$' and rdb$relation_name not starting 'SEC$'",
            "select rdb$constraint_name, rdb$const_name_uq, rdb$update_rule, rdb$delete_rule "
            "from rdb$ref_constraints",
            "select rdb$index_name, rdb$relation_name, rdb$unique_flag, "
            "coalesce(rdb$index_inactive, 0), rdb$index_type, rdb$foreign_key, rdb$segment_count "
            "from rdb$indices where coalesce(rdb$system_flag, 0) = 0",
            "select s.rdb$index_name, s.rdb$field_name, s.rdb$field_position from "
            "rdb$index_segments s join rdb$indices i on i.rdb$index_name = s.rdb$index_name "
            "where coalesce(i.rdb$system_flag, 0) = 0",
            "select rdb$constraint_name, rdb$trigger_name from rdb$check_constraints",
            "select rdb$trigger_name, rdb$relation_name, rdb$trigger_type, "
            "coalesce(rdb$trigger_inactive, 0) from rdb$triggers "
            "where coalesce(rdb$system_flag, 0) = 0",
            "select rdb$relation_name, rdb$external_file from rdb$relations "
            "where coalesce(rdb$system_flag, 0) = 0",
        });
}

// The generator adds the keys of the growing tables once their rows are in and turns
// the triggers on again: both files end with the constraints, indexes, names and active
// triggers of a file created in one go, and without the staging tables of the bulk moves.
TEST_F(DemoDataTest, SameKeysAsANewFile) {
    const QString fresh = dir->filePath("fresh.fdb");
    branchdb::createBranchDatabase(fresh, testdb::sysdba())->disconnect();
    const QStringList expected = keysOf(fresh);
    EXPECT_TRUE(expected.contains("PK_TRA_DETL|PRIMARY KEY|TRA_DETL|PK_TRA_DETL"));
    EXPECT_TRUE(expected.contains("ANGGOTA_CHANGED|ANGGOTA|114|0"));
    EXPECT_EQ(keysOf(offices[0].runningPath), expected);
    EXPECT_EQ(keysOf(offices[0].closedPath), expected);
}

TEST_F(DemoDataTest, SameSeedSameDataOtherSeedOther) {
    const auto again = [](std::uint64_t seed, const QTemporaryDir& out) {
        demodata::Options options;
        options.size = demodata::Size::Tiny;
        options.seed = seed;
        options.outDir = out.path();
        return demodata::generate(options);
    };
    QTemporaryDir sameDir, otherDir;
    const auto same = again(1, sameDir);
    const auto other = again(2, otherDir);
    EXPECT_EQ(digest(offices[0].runningPath), digest(same[0].runningPath));
    EXPECT_EQ(digest(offices[0].closedPath), digest(same[0].closedPath));
    EXPECT_NE(digest(offices[0].runningPath), digest(other[0].runningPath));
}

// A seed's data stay what they were: the files of these seeds as the generator wrote
// them when the meetings were still authorised through the database's procedure. A
// deliberate change of the data changes these values (and docs/database.md says why).
TEST(DemoDataSeeds, SameDataAsBefore) {
    const struct {
        std::uint64_t seed;
        const char* running;
        const char* closed;
    } cases[] = {
        {1, "7168ed0efe1a7ec9725f251ab0cefe598225e0e48f280506248b4c5d74e04c83",
         "687674b949d5b1e26709daa3c16089335ddb24b285e672f47973cda3bae65ed0"},
        {2, "93abd76f7f0cf6e1e356d08140c45733b34b8ed32ac3492a8f1d5d70f2b25616",
         "de7bfd367f7479e4f09ae4c77ff14fb2f26f42a318fdcbdba7a628a7e86d58d8"},
        {3, "126285817596ca626d69eeb4a7535a5f9250a16f31e820a69cd78039bd845e69",
         "859dbbb002fde3aef5342f2ae264fcff8ac8842b988a247fc0f07ad03f57df4d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        QTemporaryDir dir;
        demodata::Options options;
        options.size = demodata::Size::Tiny;
        options.seed = c.seed;
        options.outDir = dir.path();
        const auto offices = demodata::generate(options);
        ASSERT_EQ(offices.size(), 1u);
        EXPECT_EQ(digest(offices[0].runningPath).toHex(), QByteArray(c.running));
        EXPECT_EQ(digest(offices[0].closedPath).toHex(), QByteArray(c.closed));
    }
}

} // namespace
