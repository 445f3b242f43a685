#pragma once
#include "core/report/report.h"

namespace rpt_pbyguna {

// A4 portrait: title lines, the column headings on every page, one group per kind of
// purpose with its rows and sub-totals, the grand total.
report::Layout recapLayout();

} // namespace rpt_pbyguna
