#pragma once
// The runners that turn the eight arguments of EksekusiModul into one module run, and
// the macro that exports EksekusiModul around a library's showModule.
//
//   std::int32_t showModule(QWidget* owner, const char* databaseName, ..., double systemDate) {
//       return modbase::runDatabaseModule(owner, databaseName, databaseUser, databasePassword,
//                                         userId, officeCode, extra, systemDate,
//                                         modbase::OfficeCode::Kept,
//                                         [] { return new Tfrm_rpt_mutasigl(); });
//   }
//   WIVSAR_MODULE_ENTRY(showModule)
#include <cstdint>
#include <functional>

#include "core/module_api.h"

class QDialog;
class QWidget;

namespace modbase {

// Creates the module's main window, without an owner.
using WindowFactory = std::function<QDialog*()>;

// Whether a database module keeps argument 6 in the module-wide `nokant`.
enum class OfficeCode { Kept, NotKept };

// Database module: prepares `frm_dm` and the module-wide values (an error there is shown in
// a plain message box and the run goes on), shows the window modally, frees the window and
// then `frm_dm` however the window ends, and passes on an error of the window.
std::int32_t runDatabaseModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                               const char* databasePassword, const char* userId,
                               const char* officeCode, const char* extraText, double systemDate,
                               OfficeCode office, const WindowFactory& createWindow);

// Web module: creates the window, lets `keep` store what the module keeps (the user id),
// shows it modally and frees it; an error is passed on.
std::int32_t runWebModule(const WindowFactory& createWindow,
                          const std::function<void(QDialog&)>& keep = {});

// Calls the runner; an error escaping it goes to the shell through the module error
// channel instead of crossing the C entry point. Always returns the runner's result or 0.
std::int32_t callRunner(EksekusiModulFunc runner, QWidget* owner, const char* databaseName,
                        const char* databaseUser, const char* databasePassword, const char* userId,
                        const char* officeCode, const char* extraText, double systemDate) noexcept;

} // namespace modbase

// Defines the library's one export, EksekusiModul, passing its arguments unchanged to
// `runner` (the library's showModule).
#define WIVSAR_MODULE_ENTRY(runner)                                                                \
    WIVSAR_MODULE_EXPORT std::int32_t EksekusiModul(                                               \
        QWidget* owner, const char* databaseName, const char* databaseUser,                        \
        const char* databasePassword, const char* userId, const char* officeCode,                  \
        const char* extra, double systemDate) {                                                    \
        return modbase::callRunner(runner, owner, databaseName, databaseUser, databasePassword,    \
                                   userId, officeCode, extra, systemDate);                         \
    }
