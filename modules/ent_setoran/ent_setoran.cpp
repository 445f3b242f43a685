// The entry module's export: a web module whose window is the transaction list.
#include "module_runner.h"
#include "u_daftar_set_mast.h"

namespace {

std::int32_t showModule(QWidget*, const char*, const char*, const char*, const char* userId,
                        const char*, const char*, double) {
    return modbase::runWebModule([] { return new Tfrm_daftar_set_mast(); },
                                 [userId](QDialog&) { inputUser = QString::fromUtf8(userId); });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
