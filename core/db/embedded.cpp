#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/db/database.h"

namespace core::db {

namespace {

// The engine settings every program of ours shares. SuperClassic lets the web
// service and the shell's modules, separate processes, open one database file at
// the same time (they coordinate through the lock folder, which must be the same
// for all of them). Plain paths go to the embedded engine, "host:path" to a server;
// Loopback is left out so that a local server never answers a plain path.
// Every attachment holds a lock per page it keeps (up to DefaultDbCachePages): the lock
// table starts large enough for a few dozen attachments, with hash slots to match, so
// that it neither grows under load nor walks long chains. Two attachments that each
// wait for a page the other holds are found by the deadlock scan after DeadlockTimeout:
// one second rather than ten, so such a wait holds nobody up for long.
const char* const kConfig =
    "# Written by wivsar (core::db::useEmbeddedEngine); see docs/database.md.\n"
    "ServerMode = SuperClassic\n"
    "Providers = Remote, Engine12\n"
    "AuthClient = Srp, Legacy_Auth\n"
    "WireCrypt = Enabled\n"
    "DefaultDbCachePages = 2048\n"
    "TempCacheLimit = 64M\n"
    "LockMemSize = 16M\n"
    "LockHashSlots = 30011\n"
    "DeadlockTimeout = 1\n";

void setDefault(const char* name, const QString& value) {
    if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value.toLocal8Bit());
}

// Where the engine keeps its lock table when FIREBIRD_LOCK names none (Debian's build).
const char* const kDefaultLockFolder = "/run/firebird3.0";

// A plain path goes to the embedded engine; "host:path", "host/port:path" and the
// "inet://" forms to a server.
bool isLocalFile(const QString& name) {
    return name.startsWith('/') || !name.contains(':');
}

QString lockFolder() {
    QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    if (folder.isEmpty()) folder = kDefaultLockFolder;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

// This process's hold on one database file: the guard file beside it, open, with a
// shared lock on its first byte, and the lock folder written in it.
class FileClaim {
  public:
    explicit FileClaim(int fd) : fd_(fd) {}
    ~FileClaim() { ::close(fd_); } // ends the shared lock
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

  private:
    int fd_;
};

std::mutex claimsMutex;
std::map<QString, std::weak_ptr<FileClaim>> claims; // by the guard file's path

QString readAll(int fd) {
    char buffer[4096];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    return n > 0 ? QString::fromLocal8Bit(buffer, int(n)) : QString();
}

} // namespace

std::shared_ptr<void> claimDatabaseFile(const QString& name) {
    if (!isLocalFile(name)) return nullptr;
    const QFileInfo file(name);
    const QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (dir.isEmpty()) return nullptr; // no such folder: the engine says so itself
    const QString guard = dir + "/." + file.fileName() + ".engine";
    std::lock_guard lock(claimsMutex);
    if (auto held = claims[guard].lock()) return held;

    // One lock per process and file (an open file description's own, so that closing
    // an earlier claim never ends a later one): every attachment of this process shares it.
    const int fd = ::open(QFile::encodeName(guard).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0) return nullptr; // a read-only folder: nothing here can write there either
    auto claim = std::make_shared<FileClaim>(fd);
    // The exclusive flock orders the processes that claim the file at the same moment.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_len = 1;
    const bool othersHold = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    const QString mine = lockFolder();
    const QString theirs = readAll(fd);
    if (othersHold && theirs != mine) {
        ::flock(fd, LOCK_UN);
        throw DbError(QString("Database %1 sedang dipakai proses lain dengan folder kunci Firebird "
                              "yang lain: hentikan proses itu, atau jalankan keduanya dengan "
                              "WIVSAR_FIREBIRD_DIR yang sama; beberapa proses pada satu database "
                              "memerlukan server Firebird. (folder kunci proses itu: %2; proses "
                              "ini: %3)")
                          .arg(name, theirs, mine));
    }
    if (!othersHold) {
        const QByteArray bytes = mine.toLocal8Bit();
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) < 0) {
            // unwritten, the next process to claim the file finds no folder to compare
        }
    }
    struct flock share {};
    share.l_type = F_RDLCK;
    share.l_whence = SEEK_SET;
    share.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &share);
    ::flock(fd, LOCK_UN);
    claims[guard] = claim;
    return claim;
}

QString useEmbeddedEngine(const QString& configDir) {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return qEnvironmentVariable("FIREBIRD");
    QString dir = configDir;
    if (dir.isEmpty()) dir = qEnvironmentVariable("WIVSAR_FIREBIRD_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QString("/wivsar-firebird-%1").arg(::getuid());
    QDir().mkpath(dir + "/lock");
    QDir().mkpath(dir + "/tmp");

    const QString confPath = dir + "/firebird.conf";
    QFile existing(confPath);
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != kConfig) {
        QSaveFile file(confPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) < 0 || !file.commit())
            throw DbError(QString("Cannot write the Firebird configuration %1").arg(confPath));
    }
    qputenv("FIREBIRD", dir.toLocal8Bit());
    setDefault("FIREBIRD_LOCK", dir + "/lock");
    setDefault("FIREBIRD_TMP", dir + "/tmp");
    return dir;
}

} // namespace core::db
