// The demo data as wivsar-demodata --size demo writes them: every SQL text of the
// database modules runs on them and gives rows, and the documented values hold.
#include <gtest/gtest.h>

#include <set>

#include "modules/apv_setoran/sql.h"
#include "modules/prn_tabungan/sql.h"
#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_pbyguna/sql.h"
#include "modules/rpt_sisapby/sql.h"
#include "outstanding_oracle.h"
#include "temp_database.h"
#include "tools/demodata/generator.h"

using namespace core::db;
using namespace apv_setoran;
namespace ledger = rpt_mutasigl::sql;
namespace outstanding = rpt_sisapby::sql;
namespace recap = rpt_pbyguna::sql;
using namespace tabungansql;

namespace {

// Returns the first column of the first row as text. It indexes row 0 without a check, so every
// caller must pass a query that yields at least one row.
QString first(Transaction& tr, const QString& sql,
              const std::vector<std::pair<QString, Value>>& params = {}) {
    return tr.select(sql, params)[0][0].toText();
}

// Generates the demo size into a temporary folder and opens the first office's running-year file.
// It then runs every module text there with parameters drawn from the data itself, so each read
// should match at least one row.
TEST(DemoSize, EveryModuleTextRunsOnTheDemoDatabase) {
    QTemporaryDir dir;
    demodata::Options options;
    options.size = demodata::Size::Demo;
    options.outDir = dir.path();
    const auto offices = demodata::generate(options);
    // Two offices whose member counts add up to 1740.
    ASSERT_EQ(offices.size(), 2u);
    EXPECT_EQ(offices[0].members + offices[1].members, 1740);

    Database db(offices[0].runningPath, testdb::sysdba());
    Transaction tr(db);
    const Value yearStart = Value::dateTime(testdb::days(2026, 1, 1));
    const Value today = Value::dateTime(testdb::days(2026, 12, 10));
    // The lowest-numbered current member (status '1') who has a running financing (status '1').
    // The passbook reads and the filtered outstanding list use this member, and ordering by id
    // makes the pick repeatable.
    const Value member = first(
        tr,
        "select first 1 a.idanggota from anggota a join pyd_mast p on p.idanggota = a.idanggota "
        "where a.stsanggota = '1' and p.stspyd = '1' order by 1");
    // The first teller's account, by teller code, stands in as the ledger account for the history
    // and opening-balance reads.
    const Value cash = first(tr, "select first 1 noacct from gl_teler order by kdtelr");
    // The lowest number among the unauthorised transactions (flotor 'T') of one inputter. The
    // member-line read uses it, and the authorisation further down uses it too.
    const Value pending =
        first(tr, "select min(notran) from tra_mast where flotor = 'T' and idinpt = 'ANDI'");
    // The member's group, village, district and product come from the data. The filtered
    // outstanding list and the village and group lists therefore match at least the member's own
    // rows.
    const QString group =
        first(tr, "select idmajelis from anggota where idanggota = :id", {{"id", member}});
    const QString village =
        first(tr, "select iddesa from majelis where idmajelis = :id", {{"id", group}});
    const QString district =
        first(tr, "select idkecamatan from majelis where idmajelis = :id", {{"id", group}});
    const QString product = first(
        tr, "select kdprod from pyd_mast where idanggota = :id and stspyd = '1'", {{"id", member}});

    // Each read holds a name that SCOPED_TRACE shows on failure, the module text as lines joined
    // with newlines, and its named parameters.
    const struct {
        const char* name;
        QStringList text;
        std::vector<std::pair<QString, Value>> params;
    } reads[] = {
        {"inputters", qrl_userid, {}},
        {"pending list", qry_set_mast, {{"idinpt", "ANDI"}}},
        {"member lines", qry_input, {{"notran", pending}}},
        {"member lookup", qrl_idanggota, {{"nonasb", member}}},
        {"passbook movements",
         qrl_htrn,
         {{"nonasb", member}, {"tgl1", yearStart}, {"tgl2", today}}},
        {"passbook opening", qrl_salawl, {{"tgl1", yearStart}, {"idanggota", member}}},
        {"member search", qry_cariNonasb, {{"nmnasb", "%"}, {"namamajelis", "%"}}},
        {"ledger accounts", ledger::qrl_noacct, {}},
        {"ledger heading", ledger::qrl_nmlemb, {}},
        {"ledger history",
         ledger::qry_neraca,
         {{"noacct", cash}, {"tgl1", yearStart}, {"tgl2", today}}},
        {"ledger opening", ledger::qrl_salawl, {{"inoacct", cash}, {"itgl", yearStart}}},
        {"outstanding heading", outstanding::qrl_nmlemb, {}},
        {"outstanding", outstanding::qry_outstanding, {}},
        {"outstanding, filtered",
         oracle::outstandingFiltered({product}, {village}, {district}, {group}),
         {}},
        {"purpose recap: purposes", recap::qry_peruntukan, {}},
        {"purpose recap: running financings", recap::qry_pembiayaan, {}},
        {"purpose recap: members", recap::qry_anggota, {}},
        {"purpose recap: offices", recap::qry_kantor, {}},
        {"purpose recap heading", recap::qrl_nmlemb, {}},
        {"districts", outstanding::qry_kecamatan, {}},
        {"villages", outstanding::qry_desa, {}},
        {"villages of a district", oracle::villagesOf({district}), {}},
        {"groups", outstanding::qry_majelis, {}},
        {"groups of a village", oracle::groupsOf({village}), {}},
        {"products", outstanding::qry_produk, {}},
    };
    // Every read must return at least one row, and the trace names the one that did not.
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        EXPECT_FALSE(tr.select(read.text.join("\n"), read.params).empty());
    }

    // accounts in every collectibility class
    std::set<QString> classes;
    // Column 0 of the outstanding list is the collectibility class. The set drops duplicates, so
    // the check below needs each of the five classes to occur at least once.
    for (const Row& row : tr.select(outstanding::qry_outstanding.join("\n")))
        classes.insert(row[0].toText());
    EXPECT_EQ(classes, (std::set<QString>{"1", "2", "3", "4", "5"}));

    // two pending transactions of every field officer; one authorised, one deleted
    const auto officers =
        tr.select("select idinpt, count(*) from tra_mast where flotor = 'T' group by idinpt");
    // Six inputters with two pending transactions each make 12 pending rows before the changes
    // below.
    EXPECT_EQ(officers.size(), 6u);
    for (const Row& officer : officers)
        EXPECT_EQ(officer[1].toInt(), 2) << officer[0].toText().toStdString();
    // The authorising user must exist under its full name before it is passed as the authoriser.
    EXPECT_EQ(first(tr, "select nmuser from sec_user where userid = 'TOLVEK'"), "TOLVEK MANAJER");
    // Authorising the lowest pending transaction and deleting the highest removes two different
    // rows from the pending set, so 12 becomes 10.
    tr.execute(qry_otor.join("\n"), {{"inotran", pending}, {"iidotor", "TOLVEK"}});
    tr.execute(qry_hapus.join("\n"),
               {{"notran", first(tr, "select max(notran) from tra_mast where flotor = 'T'")}});
    EXPECT_EQ(tr.select("select notran from tra_mast where flotor = 'T'").size(), 10u);
    // Rolling back discards the authorisation and the deletion made inside this transaction.
    tr.rollback();
}

} // namespace
