#include "module_launcher.h"
#include "quit_signals.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "core/answer.h"
#include "core/error.h"
#include "core/ini_file.h"
#include "core/module_api.h"
#include "core/ui/dialogs.h"
#include "u_latar.h"

namespace shell {
namespace {

// A member as text; a missing member or null reads as empty.
QString memberText(const core::Answer& entry, const QString& key) {
    return entry.has(key) ? entry.field(key).text() : QString();
}

// The hour-glass over the shell's own window only: the module's window shares this
// application and keeps its normal cursor.
class HostBusyCursor {
  public:
    explicit HostBusyCursor(QWidget* window) : window_(window) {
        if (!window_) return;
        hadCursor_ = window_->testAttribute(Qt::WA_SetCursor);
        previous_ = window_->cursor();
        window_->setCursor(Qt::WaitCursor);
    }
    ~HostBusyCursor() {
        if (!window_) return;
        if (hadCursor_)
            window_->setCursor(previous_);
        else
            window_->unsetCursor();
    }
    HostBusyCursor(const HostBusyCursor&) = delete;
    HostBusyCursor& operator=(const HostBusyCursor&) = delete;

  private:
    QPointer<QWidget> window_;
    bool hadCursor_ = false;
    QCursor previous_;
};

// Steps between loading and unloading; an error escaping the module is thrown.
void callModule(ModuleHost& host, QLibrary& library) {
    HostBusyCursor busy(host.hostWindow());
    auto entry = reinterpret_cast<EksekusiModulFunc>(library.resolve(core::kModuleEntryName));

    // Read afresh at every run, also when the export is missing.
    core::IniFile ini;
    const ModuleSession session = host.moduleSession();
    const QString name = ini.readString("wivsar", "hosts") + session.databasePath;
    const QString user = ini.readString("wivsar", "username");
    const QString password = ini.readString("wivsar", "passwrd");
    host.setDatabaseValues(name, user, password);
    if (!entry) return;

    // The texts stay alive and unchanged for the whole call.
    const QByteArray nameText = name.toUtf8(), userText = user.toUtf8(),
                     passwordText = password.toUtf8(), userIdText = session.userId.toUtf8(),
                     officeText = session.officeCode.toUtf8();
    core::clearModuleError();
    entry(host.hostWindow(), nameText.constData(), userText.constData(), passwordText.constData(),
          userIdText.constData(), officeText.constData(), "", session.systemDate);
    if (auto message = core::takeModuleError()) throw core::Error(*message);
}

class MainWindowHost : public ModuleHost {
  public:
    explicit MainWindowHost(Tfrm_latar& window) : window_(window) {}
    QWidget* hostWindow() override { return &window_; }
    ModuleSession moduleSession() const override {
        return {u_latar::userid, u_latar::nokant, u_latar::namadb, u_latar::tglsek};
    }
    void showRunningModule(const QString& text) override { window_.setStatusText(3, text); }
    void setDatabaseValues(const QString& name, const QString& user,
                           const QString& password) override {
        window_.dbname = name;
        window_.dbuser = user;
        window_.dbpass = password;
    }
    void refreshSystemDate() override { window_.refreshSystemDate(); }

  private:
    Tfrm_latar& window_;
};

} // namespace

QString findProgram(const QString& menuText, const QString& caption) {
    const core::Answer menu =
        core::Answer::parse(menuText.toStdString(), QStringLiteral("/login/lis_menu.php"));
    if (!menu.isArray())
        throw core::AnswerError(QStringLiteral("The menu is not a list of entries"));
    QString code;
    // No early exit: the last entry with this caption decides.
    for (int i = 0; i < menu.count(); ++i) {
        const core::Answer entry = menu.child(i);
        if (entry.isObject() && memberText(entry, QStringLiteral("NMFUNG")) == caption)
            code = memberText(entry, QStringLiteral("NMPROG")).trimmed();
    }
    return code;
}

QString modulePath(const QString& programCode) {
    const QString folder = core::programFolder() + QStringLiteral("dll/");
    const QString file = programCode.trimmed() + QStringLiteral(".so");
    if (QFileInfo::exists(folder + file)) return folder + file;
    // Menus were written where file names are found regardless of case: "ENT_SETORAN"
    // names ent_setoran.so. The first match in name order keeps the choice stable.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (name.compare(file, Qt::CaseInsensitive) == 0) return folder + name;
    return folder + file;
}

void runModule(ModuleHost& host, const QString& programCode, const QString& caption) {
    QWidget* window = host.hostWindow();
    host.showRunningModule(caption + QStringLiteral(" sedang jalan ........"));

    QLibrary library(modulePath(programCode));
    // Resolve every symbol now: a library that needs something missing fails to load here
    // instead of ending the whole program at its first call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        ui::messageBox(window,
                       QStringLiteral("File  ") + programCode + QStringLiteral("  Tidak Ditemukan"),
                       QStringLiteral("Error Execute"), ui::Icon::Error, ui::Ok);
    } else {
        std::optional<QString> failure;
        try {
            callModule(host, library);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        if (failure) ui::showPlain(window, *failure);
        // Objects the module left for deferred deletion go while their code is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (library.unload() && window) window->activateWindow();
    }
    host.showRunningModule(QString());
}

bool changesSystemDate(const QString& programCode) {
    return programCode == QLatin1String("prosesmajuhari") ||
           programCode == QLatin1String("restore");
}

void openMenuEntry(ModuleHost& host, const QString& menuText, const QString& caption) {
    const QString code = findProgram(menuText, caption);
    runModule(host, code, caption);
    if (changesSystemDate(code)) host.refreshSystemDate();
}

void openMenuEntry(Tfrm_latar& window, const QString& caption) {
    MainWindowHost host(window);
    // A database module's engine takes the quit signals over; claim them back after the run.
    struct ReclaimQuitSignals {
        ~ReclaimQuitSignals() { installQuitSignals(); }
    } reclaim;
    openMenuEntry(host, window.MemMenu->toPlainText(), caption);
}

} // namespace shell
