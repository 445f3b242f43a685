// The module library's one export: the financing purpose recap.
#include "module_runner.h"
#include "u_rpt_pbyguna.h"

namespace {

std::int32_t showModule(QWidget* owner, const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* userId, const char* officeCode,
                        const char* extra, double systemDate) {
    // Forwards every argument from the host unchanged to the shared database runner; the lambda
    // constructs a fresh recap window each time it is invoked.
    return modbase::runDatabaseModule(owner, databaseName, databaseUser, databasePassword, userId,
                                      officeCode, extra, systemDate, modbase::OfficeCode::NotKept,
                                      [] { return new Tfrm_rpt_pbyguna(); });
}

} // namespace

// Registers showModule as the library's exported entry point.
WIVSAR_MODULE_ENTRY(showModule)
