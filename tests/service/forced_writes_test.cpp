// The central database is handed over with forced writes on, as every database the
// system creates.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/db/database.h"
#include "lib/central.h"

TEST(CentralDatabase, CreatedWithForcedWrites) {
    core::db::useEmbeddedEngine();
    QTemporaryDir dir;
    const QString path = dir.path() + "/pusat.fdb";
    const QStringList params{"user_name=SYSDBA", "password=masterkey"};
    service::Central::create(path, params, {{"0001", "KANTOR CABANG SATU", "DB0001.FDB"}}, {},
                             service::Central::demoUsers());
    core::db::Database db(path, params);
    core::db::Transaction tr(db);
    EXPECT_EQ(tr.select("select mon$forced_writes from mon$database")[0][0].toInt(), 1);
}
