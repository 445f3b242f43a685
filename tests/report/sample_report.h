#pragma once
// A small built report for the store and export tests: a title, a framed list of
// numbers, dates and texts over several pages, and a rule.
#include "core/report/report.h"

report::BuiltReportPtr sampleReport(int rows = 3);
