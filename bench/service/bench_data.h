#pragma once
// What the service's benchmarks share: their data folder, made when empty, the line each
// of them posts for a member row of set_inptran, and their client.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <httplib.h>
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

// A client of the benchmarks on one kept-alive connection, carrying the session of its
// sign-in; every request carries token, email and (when given) namadb first.
class BenchClient {
  public:
    explicit BenchClient(int port, std::string namadb = {})
        : http_("127.0.0.1", port), namadb_(std::move(namadb)) {
        http_.set_keep_alive(true);
        http_.set_read_timeout(120, 0);
    }
    // How a request went.
    struct Sent {
        double ms = 0;
        int status = -1; // -1: no answer
        std::string body;
    };
    // The answer of GET `path`, null unless 200.
    nlohmann::json get(const std::string& path, const servicetest::Pairs& pairs,
                       Sent* sent = nullptr) {
        servicetest::Pairs all{{"token", kToken}, {"email", kEmail}};
        if (!namadb_.empty()) all.emplace_back("namadb", namadb_);
        all.insert(all.end(), pairs.begin(), pairs.end());
        httplib::Headers headers;
        if (!session_.empty()) headers.emplace("X-Wivsar-Session", session_);
        const auto t0 = std::chrono::steady_clock::now();
        auto res = http_.Get((path + servicetest::query(all)).c_str(), headers);
        if (sent) {
            sent->ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            sent->status = res ? res->status : -1;
            sent->body = res ? res->body : std::string("no answer");
        }
        if (!res || res->status != 200) return nullptr;
        if (res->has_header("X-Wivsar-Session"))
            session_ = res->get_header_value("X-Wivsar-Session");
        return nlohmann::json::parse(res->body);
    }

  private:
    httplib::Client http_;
    std::string namadb_;
    std::string session_;
};

} // namespace servicebench
