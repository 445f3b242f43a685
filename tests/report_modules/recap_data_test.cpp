// The purpose recap: percentages of the kind's totals, 0 for a divisor of 0, and the
// divisors of the window's opening kept for later runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "recap_data.h"
#include "tests/db/branch_fixture.h"

using namespace core::db;
using namespace rpt_pbyguna;

namespace {

// percentage yields value / divisor × 100. For example, 1 / 4 gives 25 and −2 / 8 gives −25. A
// divisor of 0 or an invalid QVariant gives 0.
TEST(RecapPercentage, DivisorZeroAndEmptyValues) {
    const struct {
        QVariant value;
        double divisor, percent;
    } cases[] = {
        {1, 4, 25},   {600000.0, 600000, 100}, {3, 0, 0}, {QVariant(), 500, 0}, {0, 0, 0},
        {-2, 8, -25},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's value and divisor.
        SCOPED_TRACE(c.value.toString().toStdString() + " / " + std::to_string(c.divisor));
        EXPECT_DOUBLE_EQ(percentage(c.value, c.divisor), c.percent);
    }
}

// Fixture: productive purposes 101 (1 account, 600,000) and 102 (none), investment 201
// (1 account, 500,000); divisors 3 members / 600,000 productive, 1 / 500,000 investment.
TEST(RecapData, RowsWithTheirPercentages) {
    // Each test builds its own fixture database in a temporary directory, so the update below
    // cannot leak into another test.
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db, TransactionOptions::readOnlyReadCommitted());
    RecapData data(tr);
    const Row heading = data.heading();
    // The divisors are derived once from the heading row and then passed explicitly to fill().
    const Divisors divisors = RecapData::divisorsOf(heading);
    EXPECT_DOUBLE_EQ(divisors.membersProductive, 3);
    EXPECT_DOUBLE_EQ(divisors.amountInvestment, 500000);

    ui::MemTable list(rektujuFields());
    data.fill(list, divisors);
    // Expected rows in order: each kind's purposes, then a 999 row after them. Purpose 101 has 1
    // of 3 members (33.33%) and 600,000 of 600,000 (100%).
    const struct {
        const char* kode;
        double members, amount;
    } want[] = {{"101", 100.0 / 3, 100},
                {"102", 0, 0},
                {"999", 100.0 / 3, 0},
                {"201", 100, 100},
                {"999", 0, 0}};
    ASSERT_EQ(list.rowCount(), 5);
    double productiveSum = 0;
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        list.setCurrentRow(r);
        EXPECT_EQ(list.text("KODE"), want[r].kode);
        EXPECT_NEAR(list.number(kMembersPercent), want[r].members, 1e-9);
        EXPECT_NEAR(list.number(kAmountPercent), want[r].amount, 1e-9);
        // Sums the member percentages of the kind-01 rows, including its 999 row: 33.33 + 0 +
        // 33.33 = 66.67, which equals 200/3.
        if (list.text("JNUNTUK") == "01") productiveSum += list.number(kMembersPercent);
    }
    list.setCurrentRow(1);
    // Purpose 102 has no running account, so its amount stays an invalid value instead of 0.
    EXPECT_FALSE(list.value("NOMPKK").isValid()); // no running account: an empty amount
    EXPECT_NEAR(productiveSum, 200.0 / 3, 1e-9);  // the kind's sub-total sums its rows

    // the divisors stay those given, also when the data change between runs
    Transaction writer(*db);
    // Halves the amount of the only purpose-101 account, from 600,000 to 300,000. This update is
    // committed through a separate writer transaction.
    writer.execute("update pyd_saldo set salpkk = 300000 where nompyd = '010100000102'");
    writer.commit();
    data.fill(list, divisors);
    list.setCurrentRow(0);
    // Filling again with the old divisor gives 300,000 / 600,000 = 50, which shows that fill()
    // does not recompute the divisors.
    EXPECT_NEAR(list.number(kAmountPercent), 50, 1e-9);
}

TEST(RecapData, EmptyTotalsGivePercentagesOfZero) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    // This transaction is writable because of the update below. RecapData reads through the same
    // transaction, so it sees the uncommitted change.
    Transaction tr(*db);
    // Sets the status of every account to '2', so no account is counted and every total and
    // divisor becomes 0.
    tr.execute("update pyd_mast set stspyd = '2'");
    RecapData data(tr);
    const Divisors divisors = RecapData::divisorsOf(data.heading());
    EXPECT_DOUBLE_EQ(divisors.amountProductive, 0);
    EXPECT_DOUBLE_EQ(divisors.membersInvestment, 0);
    ui::MemTable list(rektujuFields());
    data.fill(list, divisors);
    for (int r = 0; r < list.rowCount(); ++r) {
        list.setCurrentRow(r);
        // Only the member percentages of kind-02 rows are checked here; the amount percentage must
        // be 0 on every row.
        if (list.text("JNUNTUK") == "02") {
            EXPECT_DOUBLE_EQ(list.number(kMembersPercent), 0);
        }
        EXPECT_DOUBLE_EQ(list.number(kAmountPercent), 0);
    }
}

} // namespace
