#pragma once
#include "core/report/report.h"

namespace rpt_sisapby {

// Legal landscape: title lines, the two-row column headings once, one line per account
// with its balances, arrears and class, the column totals, print time, user and page.
report::Layout outstandingLayout();

} // namespace rpt_sisapby
