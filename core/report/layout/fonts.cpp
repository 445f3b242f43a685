/*
 * Maps report fonts onto Qt fonts and measures wrapped text. Substitutes for the report's font
 * families are registered once, before any font is built. qtFont scales the point size so text
 * measured on any device keeps its 96-dpi layout size. wrappedTextHeight measures on a fixed
 * 96-dpi one-pixel image, so the height does not depend on the screen.
 */
#include "core/report/layout/fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>

namespace report {

void installFontSubstitutes() {
    // A function-local static runs the registration exactly once, even when called from several
    // threads.
    static const bool done = [] {
        QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"});
        QFont::insertSubstitutions("Bookman Old Style",
                                   {"URW Bookman", "URW Bookman L", "DejaVu Serif"});
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
        return true;
    }();
    (void)done;
}

QFont qtFont(const Font& font, const QPaintDevice* device) {
    installFontSubstitutes();
    QFont f(font.family);
    const double dpi = device ? device->logicalDpiY() : 96.0;
    // The size is scaled by 96 / dpi, so at 120 dpi a 10 pt font becomes 8 pt. With no device, or
    // a dpi of zero or less, 96 is used and the size is unchanged.
    f.setPointSizeF(font.pointSize * 96.0 / (dpi > 0 ? dpi : 96.0));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Positions are fixed by the layout; hinting would shift glyphs at every zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {
const QImage& device96() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return image;
}
} // namespace

double wrappedTextHeight(const Font& font, const QString& text, double width) {
    const QPaintDevice& dev = device96();
    QFontMetricsF fm(qtFont(font, &dev), &dev);
    // The 1e6 height bound leaves the height free, so only the width limits wrapping.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
    return r.height();
}

} // namespace report
