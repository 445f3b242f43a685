// The module library's one export: the ledger account history report.
#include "module_runner.h"
#include "u_rpt_mutasigl.h"

namespace {

// Passes its arguments on to runDatabaseModule, with OfficeCode::Kept and a factory that makes a
// new ledger window, and returns that call's result.
std::int32_t showModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* userId, const char* officeCode,
                        const char* extra, double systemDate) {
    return modbase::runDatabaseModule(owner, databaseName, databaseUser, databasePassword, userId,
                                      officeCode, extra, systemDate, modbase::OfficeCode::Kept,
                                      [] { return new Tfrm_rpt_mutasigl(); });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
