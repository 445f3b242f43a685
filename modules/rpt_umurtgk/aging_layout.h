#pragma once
#include "core/report/report.h"

namespace rpt_umurtgk {

// A4 landscape: title lines from the answer, one group per run of adjacent rows of a class
// with the class and the column headings, one line per account, totals per class and in
// all, print time, user and page.
report::Layout agingLayout();

} // namespace rpt_umurtgk
