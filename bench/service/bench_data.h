#pragma once
// What the service's benchmarks share: their data folder, made when empty, and the line
// each of them posts for a member row of set_inptran.
#include <cstdio>
#include <stdexcept>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "core/db/database.h"
#include "requests.h"

namespace servicebench {

// The pair the benchmarks' services accept.
inline const char* kToken = "BENCH-TOKEN";
inline const char* kEmail = "bench@wivsar.local";

// Starts the embedded engine and generates bench data in `data` when it holds no branch.
inline void prepareData(const QString& data) {
    core::db::useEmbeddedEngine();
    QDir().mkpath(data);
    if (!QDir(data + "/Cabang").entryList(QDir::Files).isEmpty()) return;
    std::printf("bench: generating the bench data in %s\n", qPrintable(data));
    std::fflush(stdout);
    if (QProcess::execute(QCoreApplication::applicationDirPath() + "/wivsar-demodata",
                          {"--size", "bench", "--out", data, "--seed", "1"}) != 0)
        throw std::runtime_error("wivsar-demodata failed");
}

// The post_detl pairs of the line a benchmark saves for a member row: a deposit of 5000.
inline servicetest::Pairs memberLine(const std::string& notran, const nlohmann::json& row) {
    char nourut[64];
    std::snprintf(nourut, sizeof nourut, "%.15g", row.at("NOURUT").get<double>());
    servicetest::LineValues line{nourut, row.at("IDANGGOTA").get<std::string>(),
                                 row.at("NOMPYD").get<std::string>()};
    line.creskr = "5000";
    line.ketera = "bench";
    return servicetest::linePairs(notran, line);
}

} // namespace servicebench
