// Creating a branch database from the schema scripts.
#include <gtest/gtest.h>

#include "db/branch_schema.h"
#include "temp_database.h"

using namespace core::db;

TEST(SchemaScripts, SplitLikeIsql) {
    // Three statements must come back. The quoted ';' in the default, the procedure body between
    // the set term lines (its apostrophe sits inside a -- comment) and the ';' inside double
    // quotes do not split. The heading comment, the set term lines and the terminators themselves
    // leave nothing behind.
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
    // Branch databases must be in SQL dialect 1, and the monitoring table reports what the engine
    // actually created.
    const auto dialect = tr.select("select mon$sql_dialect from mon$database");
    EXPECT_EQ(dialect[0][0].toInt(), 1);
}
