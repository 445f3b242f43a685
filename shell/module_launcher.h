#pragma once
// Running a menu entry: find its program code, load the module library of that code from
// the "dll" folder under the program's folder, call its EksekusiModul once and unload it.
#include <QString>

#include "core/formats.h"

class QWidget;
class Tfrm_latar;

namespace shell {

// The session values a run hands to the module.
struct ModuleSession {
    QString userId;                     // userid
    QString officeCode;                 // nokant
    QString databasePath;               // namadb
    core::DateTimeValue systemDate = 0; // tglsek
};

// The main window as a module run sees it.
class ModuleHost {
  public:
    virtual ~ModuleHost() = default;
    // Argument 1 of the call; the focus comes back here after the run.
    virtual QWidget* hostWindow() = 0;
    virtual ModuleSession moduleSession() const = 0;
    // Status bar panel 3.
    virtual void showRunningModule(const QString& text) = 0;
    // dbname, dbuser, dbpass: read from wivsar.ini at every run, kept until the next.
    virtual void setDatabaseValues(const QString& name, const QString& user,
                                   const QString& password) = 0;
    // Reads the branch's system date again; reports its own failure.
    virtual void refreshSystemDate() = 0;
};

// Program code of the menu entry with this caption: the trimmed NMPROG of the last entry
// of the menu answer whose NMFUNG equals the caption exactly; empty without a match.
// Throws core::AnswerError when the menu text is not a JSON array.
QString findProgram(const QString& menuText, const QString& caption);

// programFolder() + "dll/" + trimmed code + ".so" when that file exists; otherwise the
// file of dll/ whose name matches it without regard to case (the first in name order),
// and the exact name again when none does.
QString modulePath(const QString& programCode);

// Loads, calls and unloads the module of `programCode`. Every failure of the run is
// reported here (missing library, error escaping the module); nothing is thrown.
void runModule(ModuleHost& host, const QString& programCode, const QString& caption);

// The two program codes after which the branch's system date is read again, whatever
// the outcome of the run (exact, case-sensitive).
bool changesSystemDate(const QString& programCode);

// A double-click on the menu entry `caption`: findProgram, runModule, then the date
// reload for the two codes that change it.
void openMenuEntry(ModuleHost& host, const QString& menuText, const QString& caption);

// The same on the main window: its menu text, session values, status bar and fields.
void openMenuEntry(Tfrm_latar& window, const QString& caption);

} // namespace shell
