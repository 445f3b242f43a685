#pragma once
// The smallest generated data (one office) in a folder of the test's own: the paths of its
// running-year and closed-year files.
#include <cstdint>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tools/demodata/generator.h"

namespace testdb {

inline QStringList tinyOfficeFiles(const QTemporaryDir& dir, std::uint64_t seed) {
    demodata::Options options;
    options.size = demodata::Size::Tiny;
    options.seed = seed;
    options.outDir = dir.path();
    const auto offices = demodata::generate(options);
    EXPECT_EQ(offices.size(), 1u);
    return offices.empty() ? QStringList()
                           : QStringList{offices[0].runningPath, offices[0].closedPath};
}

} // namespace testdb
