// The card module's export: a web module that keeps nothing of the eight arguments.
#include "module_runner.h"
#include "u_prn_kartupby.h"

namespace {

std::int32_t showModule(QWidget*, const char*, const char*, const char*, const char*, const char*,
                        const char*, double) {
    return modbase::runWebModule([] { return new Tfrm_prn_kartupby(); });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
