// The Firebird layer against a real embedded database.
#include <gtest/gtest.h>

#include "core/db/database.h"
#include "core/db/sql_params.h"
#include "temp_database.h"

using namespace core::db;

namespace {

struct LayerTest : ::testing::Test {
    testdb::TempDatabase temp;
    Database& db = *temp.db;

    void SetUp() override
    {
        Transaction tr(db);
        tr.execute("create table t (id integer not null primary key, code char(10), name varchar(40), "
                   "tgl date, amount double precision, price numeric(15,2))");
        tr.commit();
    }
};

TEST_F(LayerTest, RoundTripsTypedValuesAndNulls)
{
    Transaction tr(db);
    const double day = testdb::days(2026, 3, 4, 13, 5, 6);
    Query insert(tr, "insert into t values (:id, :code, :name, :tgl, :amount, :price)");
    insert.setParam("id", 1);
    insert.setParam("code", QString("Ab"));
    insert.setParam("name", QString("Siti Nurhaliza bin Ahmad é"));
    insert.setDateTime("tgl", day);
    insert.setParam("amount", -1250000.5);
    insert.setParam("price", 12.34);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);
    insert.setParam("id", 2);
    insert.setNull("code");
    insert.setNull("name");
    insert.setNull("tgl");
    insert.setNull("amount");
    insert.setNull("price");
    insert.execute();

    const auto rows = tr.select("select code, name, tgl, amount, price, id from t order by id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Value("Ab"));   // fixed-width text comes back without its padding
    EXPECT_EQ(rows[0][1].toText(), QString("Siti Nurhaliza bin Ahmad é"));
    EXPECT_EQ(rows[0][2].type(), Value::Type::DateTime);
    EXPECT_NEAR(rows[0][2].toDateTime(), day, 1e-6);
    EXPECT_EQ(rows[0][3], Value(-1250000.5));
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 12.34);
    EXPECT_EQ(rows[0][5], Value(1));
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(rows[1][c].isNull()) << c;
}

} // namespace
