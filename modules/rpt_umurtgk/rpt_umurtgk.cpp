// The module library's one export: the arrears aging report.
#include "module_runner.h"
#include "u_rpt_umurtgk.h"

namespace {

std::int32_t showModule(QWidget*, const char*, const char*, const char*, const char* userId,
                        const char*, const char*, double) {
    const QString user = QString::fromUtf8(userId);
    return modbase::runWebModule(
        [] { return new Tfrm_rpt_umurtgk(); },
        [user](QDialog& window) { static_cast<Tfrm_rpt_umurtgk&>(window).userid = user; });
}

} // namespace

WIVSAR_MODULE_ENTRY(showModule)
