#include "ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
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

// The file's lines and how it was written, so that a write keeps its form: a file
// written on Windows may carry a byte-order mark, CR LF line ends or a one-byte code page.
struct IniText {
    QStringList lines;
    bool bom = false;
    bool crlf = false;
    bool latin1 = false;
    bool finalBreak = true; // a last line without a line break stays so
};

IniText readText(const QString& path) {
    IniText ini;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return ini;
    QByteArray bytes = file.readAll();
    ini.bom = bytes.startsWith("\xEF\xBB\xBF");
    if (ini.bom) bytes.remove(0, 3);
    ini.crlf = bytes.contains("\r\n");
    ini.finalBreak = bytes.isEmpty() || bytes.endsWith('\n');
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    ini.latin1 = utf8.hasError();
    if (ini.latin1) text = QString::fromLatin1(bytes);
    text.replace("\r\n", "\n");
    ini.lines = text.split('\n');
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) ini.lines.removeLast();
    return ini;
}

QByteArray bytesOf(const IniText& ini) {
    const QString lineBreak = ini.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString text = ini.lines.join(lineBreak) + (ini.finalBreak ? lineBreak : QString());
    QByteArray bytes = ini.latin1 ? text.toLatin1() : text.toUtf8();
    if (ini.bom) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// "[name]" -> name, whatever follows the bracket (a comment); otherwise a null string.
QString sectionName(const QString& line) {
    QString trimmed = line.trimmed();
    const int close = trimmed.indexOf(']');
    if (trimmed.startsWith('[') && close > 0) return trimmed.mid(1, close - 1).trimmed();
    return {};
}

// A value in matching single or double quotes reads without them, as the platform's
// key files have it (a way to keep leading or trailing blanks).
QString unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// "key=value" -> key; comments and lines without "=" give a null string.
QString keyName(const QString& line) {
    QString trimmed = line.trimmed();
    if (trimmed.startsWith(';') || trimmed.startsWith('#')) return {};
    int eq = trimmed.indexOf('=');
    if (eq <= 0) return {};
    return trimmed.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString programFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    if (QCoreApplication::instance()) return withSlash(QCoreApplication::applicationDirPath());
    // Before (or without) an application object: the running program's file all the same,
    // never the current folder, which a program started from elsewhere does not share.
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    if (!program.filePath().isEmpty()) return withSlash(program.absolutePath());
    return withSlash(QDir::currentPath());
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString iniPath() {
    return programFolder() + QStringLiteral("wivsar.ini");
}

QString programPath(const QString& relative) {
    QString path = relative;
    path.replace('\\', '/');
    while (path.startsWith('/'))
        path.remove(0, 1);
    return programFolder() + path;
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : readText(path_).lines) {
        QString name = sectionName(line);
        if (!name.isNull()) {
            inSection = same(name, section);
            continue;
        }
        if (inSection && same(keyName(line), key)) {
            QString trimmed = line.trimmed();
            return unquoted(trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed());
        }
    }
    return {};
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break would end the entry early and turn the rest of the value into
    // lines of their own (even a section header of its own).
    if (value.contains('\n') || value.contains('\r'))
        throw ConfigError(
            QStringLiteral("Cannot write key %1 of section %2 to the configuration file %3: "
                           "the value holds a line break")
                .arg(key, section, path_));
    IniText ini = readText(path_);
    QStringList& lines = ini.lines;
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
    file.setDirectWriteFallback(true); // a folder the user may not create files in
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytesOf(ini));
        if (file.commit()) return;
    }
    throw ConfigError(QStringLiteral("Cannot write the configuration file %1: %2")
                          .arg(path_, file.errorString()));
}

} // namespace core
