// Every SQL text of the database modules, as the modules store it, run through the
// layer against the fixture whose answers are known by construction.
#include <gtest/gtest.h>

#include "branch_fixture.h"
#include "db/desktop_user.h"
#include "modules/apv_setoran/sql.h"
#include "modules/prn_tabungan/sql.h"
#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_sisapby/sql.h"
#include "outstanding_oracle.h"
#include "recap_oracle.h"

using namespace core::db;
using namespace apv_setoran;
using namespace tabungansql;
namespace ledger = rpt_mutasigl::sql;
namespace outstanding = rpt_sisapby::sql;

namespace {

// One expected cell of a result: the row index into the fetched rows, the column looked up by name
// through columnIndex, and the value compared by expectValue. The row must be below the case's row
// count.
struct Expect {
    int row;
    const char* column;
    Value value;
};

// One module SQL text and what the fixture must answer to it. The text's lines are joined with
// newlines before it runs. Its named parameters are set in order. Cases with rows of -1 are
// executed, and all others are fetched and counted. The optional after query checks the change a
// statement made before that change is rolled back.
struct Case {
    const char* name;
    QStringList text;
    std::vector<std::pair<QString, Value>> params;
    int rows; // -1: a statement without result set
    std::vector<Expect> values;
    const char* after = nullptr; // a check query run in the same transaction afterwards
    // Left at its default, the value is Null, so an after query given without a value must return
    // a null cell.
    Value afterValue = {};
};

Value d(int y, int m, int day) {
    return Value::dateTime(testdb::days(y, m, day));
}

// The expected value's type picks the comparison. Null requires a null actual, and Text compares
// text exactly. Integer, Double and DateTime compare numerically within an absolute 1e-6, so an
// expected 0 matches an actual 0.0. An expected 128234.56 accepts 128234.5600004 but rejects
// 128234.561.
void expectValue(const Value& actual, const Value& expected) {
    switch (expected.type()) {
    case Value::Type::Null:
        // Printing the actual text shows what came back instead of null.
        EXPECT_TRUE(actual.isNull()) << actual.toText().toStdString();
        break;
    case Value::Type::Text:
        EXPECT_EQ(actual.toText(), expected.toText());
        break;
    case Value::Type::Integer:
    case Value::Type::Double:
    case Value::Type::DateTime:
        EXPECT_FALSE(actual.isNull());
        EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-6);
        break;
    }
}

// Returns every case with the answers the fixture gives by construction. Cases that change rows,
// such as authorise and delete a header, sit among reads of those same rows. This works only
// because runEveryCase rolls each case back. For example, member lines still finds transaction
// 010126032000001 after it was authorised.
std::vector<Case> cases() {
    // Reused as the idinpt parameter of the pending list.
    const Value andi("ANDI");
    return {
        {"inputters with pending transactions", qrl_userid, {}, 2, {}},
        {"pending list of ANDI",
         qry_set_mast,
         {{"idinpt", andi}},
         2,
         {{0, "NOTRAN", "010126032000001"},
          {0, "NOREFS", "BKT01"},
          {0, "TGLBYR", d(2026, 3, 20)},
          {0, "NAMAMAJELIS", "REMBUG MAWAR"},
          {0, "NMTELR", "KAS ANDI"},
          {0, "DEBDRP", 0.0},
          {0, "DEBET", 128234.56},
          {0, "KREDIT", 2800.0},
          {1, "NOTRAN", "010126032000002"},
          {1, "DEBDRP", Value()},
          {1, "DEBET", Value()},
          {1, "KREDIT", Value()}}},
        {"pending list of BUDI: the disbursement",
         qry_set_mast,
         {{"idinpt", "BUDI"}},
         1,
         {{0, "DEBDRP", 2000000.0}, {0, "DEBET", 35000.0}, {0, "KREDIT", 0.0}}},
        {"pending list of a user without any", qry_set_mast, {{"idinpt", "CITRA"}}, 0, {}},
        {"authorise",
         qry_otor,
         {{"inotran", "010126032000001"}, {"iidotor", "TOLVEK"}},
         -1,
         {},
         "select flotor from tra_mast where notran = '010126032000001'",
         "Y"},
        {"delete a header",
         qry_hapus,
         {{"notran", "010126032000002"}},
         -1,
         {},
         "select count(*) from tra_mast where notran = '010126032000002'",
         0},
        {"member lines",
         qry_input,
         {{"notran", "010126032000001"}},
         2,
         {{0, "NOURUT", 1},
          {0, "IDANGGOTA", "0101000001"},
          {0, "NAMA", "SITI AMINAH"},
          {0, "NOMPYD", "02"},
          {0, "CRESKR", 1234.56},
          {0, "CREDPP", 0.0},
          {0, "BAYANG", 120000.0},
          {0, "CREMGO", 5000.0},
          {0, "TOTTRAN", 125234.56},
          {0, "ABSENS", "H"},
          {0, "KETERA", "TITIP"},
          {1, "NOMPYD", "01"},
          {1, "DEBMQS", 300.0},
          {1, "TOTTRAN", 200.0},
          {1, "KETERA", Value()}}},
        {"member lookup",
         qrl_idanggota,
         {{"nonasb", "0101000001"}},
         1,
         {{0, "NMKANT", "KANTOR UJI"},
          {0, "NONASB", "0101000001"},
          {0, "NMNASB", "SITI AMINAH"},
          {0, "RUMPUN", "REMBUG MAWAR"},
          {0, "TGLREG", d(2020, 1, 15)},
          {0, "SALSKR", 120000.0},
          {0, "SALWJB", 95000.0},
          {0, "PRESDIR", "PAK MANAJER"}}},
        {"member lookup of a member who left", qrl_idanggota, {{"nonasb", "0101000004"}}, 0, {}},
        {"passbook movements",
         qrl_htrn,
         {{"nonasb", "0101000001"}, {"tgl1", d(2026, 3, 1)}, {"tgl2", d(2026, 3, 14)}},
         3,
         {{0, "NOMOR", 0},
          {0, "TGLBYR", d(2026, 3, 1)},
          {0, "KODE", "SET"},
          {0, "JTRAWJB", 0.0},
          {0, "JTRASKR", 30000.0},
          {0, "SALWJB", 0.0},
          {0, "IDINPT", "ANDI"}}},
        {"passbook opening balances",
         qrl_salawl,
         {{"tgl1", d(2026, 3, 10)}, {"idanggota", "0101000001"}},
         1,
         {{0, "SALAWLSKR", 130000.0}, {0, "SALAWLWJB", 90000.0}}},
        {"passbook opening balances without later movements",
         qrl_salawl,
         {{"tgl1", d(2026, 3, 16)}, {"idanggota", "0101000001"}},
         1,
         {{0, "SALAWLSKR", 120000.0}, {0, "SALAWLWJB", 95000.0}}},
        {"passbook opening balances of a registered member",
         qrl_salawl,
         {{"tgl1", d(2026, 3, 1)}, {"idanggota", "0101000003"}},
         0,
         {}},
        {"member search, everything",
         qry_cariNonasb,
         {{"nmnasb", "%"}, {"namamajelis", "%"}},
         4,
         {{0, "NONASB", "0101000001"}, {0, "REMBUG", "REMBUG MAWAR"}, {3, "NONASB", "0101000005"}}},
        {"member search by name and group",
         qry_cariNonasb,
         {{"nmnasb", "NUR%"}, {"namamajelis", "REMBUG MEL%"}},
         1,
         {{0, "NONASB", "0101000002"}, {0, "NMNASB", "NUR HASANAH"}}},
        {"ledger accounts",
         ledger::qrl_noacct,
         {},
         13,
         {{0, "NOACCT", "1101001"}, {0, "NMACCT", "KAS BESAR"}}},
        {"ledger report heading",
         ledger::qrl_nmlemb,
         {},
         1,
         {{0, "NOKANT", "0101"}, {0, "NMKANT", "KANTOR UJI"}, {0, "NMLEMB", "KOPERASI UJI"}}},
        {"ledger transactions in number order",
         ledger::qry_neraca,
         {{"noacct", "1102001"}, {"tgl1", d(2026, 3, 1)}, {"tgl2", d(2026, 3, 15)}},
         3,
         {{0, "JUMTRA", -20000.0},
          {0, "TGLTRA", d(2026, 3, 12)},
          {1, "JUMTRA", 50000.0},
          {1, "KETERA", "SETORAN REMBUG MAWAR"},
          {2, "JUMTRA", 1000.0},
          {2, "TGLBYR", d(2026, 3, 1)}}},
        {"ledger opening balance",
         ledger::qrl_salawl,
         {{"inoacct", "1102001"}, {"itgl", d(2026, 3, 1)}},
         1,
         // the balance before the day; the report reads OSALSEK - OJUMTRA
         {{0, "OSALSEK", 7000.0}, {0, "OJUMTRA", 0.0}}},
        {"outstanding heading",
         outstanding::qrl_nmlemb,
         {},
         1,
         {{0, "NMLEMB", "KOPERASI UJI"},
          {0, "TGLSEK", d(2026, 3, 20)},
          {0, "NMKANT", "KANTOR UJI"}}},
        {"outstanding, no filter",
         oracle::qry_outstanding,
         {},
         2,
         {{0, "KODE", "3"},
          {0, "KOLEK", "KURANG LANCAR"},
          {0, "NOMPYD", "010100000102"},
          {0, "NAMA", "SITI AMINAH"},
          {0, "NAMAMAJELIS", "REMBUG MAWAR"},
          {0, "NAMADESA", "PABUARAN"},
          {0, "TGDROP", d(2026, 1, 2)},
          {0, "PLAFON", 1000000.0},
          {0, "TOBANP", 400000.0},
          {0, "MARGIN", 200000.0},
          {0, "TOBANM", 80000.0},
          {0, "JWAKTU", 10},
          {0, "CONBYR", 4},
          {0, "CONTGK", 6},
          {0, "ANGPKK", 100000.0},
          {0, "ANGMGN", 20000.0},
          {0, "HARTGK", 42},
          {0, "SALWJB", 45000.0},
          {1, "KODE", "1"},
          {1, "KOLEK", "LANCAR"},
          {1, "NOMPYD", "010100000201"},
          {1, "CONTGK", 0}}},
        {"outstanding, a product",
         oracle::outstandingFiltered({"MBU"}, {}, {}, {}),
         {},
         1,
         {{0, "NOMPYD", "010100000102"}}},
        {"outstanding, a product code of two characters",
         oracle::outstandingFiltered({"IJ "}, {}, {}, {}),
         {},
         1,
         {{0, "NOMPYD", "010100000201"}}},
        {"outstanding, a village",
         oracle::outstandingFiltered({}, {"320101"}, {}, {}),
         {},
         1,
         {{0, "NOMPYD", "010100000102"}}},
        {"outstanding, a district", oracle::outstandingFiltered({}, {}, {"3201"}, {}), {}, 2, {}},
        {"outstanding, another district",
         oracle::outstandingFiltered({}, {}, {"3202"}, {}),
         {},
         0,
         {}},
        {"outstanding, a group",
         oracle::outstandingFiltered({}, {}, {}, {"01010002"}),
         {},
         1,
         {{0, "NOMPYD", "010100000201"}}},
        {"outstanding, two villages and their district",
         oracle::outstandingFiltered({}, {"320101", "320102"}, {"3201"}, {}),
         {},
         2,
         {}},
        {"outstanding, every list",
         oracle::outstandingFiltered({"MBU", "IJ "}, {"320102"}, {"3201"}, {"01010002"}),
         {},
         1,
         {{0, "NOMPYD", "010100000201"}}},
        {"outstanding, filter cleared", oracle::outstandingFiltered({}, {}, {}, {}), {}, 2, {}},
        {"purpose recap",
         oracle::qry_rektuju,
         {},
         5,
         {{0, "JNUNTUK", "01"},
          {0, "JNTUJUAN", "PEMBIAYAAN PRODUKTIF"},
          {0, "KODE", "101"},
          {0, "KETERA", "DAGANG"},
          {0, "JMLANG", 1},
          {0, "NOMPKK", 600000.0},
          {1, "KODE", "102"},
          {1, "JMLANG", 0},
          {1, "NOMPKK", Value()},
          {2, "KODE", "999"},
          {2, "KETERA", "PRA PEMBIAYAAN"},
          {2, "JMLANG", 1},
          {2, "NOMPKK", 0},
          {3, "JNUNTUK", "02"},
          {3, "JNTUJUAN", "PEMBIAYAAN INVESTASI"},
          {3, "KODE", "201"},
          {3, "JMLANG", 1},
          {3, "NOMPKK", 500000.0},
          {4, "KODE", "999"},
          {4, "JMLANG", 0}}},
        {"purpose recap heading",
         oracle::qrl_nmlemb_recap,
         {},
         1,
         {{0, "NOKANT", "0101"},
          {0, "NMLEMB", "KOPERASI UJI"},
          {0, "TGLSEK", d(2026, 3, 20)},
          {0, "TOTANGPRO", 3},
          {0, "TOTOUTPRO", 600000.0},
          {0, "TOTANGINV", 1},
          {0, "TOTOUTINV", 500000.0}}},
        {"filter: districts",
         outstanding::qry_kecamatan,
         {},
         2,
         {{0, "IDKECAMATAN", "3201"}, {0, "NAMAKECAMATAN", "CIBINONG"}}},
        {"filter: villages",
         outstanding::qry_desa,
         {},
         3,
         {{0, "IDKECAMATAN", "3201"}, {2, "IDDESA", "320201"}}},
        {"filter: villages of a district",
         oracle::villagesOf({"3201"}),
         {},
         2,
         {{0, "IDDESA", "320101"}, {1, "NAMADESA", "NANGGEWER"}}},
        {"filter: villages of no district", oracle::villagesOf({}), {}, 0, {}},
        {"filter: groups",
         outstanding::qry_majelis,
         {},
         3,
         {{0, "IDDESA", "320101"}, {2, "IDMAJELIS", "01010003"}}},
        {"filter: groups of two villages",
         oracle::groupsOf({"320101", "320201"}),
         {},
         2,
         {{0, "IDMAJELIS", "01010001"}, {1, "NAMAMAJELIS", "REMBUG ANGGREK"}}},
        {"filter: products",
         outstanding::qry_produk,
         {},
         2,
         {{0, "KDPROD", "IJ"}, {1, "NMPROD", "MURABAHAH UMUM"}}},
    };
}

// Runs each case in its own transaction and rolls it back at the end, so every case starts from
// the unchanged fixture. Both the fixture's own connection and the desktop user call it. A failed
// ASSERT returns from this function, so the cases after it do not run in that test.
void runEveryCase(Database& db) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Transaction tr(db);
        // The modules hold each text as a list of lines, and joining them with newlines restores
        // the statement.
        Query query(tr, c.text.join("\n"));
        for (const auto& [name, value] : c.params)
            query.setParam(name, value);
        // A case with a negative row count must report no result set and is then only executed.
        if (c.rows < 0) {
            EXPECT_FALSE(query.hasResultSet());
            query.execute();
        } else {
            ASSERT_TRUE(query.hasResultSet());
            const auto rows = query.fetchAll();
            // Stopping on a wrong count keeps the cell checks below from indexing rows the result
            // does not have.
            ASSERT_EQ(int(rows.size()), c.rows);
            for (const Expect& e : c.values) {
                SCOPED_TRACE(e.column);
                // A negative index means the result has no column of that name.
                const int column = query.columnIndex(e.column);
                ASSERT_GE(column, 0);
                expectValue(rows[e.row][column], e.value);
            }
        }
        // The after query runs in the same transaction, so it sees the uncommitted change. For
        // example, flotor is 'Y' after authorise, and the count is 0 after delete a header.
        if (c.after) {
            const auto after = tr.select(c.after);
            ASSERT_EQ(after.size(), 1u);
            expectValue(after[0][0], c.afterValue);
        }
        // Undoing the case here lets later cases expect the fixture's original rows.
        tr.rollback();
    }
}

// A fresh fixture in a temporary directory, checked through the connection createFixture returns.
TEST(ModuleSql, EveryTextAgainstTheFixture) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    runEveryCase(*db);
}

// The desktops' database user runs every text and the procedures behind them, and is
// refused what the modules never do.
TEST(ModuleSql, DesktopUserRunsEveryTextAndNothingElse) {
    // The directory outlives both connections, because the desktop user reopens the fixture's file
    // inside it.
    QTemporaryDir dir;
    {
        auto db = testdb::createFixture(dir);
        branchdb::grantDesktopUser(*db, branchdb::kDesktopUser);
    }
    // The file is the one createFixture wrote into the directory. The connection authenticates
    // with the desktop user's name and password instead of the fixture's.
    Database desktop(dir.path() + "/branch.fdb",
                     {QString("user_name=") + branchdb::kDesktopUser,
                      QString("password=") + branchdb::kDesktopPassword});
    // Passing the same cases as the fixture's connection shows the grants reach every module text
    // and every procedure those texts call.
    runEveryCase(desktop);

    // Statements the modules never issue. They cover reading tables, updates, inserts, deletes and
    // procedure calls. Each must be refused with a DbError.
    const char* const refused[] = {
        "select count(*) from pas_absen",
        "select count(*) from gl_param",
        "update anggota_saldo set salskr = 0",
        "update tra_mast set flotor = 'Y'",
        "insert into tra_detl (notran, nourut, idanggota) values ('010126032000001', 9, "
        "'0101000001')",
        "delete from tra_detl",
        "delete from gl_hstrn",
        "execute procedure ppyd_cair '0101000001', '', '2026-03-20'",
        "select onotran from pgen_notran",
        // its rights on what the modules do with pending ones meet posted history
        "delete from tra_mast where notran = '010126031900001'",
        "delete from tra_mast",
        "execute procedure otrtra_mast ('010126032000001', 'NOBODY')",
    };
    // Each statement gets its own transaction. EXPECT_THROW keeps going after a failure, so every
    // entry is tried even if one is wrongly allowed.
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        Transaction tr(desktop);
        EXPECT_THROW(tr.execute(sql), DbError);
        // If a statement were wrongly allowed, the rollback keeps its change out of the entries
        // after it.
        tr.rollback();
    }
}

// The inputter list holds each user with pending work once.
TEST(ModuleSql, InputtersAreTheUsersWithPendingWork) {
    // Reads the inputter list directly rather than through a Case, to check the whole set of rows
    // and not just their count.
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db);
    QStringList users;
    // Column 0 and column 1 are joined as id=name, so both the user and the name shown for them
    // are checked.
    for (const Row& row : tr.select(qrl_userid.join("\n")))
        users << row[0].toText() + "=" + row[1].toText();
    // Sorting makes the check independent of the order the query returns rows in.
    users.sort();
    // Exactly two entries means each user with pending work appears once, since a repeated user
    // would add a third. CITRA, who has no pending work, is absent.
    EXPECT_EQ(users, QStringList({"ANDI=ANDI SAPUTRA", "BUDI=BUDI SANTOSO"}));
}

} // namespace
