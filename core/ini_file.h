#pragma once
// The configuration file wivsar.ini in the running program's folder.
// Nothing is cached: every read opens the file again, every write goes to disk at once
// and keeps every other section, key and line as it was.
#include <QString>

namespace core {

// Folder of the running program, ending in '/'. The module libraries run inside the
// shell's process, so they get the shell's folder too. Tests may point it elsewhere;
// an empty folder restores the default.
QString programFolder();
void setProgramFolder(const QString& folder);

// programFolder() + "wivsar.ini"
QString iniPath();

// Windows-style relative paths ("\Image\latar.bmp") under the program's folder.
QString programPath(const QString& relative);

class IniFile {
  public:
    explicit IniFile(QString path = iniPath());

    // A missing file, section or key reads as empty text. Section and key names
    // match without regard to letter case, as the platform's key files do; a value in
    // matching quotes reads without them.
    QString readString(const QString& section, const QString& key) const;

    // Writes at once; throws ConfigError when the file cannot be written or the value
    // holds a line break.
    void writeString(const QString& section, const QString& key, const QString& value);

    const QString& path() const { return path_; }

  private:
    QString path_;
};

} // namespace core
