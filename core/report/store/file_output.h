#pragma once
// Writing export files whole or not at all.
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryFile;

namespace report {

// Writes `bytes` to `path` through a temporary file beside it that replaces it only when
// complete, so a failed write keeps an earlier file whole. Throws ReportError naming the
// file.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// The error for a file that could not be written: "Cannot write <path>: <reason>".
[[noreturn]] void throwWriteError(const QString& path, const QString& reason);

// The files of a multi-file export, each written whole beside its target; commit()
// puts them all in place. Until then no target is touched, so a failure on a later
// file keeps the earlier files under those names whole; uncommitted files are removed.
class StagedFiles {
  public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    void add(const QString& path, const QByteArray& bytes); // throws like writeWholeFile
    QStringList commit();

  private:
    struct Staged {
        QString path;
        std::unique_ptr<QTemporaryFile> temp;
    };
    std::vector<Staged> staged_;
};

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
