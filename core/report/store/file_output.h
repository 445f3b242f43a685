#pragma once
// Writing export files whole or not at all.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

// Writes `bytes` to `path` through a temporary file beside it that replaces it only when
// complete, so a failed write keeps an earlier file whole. Throws ReportError naming the
// file.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// The error for a file that could not be written: "Cannot write <path>: <reason>".
[[noreturn]] void throwWriteError(const QString& path, const QString& reason);

// Files of a multi-file export: removed again unless commit() was called.
class FileSet {
  public:
    ~FileSet();
    void add(const QString& path) { files_ << path; }
    QStringList commit() {
        committed_ = true;
        return files_;
    }

  private:
    QStringList files_;
    bool committed_ = false;
};

// The name of page `page` (0-based) of a picture export: the path itself for the first
// page, "<name>_<n>.<ext>" for the others.
QString pageFileName(const QString& path, int page);

} // namespace report
