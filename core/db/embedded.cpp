#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <unistd.h>

#include "core/db/database.h"

namespace core::db {

namespace {

// The engine settings every program of ours shares. SuperClassic lets the web
// service and the shell's modules, separate processes, open one database file at
// the same time (they coordinate through the lock folder, which must be the same
// for all of them). Plain paths go to the embedded engine, "host:path" to a server;
// Loopback is left out so that a local server never answers a plain path.
const char* const kConfig =
    "# Written by wivsar (core::db::useEmbeddedEngine); see docs/database.md.\n"
    "ServerMode = SuperClassic\n"
    "Providers = Remote, Engine12\n"
    "AuthClient = Srp, Legacy_Auth\n"
    "WireCrypt = Enabled\n"
    "DefaultDbCachePages = 2048\n"
    "TempCacheLimit = 64M\n";

void setDefault(const char* name, const QString& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value.toLocal8Bit());
}

} // namespace

QString useEmbeddedEngine(const QString& configDir)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return qEnvironmentVariable("FIREBIRD");
    QString dir = configDir;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("WIVSAR_FIREBIRD_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QString("/wivsar-firebird-%1").arg(::getuid());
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
