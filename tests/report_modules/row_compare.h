/*
 * Checks that a read result matches an expected result up to what an ORDER BY actually fixes.
 * sameOrderedRows walks the expected rows in runs of consecutive rows with equal key columns. The
 * actual rows at the same positions must carry that same key, or an out-of-order failure is
 * reported. Within each run, the first `columns` columns of both sides are turned into text by
 * describe(), sorted and compared, so the order among tied rows does not matter but duplicates
 * must match in number. The result is a gtest AssertionResult, so it can be used inside
 * EXPECT_TRUE or ASSERT_TRUE with its message.
 */
#pragma once
// Comparing two ordered results: the same rows in the order an ORDER BY defines, rows that
// tie on its keys compared as sets.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/database.h"

namespace reportstest {

// Each value is followed by "|", and a null is written as <null>. For example, a row of 5, null
// and "A" becomes "5|<null>|A|".
inline std::string describe(const core::db::Row& row) {
    std::string text;
    for (const core::db::Value& value : row)
        text += (value.isNull() ? std::string("<null>") : value.toText().toStdString()) + "|";
    return text;
}

// Clamps to the row's length, so asking for more columns than a row has compares the whole row.
inline core::db::Row firstColumns(const core::db::Row& row, size_t columns) {
    return core::db::Row(row.begin(), row.begin() + std::min(columns, row.size()));
}

// `keys`: the columns the ORDER BY sorts on. Only the first `columns` columns are compared.
inline ::testing::AssertionResult sameOrderedRows(const std::vector<core::db::Row>& expected,
                                                  const std::vector<core::db::Row>& actual,
                                                  const std::vector<int>& keys, size_t columns) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << expected.size() << " rows expected, " << actual.size() << " read";
    // Collects the key columns in the order given; every index in `keys` must be valid for every
    // row.
    auto keyOf = [&](const core::db::Row& row) {
        core::db::Row key;
        for (int k : keys)
            key.push_back(row[k]);
        return key;
    };
    // Example: if the expected keys are A, A, B, the first run is rows 0–1. Actual rows 0 and 1
    // must both have key A, and they are compared as a set; row 2 is then checked alone.
    for (size_t start = 0; start < expected.size();) {
        size_t end = start + 1;
        while (end < expected.size() && keyOf(expected[end]) == keyOf(expected[start]))
            ++end;
        std::vector<std::string> want, got;
        for (size_t i = start; i < end; ++i) {
            // Each actual row is checked against the run's key, taken from the expected row at
            // `start`.
            if (keyOf(actual[i]) != keyOf(expected[start]))
                return ::testing::AssertionFailure()
                       << "row " << i << " is out of order: " << describe(actual[i]) << " where "
                       << describe(expected[i]) << " was expected";
            want.push_back(describe(firstColumns(expected[i], columns)));
            got.push_back(describe(firstColumns(actual[i], columns)));
        }
        // Sorting both lists makes the order inside a tie irrelevant while still counting repeated
        // rows.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        if (want != got)
            return ::testing::AssertionFailure()
                   << "rows " << start << " to " << end - 1 << " differ: first expected "
                   << want.front() << ", first read " << got.front();
        start = end;
    }
    return ::testing::AssertionSuccess();
}

} // namespace reportstest
