#include "ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include "error.h"

namespace core {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

QString withSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace("\r\n", "\n");
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "[name]" -> name; otherwise a null string.
QString sectionName(const QString& line) {
    QString trimmed = line.trimmed();
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

// "key=value" -> key; comments and lines without "=" give a null string.
QString keyName(const QString& line) {
    QString trimmed = line.trimmed();
    if (trimmed.startsWith(';') || trimmed.startsWith('#')) return {};
    int eq = trimmed.indexOf('=');
    if (eq <= 0) return {};
    return trimmed.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString programFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    if (QCoreApplication::instance()) return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString iniPath() { return programFolder() + QStringLiteral("wivsar.ini"); }

QString programPath(const QString& relative) {
    QString path = relative;
    path.replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    return programFolder() + path;
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : readLines(path_)) {
        QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = same(name, section);
            continue;
        }
        if (inSection && same(keyName(line), key)) {
            QString trimmed = line.trimmed();
            return trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
        }
    }
    return {};
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines(path_);
    const QString entry = key + '=' + value;
    int sectionAt = -1, lastInSection = -1;
    bool inSection = false, done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            if (inSection) break; // the section ended without the key
            inSection = same(name, section);
            if (inSection) sectionAt = lastInSection = i;
            continue;
        }
        if (!inSection) continue;
        if (!lines[i].trimmed().isEmpty()) lastInSection = i;
        if (same(keyName(lines[i]), key)) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
            lines << '[' + section + ']' << entry;
        } else {
            lines.insert(lastInSection + 1, entry);
        }
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw ConfigError(QStringLiteral("Cannot write the configuration file %1: %2").arg(path_, file.errorString()));
    file.write(lines.join('\n').toUtf8() + '\n');
    if (!file.commit())
        throw ConfigError(QStringLiteral("Cannot write the configuration file %1: %2").arg(path_, file.errorString()));
}

} // namespace core
