#include "module_runner.h"

#include <exception>
#include <memory>

#include <QDialog>

#include "core/ui/dialogs.h"
#include "u_dm.h"

namespace modbase {
namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8 ? utf8 : "");
}

// Creates, shows modally and frees the window; an error is returned, not thrown, so
// that the caller can free what it owns first.
std::exception_ptr showWindow(const WindowFactory& createWindow,
                              const std::function<void(QDialog&)>& keep) {
    try {
        std::unique_ptr<QDialog> window(createWindow());
        if (keep) keep(*window);
        window->exec();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

std::int32_t runDatabaseModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                               const char* databasePassword, const char* userId,
                               const char* officeCode, const char* extraText, double systemDate,
                               OfficeCode office, const WindowFactory& createWindow) {
    try {
        // Created first and never failing, so that the window's queries always find it.
        frm_dm = new Tfrm_dm(owner);
        userid = text(userId);
        if (office == OfficeCode::Kept) nokant = text(officeCode);
        extra = text(extraText);
        tglsek = systemDate;
        frm_dm->masterdb.clearParams();
        frm_dm->masterdb.setDatabaseName(text(databaseName));
        frm_dm->masterdb.addParam("user_name=" + text(databaseUser));
        frm_dm->masterdb.addParam("password=" + text(databasePassword));
        // The shell itself never opens a database: set the client up before the first
        // attach. Last, so that a failure here leaves the values above in place.
        core::db::useEmbeddedEngine();
    } catch (const std::exception& e) {
        ui::showPlain(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ui::showPlain(nullptr, QStringLiteral("Unknown error"));
    }

    std::exception_ptr error = showWindow(createWindow, {});
    delete frm_dm;
    frm_dm = nullptr;
    if (error) std::rethrow_exception(error);
    return 0;
}

std::int32_t runWebModule(const WindowFactory& createWindow,
                          const std::function<void(QDialog&)>& keep) {
    if (std::exception_ptr error = showWindow(createWindow, keep)) std::rethrow_exception(error);
    return 0;
}

std::int32_t callRunner(EksekusiModulFunc runner, QWidget* owner, const char* databaseName,
                        const char* databaseUser, const char* databasePassword, const char* userId,
                        const char* officeCode, const char* extraText, double systemDate) noexcept {
    try {
        return runner(owner, databaseName, databaseUser, databasePassword, userId, officeCode,
                      extraText, systemDate);
    } catch (const std::exception& e) {
        core::reportModuleError(QString::fromUtf8(e.what()));
    } catch (...) {
        core::reportModuleError(QStringLiteral("Unknown error"));
    }
    return 0;
}

} // namespace modbase
