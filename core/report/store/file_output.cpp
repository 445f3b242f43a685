#include "core/report/store/file_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/report/model/error.h"

namespace report {

void throwWriteError(const QString& path, const QString& reason) {
    throw ReportError(
        QStringLiteral("Cannot write %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throwWriteError(path, QStringLiteral("the folder does not exist"));
    // Written beside the target and renamed over it only when every byte is on disk:
    // each write is checked, as a short write (full disk, file size limit) is not always
    // reported by buffered writers.
    QTemporaryFile temp(info.absoluteDir().filePath("." + info.fileName() + ".XXXXXX"));
    if (!temp.open()) throwWriteError(path, temp.errorString());
    const int fd = temp.handle();
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throwWriteError(path, QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)));
        data += n;
        left -= n;
    }
    // The temporary file is private; the report gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::fsync(fd) != 0) throwWriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        throwWriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
}

FileSet::~FileSet() {
    if (committed_) return;
    for (const QString& f : files_)
        QFile::remove(f);
}

QString pageFileName(const QString& path, int page) {
    if (page == 0) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString base = info.path() + "/" + info.completeBaseName();
    return base + "_" + QString::number(page + 1) + (suffix.isEmpty() ? QString() : "." + suffix);
}

} // namespace report
