#include "log.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include <unistd.h>

#include "core/error.h"

namespace service {

Log::Log(const QString& path) {
    if (path.isEmpty()) {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(path.toLocal8Bit().constData(), "a");
    if (!file_) throw core::Error(QStringLiteral("cannot open the log file %1").arg(path));
    own_ = true;
}

Log::~Log() {
    if (own_) std::fclose(file_);
}

namespace {

// The local time as "yyyy-MM-ddThh:mm:ss.zzz "; the part up to the second is made once
// a second per thread (the time zone is looked up then only).
void stamp(QByteArray& out) {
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

} // namespace

void Log::write(const QString& line) {
    QByteArray text;
    text.reserve(32 + line.size() * 3);
    stamp(text);
    text.append(line.toUtf8()).append('\n');
    // One write per line on a descriptor opened for appending: lines of several threads
    // never mix, and each is in the file when the request is answered.
    const int fd = ::fileno(file_);
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the log cannot stop the service
        done += n;
    }
}

} // namespace service
