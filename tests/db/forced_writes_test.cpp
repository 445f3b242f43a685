// Every database the system creates is handed over with forced writes on: without them a
// power loss can leave a damaged file behind. Only a file being filled runs without.
#include <gtest/gtest.h>

#include "db/branch_schema.h"
#include "forced_writes.h"
#include "temp_database.h"

using namespace core::db;

TEST(ForcedWrites, NewDatabaseFile) {
    testdb::TempDatabase file;
    file.db->disconnect();
    EXPECT_TRUE(testdb::forcedWrites(file.path));
}

TEST(ForcedWrites, OffOnlyWhileAskedForAndOnAgain) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/filling.fdb";
    {
        Database db(path, testdb::sysdba() << "force_write=0");
        db.create();
    }
    EXPECT_FALSE(testdb::forcedWrites(path));
    {
        Database db(path, testdb::sysdba() << "force_write=1");
        db.connect();
    }
    EXPECT_TRUE(testdb::forcedWrites(path));
}

TEST(ForcedWrites, BranchDatabase) {
    QTemporaryDir dir;
    useEmbeddedEngine();
    const QString path = dir.path() + "/branch.fdb";
    branchdb::createBranchDatabase(path, testdb::sysdba())->disconnect();
    EXPECT_TRUE(testdb::forcedWrites(path));
}
