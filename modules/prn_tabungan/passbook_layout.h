#pragma once
// The preview's page: the movements of cds_htrn with their row numbers and the two
// running balances, seven framed columns on A4.
#include "core/report/report.h"

namespace tabungan {

report::Layout passbookLayout();

} // namespace tabungan
