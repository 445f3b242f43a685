/*
 * Writes export files all at once, turns write failures into ReportError with the absolute native
 * path, and names the extra files of multi-page exports.
 */
#include "core/report/export/file_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/report/model/error.h"

namespace report {

void throwWriteError(const QString& path, const QString& reason) {
    throw ReportError(
        QStringLiteral("Cannot write %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier file as it was.
void writeWholeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throwWriteError(path, QStringLiteral("the folder does not exist"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throwWriteError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throwWriteError(path, why);
    }
    if (!file.commit()) throwWriteError(path, file.errorString());
}

// Unless committed, removes every file listed in the set.
FileSet::~FileSet() {
    if (committed_) return;
    for (const QString& f : files_)
        QFile::remove(f);
}

// Page index 0 keeps the given name; page index 2 of "out/r.bmp" becomes "out/r_3.bmp", the number
// being page + 1.
QString pageFileName(const QString& path, int page) {
    if (page == 0) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString base = info.path() + "/" + info.completeBaseName();
    return base + "_" + QString::number(page + 1) + (suffix.isEmpty() ? QString() : "." + suffix);
}

} // namespace report
