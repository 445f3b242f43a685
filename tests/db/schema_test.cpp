// Creating a branch database from the schema scripts.
#include <gtest/gtest.h>

#include "db/branch_schema.h"
#include "temp_database.h"

using namespace core::db;

TEST(SchemaScripts, SplitLikeIsql) {
    const QStringList parts = branchdb::splitStatements(
        "-- heading\ncreate table a (x char(1) default ';');\n"
        "set term ^ ;\ncreate procedure p as begin\n  -- it's fine\n  exit;\nend^\nset term ; ^\n"
        "insert into a values (\"x;y\");");
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], "create table a (x char(1) default ';')");
    EXPECT_TRUE(parts[1].startsWith("create procedure p as begin"));
    EXPECT_TRUE(parts[1].endsWith("exit;\nend"));
    EXPECT_EQ(parts[2], "insert into a values (\"x;y\")");
}

TEST(SchemaScripts, CreateEveryTableAndProcedure) {
    QTemporaryDir dir;
    core::db::useEmbeddedEngine();
    auto db = branchdb::createBranchDatabase(dir.path() + "/branch.fdb", testdb::sysdba());
    Transaction tr(*db);
    const auto procedures =
        tr.select("select trim(rdb$procedure_name) from rdb$procedures order by 1");
    QStringList names;
    for (const Row& row : procedures)
        names << row[0].toText();
    EXPECT_TRUE(names.contains("OTRTRA_MAST"));
    EXPECT_TRUE(names.contains("PGL_SALAWL"));
    EXPECT_TRUE(names.contains("PGEN_NOTRAN"));
    const auto dialect = tr.select("select mon$sql_dialect from mon$database");
    EXPECT_EQ(dialect[0][0].toInt(), 1);
}

namespace {

// The procedures, triggers and indexes of a file with their sources, one line each.
QStringList codeOf(Database& db) {
    return testdb::rowLines(
        db, {"select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
             "where coalesce(rdb$system_flag, 0) = 0",
             "select rdb$trigger_name, rdb$relation_name, rdb$trigger_type, "
             "coalesce(rdb$trigger_inactive, 0), rdb$trigger_source from rdb$triggers "
             "where coalesce(rdb$system_flag, 0) = 0",
             "select rdb$index_name, rdb$relation_name from rdb$indices "
             "where coalesce(rdb$system_flag, 0) = 0",
             "select rdb$exception_name, rdb$message from rdb$exceptions"});
}

} // namespace

// A file of an earlier release (without the guards of authorised transactions, their
// change log and lookup, with the procedures it was created with) is brought up to date,
// and an up-to-date file stays as it is.
TEST(SchemaScripts, UpgradeBringsAnEarlierFileUpToDate) {
    QTemporaryDir dir;
    core::db::useEmbeddedEngine();
    auto fresh = branchdb::createBranchDatabase(dir.path() + "/fresh.fdb", testdb::sysdba());
    const QStringList expected = codeOf(*fresh);
    EXPECT_TRUE(expected.filter("TRA_MAST_GUARD|TRA_MAST").size() == 1);
    branchdb::upgradeBranchDatabase(*fresh);
    EXPECT_EQ(codeOf(*fresh), expected);

    auto old = branchdb::createBranchDatabase(dir.path() + "/old.fdb", testdb::sysdba());
    branchdb::runScript(*old, R"sql(
drop trigger tra_mast_guard;
drop trigger tra_detl_guard;
drop trigger tra_mast_changed;
drop trigger tra_detl_changed;
drop index tra_mast_pending;
set term ^ ;
create or alter procedure otrtra_mast (inotran varchar(20), iidotor varchar(20)) as
begin
  update tra_mast set flotor = 'Y', idotor = :iidotor where notran = :inotran;
end^
create or alter procedure ppyd_angsur (
  iidanggota char(10), inompyd char(12), inotran char(15), itgl date, itglsek date,
  iconbyr integer, ipkk double precision, imgn double precision)
returns (onompyd char(12), oacpkk char(10), oacmgn char(10)) as
begin
  onompyd = null;
end^
set term ; ^
drop procedure ptarik_cek;
drop procedure pbayar_cek;
drop procedure pjumlah_teks;
create or alter exception e_wivsar 'Gagal';
)sql");
    EXPECT_NE(codeOf(*old), expected);
    branchdb::upgradeBranchDatabase(*old);
    EXPECT_EQ(codeOf(*old), expected);
}
