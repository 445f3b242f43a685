#include "log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"

namespace service {

Log::Log(const QString& path, qint64 maxBytes) : path_(path.toLocal8Bit()), maxBytes_(maxBytes) {
    if (path.isEmpty()) {
        file_ = stderr;
        return;
    }
    if (!open()) throw core::Error(QStringLiteral("cannot open the log file %1").arg(path));
}

bool Log::open() {
    FILE* file = std::fopen(path_.constData(), "a");
    if (!file) return false;
    struct stat status {};
    size_ = ::fstat(::fileno(file), &status) == 0 ? qint64(status.st_size) : 0;
    if (own_) std::fclose(file_);
    file_ = file;
    own_ = true;
    return true;
}

bool Log::reopen() {
    if (!own_) return true;
    bool opened;
    {
        const std::lock_guard lock(writing_);
        opened = open();
    }
    if (!opened)
        std::fprintf(stderr, "wivsar-service: cannot open the log file %s again (%s)\n",
                     path_.constData(), std::strerror(errno));
    return opened;
}

Log::~Log() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        posted_.notify_one();
        writer_.join();
    }
    if (own_) std::fclose(file_);
}

namespace {

// The local time as "yyyy-MM-ddThh:mm:ss.zzz "; the part up to the second is made once
// a second per thread (the time zone is looked up then only).
void stamp(std::string& out) {
    thread_local time_t second = -1;
    thread_local char prefix[64];
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    const time_t seconds = time_t(ms / 1000);
    if (seconds != second) {
        std::tm local{};
        ::localtime_r(&seconds, &local);
        std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        second = seconds;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d ", int(ms % 1000));
    out.append(prefix).append(fraction);
}

// One line per call: a line break of a value (a decoded path, a message) is shown as
// " | ", so that no value can forge a line of its own.
std::string stamped(std::string_view line) {
    std::string text;
    text.reserve(32 + line.size());
    stamp(text);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
        text += " | ";
    }
    text += '\n';
    return text;
}

// Beyond this much waiting, post() writes at once (the disk sets the pace).
constexpr size_t kMostPending = 16 * 1024 * 1024;

} // namespace

// One write per line (or per batch of posted lines), one thread at a time: a pipe takes
// a large batch in parts, and another thread's line must not land between them. A capped
// file takes the whole lines that still fit and goes on in a new one.
void Log::writeOut(const char* bytes, size_t size) {
    const std::lock_guard lock(writing_);
    while (size > 0) {
        size_t part = size;
        if (own_ && maxBytes_ > 0 && size_ + qint64(size) > maxBytes_) {
            const size_t room = size_t(std::clamp<qint64>(maxBytes_ - size_, 0, qint64(size)));
            const auto* fits = static_cast<const char*>(::memrchr(bytes, '\n', room));
            if (fits) {
                part = size_t(fits - bytes) + 1;
            } else if (size_ > 0 &&
                       std::rename(path_.constData(), (path_ + ".1").constData()) == 0 && open()) {
                continue; // the full file is PATH.1 now
            } else if (size_ == 0) {
                // a line longer than the cap: whole, in a file of its own
                const auto* end = static_cast<const char*>(std::memchr(bytes, '\n', size));
                part = end ? size_t(end - bytes) + 1 : size;
            }
            // else the file could not be renamed or opened anew: the lines go on to it
        }
        writeAll(bytes, part);
        bytes += part;
        size -= part;
    }
}

void Log::writeAll(const char* bytes, size_t size) {
    const int fd = ::fileno(file_);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the log cannot stop the service
        done += size_t(n);
        size_ += n;
    }
}

void Log::write(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    writeUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void Log::writeUtf8(std::string_view line) {
    const std::string text = stamped(line);
    writeOut(text.data(), text.size());
}

void Log::post(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    postUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void Log::postUtf8(std::string_view line) {
    const std::string text = stamped(line);
    bool wake = false, full = false;
    {
        std::lock_guard lock(mutex_);
        if (!writer_.joinable()) writer_ = std::thread([this] { drain(); });
        full = pending_.size() >= kMostPending;
        if (!full) {
            wake = pending_.empty(); // the writer sleeps only while nothing waits
            pending_.append(text);
        }
    }
    if (wake) posted_.notify_one();
    if (full) writeOut(text.data(), text.size());
}

void Log::drain() {
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        // lines posted in the next moment go out with this one
        if (!stopping_) posted_.wait_for(lock, kPostDelay, [&] { return stopping_; });
        batch.swap(pending_);
        const bool last = stopping_;
        lock.unlock();
        if (!batch.empty()) writeOut(batch.data(), batch.size());
        batch.clear();
        if (last) return;
        lock.lock();
    }
}

} // namespace service
