#pragma once
#include "core/report/report.h"

namespace rpt_mutasigl {

// A4 portrait: title lines with the account and period, the column headings on every
// page, one line per MemData row, the debit and credit totals, user id and print time.
report::Layout ledgerLayout();

} // namespace rpt_mutasigl
