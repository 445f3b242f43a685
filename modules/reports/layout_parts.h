#pragma once
// Pieces the report layouts share.
#include <vector>

#include <QString>

#include "core/report/report.h"

namespace layoutparts {

// A title line: bold "Bookman Old Style", centred, 433 wide and 20 high at (x, y).
report::Cell titleLine(double x, double y, double points, std::vector<report::Part> content,
                       const QString& format = {});

// The page footer of the list reports ("Arial" 6 point): print date and time over the user
// id at the left, "- n -" with the page number centred at `pageNumberX`.
void addPrintFooter(report::Band& pageFooter, double pageNumberX);

} // namespace layoutparts
