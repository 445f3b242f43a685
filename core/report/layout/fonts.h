#pragma once
// The layout's fonts on this system: "Arial" and "Bookman Old Style" are drawn with their
// metric-compatible free look-alikes (Liberation Sans, URW Bookman).
#include <QFont>

#include "core/report/model/layout.h"

class QPaintDevice;

namespace report {

// Registers the look-alikes once per process (needs a QGuiApplication).
void installFontSubstitutes();

// The font for `device`: sized so that `font.pointSize` points come out at the layout's
// 96 units per inch in the painter's logical coordinates. No device: 96 dpi.
QFont qtFont(const Font& font, const QPaintDevice* device = nullptr);

// The height needed by `text` wrapped into `width` units (96 dpi).
double wrappedTextHeight(const Font& font, const QString& text, double width);

} // namespace report
