#pragma once
// The service's log: one line per request and the details of every failure. Request
// values are never written (a password travels in some of them).
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <QByteArray>
#include <QString>

namespace service {

class Log {
  public:
    // Empty path: standard error. Throws core::Error when the file cannot be opened.
    // `maxBytes` above 0 caps the file: a line that would take it past the cap first
    // renames it to PATH.1 (replacing an older one) and starts the file anew, so that the
    // log keeps at most twice the cap on a host without logrotate.
    explicit Log(const QString& path = {}, qint64 maxBytes = 0);
    ~Log();

    // Opens the file again by its name, as logrotate expects on SIGHUP after it renamed
    // it; the lines go on to the old file when the new one cannot be opened (returns
    // false then). Nothing to do for standard error.
    bool reopen();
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
    void writeAll(const char* bytes, size_t size); // with writing_ held
    void drain();
    bool open(); // the file by its name, in place of the one open; with writing_ held

    FILE* file_ = nullptr;
    bool own_ = false;
    QByteArray path_;
    qint64 maxBytes_ = 0;
    qint64 size_ = 0;    // of the file open
    std::mutex writing_; // the descriptor's writes
    std::mutex mutex_;   // the posted lines
    std::condition_variable posted_;
    std::string pending_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace service
