#pragma once
// The one paint path of a built page, used by the preview, the printer and the pictures.
#include <QImage>

#include "core/report/model/built_report.h"

class QPainter;
class QPrinter;

namespace report {

// Paints page `page` (0-based) with the painter's logical coordinates in layout units
// (1/96 inch). The caller sets the scale; the page background is not painted.
void paintPage(const BuiltReport& report, int page, QPainter& painter);

// The page as a picture on white at `dpi` dots per inch (96: one dot per layout unit).
QImage pageImage(const BuiltReport& report, int page, double dpi = 96);

// Prints the pages the printer's range asks for (all when none), margins 0, the paper of
// the layout; copies as the printer says. Throws ReportError when the printer fails.
void printReport(const BuiltReport& report, QPrinter& printer);

// Sets the printer's paper, orientation and zero margins for the report.
void preparePrinter(const BuiltReport& report, QPrinter& printer);

} // namespace report
