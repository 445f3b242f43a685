/*
 * Checks instalmentOf, which turns a number of instalments and a loan's remaining terms into the
 * principal, margin and savings paid. The table expects the count to be clamped to zero and to the
 * instalments left. Principal and margin are capped at what is still owed and never go below zero,
 * while savings are paid in full for each instalment counted.
 */
#include <gtest/gtest.h>

#include "core/instalment.h"

namespace {

using core::instalmentOf;
using core::InstalmentTerms;

// Three instalments left of 100 principal, 20 margin and 10 Minggon savings, with 250
// principal and 50 margin still owed: the last one is smaller.
const InstalmentTerms kNearlyPaid{3, 250, 50, 100, 20, 10};

TEST(Instalment, CountsAndCaps) {
    struct Case {
        const char* what;
        int count;
        InstalmentTerms terms;
        int paid;
        double principal, margin, savings;
    };
    // With kNearlyPaid, three instalments of 100 would be 300 of principal, but only 250 is owed,
    // so paying three gives 250 principal, 50 margin instead of 60, and 30 savings.
    const Case cases[] = {
        {"all that is left: principal and margin capped, savings not", 3, kNearlyPaid, 3, 250, 50,
         30},
        {"more than is left counts as what is left", 5, kNearlyPaid, 3, 250, 50, 30},
        {"fewer than left, nothing capped", 2, kNearlyPaid, 2, 200, 40, 20},
        {"one", 1, kNearlyPaid, 1, 100, 20, 10},
        {"none", 0, kNearlyPaid, 0, 0, 0, 0},
        {"a count below zero pays nothing", -2, kNearlyPaid, 0, 0, 0, 0},
        {"nothing left", 2, {0, 0, 0, 100, 20, 10}, 0, 0, 0, 0},
        {"exactly what is owed", 2, {5, 200, 40, 100, 20, 10}, 2, 200, 40, 20},
        {"overpaid balance caps at 0", 1, {2, -5, -1, 100, 20, 10}, 1, 0, 0, 10},
        {"instalments left stored negative", 1, {-1, 100, 20, 100, 20, 10}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const core::Instalment paid = instalmentOf(c.count, c.terms);
        EXPECT_EQ(paid.count, c.paid);
        EXPECT_DOUBLE_EQ(paid.principal, c.principal);
        EXPECT_DOUBLE_EQ(paid.margin, c.margin);
        EXPECT_DOUBLE_EQ(paid.savings, c.savings);
        // total() must equal the sum of the three parts.
        EXPECT_DOUBLE_EQ(paid.total(), c.principal + c.margin + c.savings);
    }
}

} // namespace
