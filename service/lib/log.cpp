#include "log.h"

#include <QDateTime>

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

void Log::write(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + ' ' + line + '\n').toUtf8();
    std::lock_guard lock(mutex_);
    std::fwrite(text.constData(), 1, size_t(text.size()), file_);
    std::fflush(file_);
}

} // namespace service
