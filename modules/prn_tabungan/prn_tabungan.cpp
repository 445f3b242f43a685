// The passbook module's export: a database module that keeps the office code.
#include "module_runner.h"
#include "u_prn_tabungan.h"

namespace {

std::int32_t showModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* userId, const char* officeCode,
                        const char* extra, double systemDate) {
    return modbase::runDatabaseModule(owner, databaseName, databaseUser, databasePassword, userId,
                                      officeCode, extra, systemDate, modbase::OfficeCode::Kept,
                                      [] { return new Tfrm_prn_tabungan(); });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
