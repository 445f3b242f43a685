#pragma once
// The service's log: one line per request and the details of every failure. Request
// values are never written (a password travels in some of them).
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <QString>

namespace service {

class Log {
  public:
    // Empty path: standard error. Throws core::Error when the file cannot be opened.
    explicit Log(const QString& path = {});
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Written at once: the line is in the file when write() returns.
    void write(const QString& line);
    void writeUtf8(std::string_view line);
    // Written by a thread of the log's own within kPostDelay (or at once when much is
    // waiting): for threads that must never wait on the disk, such as the HTTP loops.
    void post(const QString& line);
    void postUtf8(std::string_view line);
    static constexpr auto kPostDelay = std::chrono::milliseconds(20);

  private:
    void writeOut(const char* bytes, size_t size);
    void drain();

    FILE* file_ = nullptr;
    bool own_ = false;
    std::mutex writing_; // the descriptor's writes
    std::mutex mutex_;   // the posted lines
    std::condition_variable posted_;
    std::string pending_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace service
