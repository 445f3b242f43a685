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

namespace {

// Writes `bytes` into a new temporary file beside `path`, every write checked: a short
// write (full disk, file size limit) is not always reported by buffered writers.
std::unique_ptr<QTemporaryFile> writeBeside(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throwWriteError(path, QStringLiteral("the folder does not exist"));
    auto temp = std::make_unique<QTemporaryFile>(
        info.absoluteDir().filePath("." + info.fileName() + ".XXXXXX"));
    if (!temp->open()) throwWriteError(path, temp->errorString());
    const int fd = temp->handle();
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
    // Closed, not removed: a long picture export would otherwise run out of handles.
    temp->close();
    return temp;
}

void moveOver(QTemporaryFile& temp, const QString& path) {
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        throwWriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    // Renamed over the target only when every byte is on disk.
    moveOver(*writeBeside(path, bytes), path);
}

StagedFiles::StagedFiles() = default;
StagedFiles::~StagedFiles() = default;

void StagedFiles::add(const QString& path, const QByteArray& bytes) {
    staged_.push_back({path, writeBeside(path, bytes)});
}

QStringList StagedFiles::commit() {
    // A name taken by a folder would stop the renames half-way: refused before any.
    for (const Staged& s : staged_)
        if (QFileInfo(s.path).isDir())
            throwWriteError(s.path, QStringLiteral("a folder has that name"));
    QStringList files;
    for (Staged& s : staged_) {
        moveOver(*s.temp, s.path);
        files << s.path;
    }
    staged_.clear();
    return files;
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
