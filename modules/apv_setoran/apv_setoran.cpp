// The authorisation module: a database module whose window is Tfrm_otr_angs.
#include "module_runner.h"
#include "u_apv_setoran.h"

namespace {

// This is the entry point, with the arguments the shell passes. It hands them on to
// modbase::runDatabaseModule.
std::int32_t showModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* userId, const char* officeCode,
                        const char* extra, double systemDate) {
    // The lambda is the factory; it builds a Tfrm_otr_angs only when runDatabaseModule calls it.
    return modbase::runDatabaseModule(owner, databaseName, databaseUser, databasePassword, userId,
                                      officeCode, extra, systemDate, modbase::OfficeCode::NotKept,
                                      [] { return new Tfrm_otr_angs(); });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
