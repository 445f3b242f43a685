/*
 * Draws a built page in layout units of 1/96 inch. pageImage and printReport set a scale of dpi /
 * 96 and then call paintPage, so the screen, pictures and paper all share one drawing path. Two
 * small helpers turn a text item's alignment into Qt flags and draw its frame, one side at a time.
 */
#include "core/report/render/render.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "core/report/layout/fonts.h"
#include "core/report/model/error.h"

namespace report {

namespace {

constexpr double kPadding = 2; // gap between a cell's frame and its text

int alignmentFlags(const TextItem& t) {
    int f = 0;
    // hAlign and vAlign are stored as numbers and cast to the enums; each matching case adds one
    // Qt flag.
    switch (HAlign(t.hAlign)) {
    case HAlign::Left:
        f |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        f |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        f |= Qt::AlignRight;
        break;
    }
    switch (VAlign(t.vAlign)) {
    case VAlign::Top:
        f |= Qt::AlignTop;
        break;
    case VAlign::Center:
        f |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        f |= Qt::AlignBottom;
        break;
    }
    if (t.wordWrap) f |= Qt::TextWordWrap;
    return f;
}

void drawFrame(QPainter& p, const TextItem& t) {
    // frame is a bit mask; each side that is set is drawn as its own line.
    if (!t.frame) return;
    QPen pen(Qt::black);
    pen.setWidthF(t.frameWidth);
    // Square caps reach half the pen width past each end, so two sides meet at a corner without a
    // notch.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r(t.x, t.y, t.width, t.height);
    if (t.frame & Frame::Top) p.drawLine(r.topLeft(), r.topRight());
    if (t.frame & Frame::Bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (t.frame & Frame::Left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (t.frame & Frame::Right) p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

void paintPage(const BuiltReport& report, int page, QPainter& painter) {
    // A page outside the report draws nothing.
    if (page < 0 || page >= report.pageCount()) return;
    const BuiltPage& pg = report.pages[size_t(page)];
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Fonts are made for this painter's device on each call, so text metrics match the screen,
    // image or printer being painted.
    std::vector<QFont> fonts;
    fonts.reserve(report.fonts.size());
    for (const Font& f : report.fonts)
        fonts.push_back(qtFont(f, painter.device()));
    int current = -1;
    const QPen textPen(Qt::black);
    for (const TextItem& t : pg.texts) {
        // The frame is drawn even when the text is empty.
        drawFrame(painter, t);
        if (t.text.isEmpty()) continue;
        // setFont is called only when the index changes; an index past the font list keeps the
        // font already set.
        if (t.font != current && t.font < fonts.size()) {
            painter.setFont(fonts[t.font]);
            current = t.font;
        }
        // Set for every item because drawFrame leaves its own pen on the painter.
        painter.setPen(textPen);
        // Padding applies only left and right; the width is kept at 0 or more, so a 3-unit cell
        // gives 3 − 4 → 0.
        const QRectF inner(t.x + kPadding, t.y, std::max(0.0f, t.width - 2 * float(kPadding)),
                           t.height);
        painter.drawText(inner, alignmentFlags(t), t.text);
    }
    // Lines are drawn after all texts, so they lie over them.
    for (const LineItem& l : pg.lines) {
        QPen pen(Qt::black);
        pen.setWidthF(l.width);
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    painter.restore();
}

QImage pageImage(const BuiltReport& report, int page, double dpi) {
    const double scale = dpi / 96.0;
    // Example: at 300 dpi the scale is 3.125, so an A4 portrait page becomes about 2480 × 3508
    // pixels.
    QImage image(QSize(qRound(report.pageWidth() * scale), qRound(report.pageHeight() * scale)),
                 QImage::Format_RGB32);
    // 300 dpi is about 11811 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paintPage(report, page, p);
    return image;
}

void preparePrinter(const BuiltReport& report, QPrinter& printer) {
    const QPageSize size(report.page.paper == PaperSize::Legal ? QPageSize::Legal : QPageSize::A4);
    const auto orientation = report.page.orientation == Orientation::Landscape
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait;
    // Full page and zero margins put the painter's origin at the paper's corner, where the
    // layout's origin is.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
}

void printReport(const BuiltReport& report, QPrinter& printer) {
    preparePrinter(report, printer);
    // Pages are numbered from 1 here. Example: a range from 2 with no end on a 5-page report
    // prints 2 to 5; a range of 4 to 9 prints 4 to 5.
    int from = 1, to = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(report.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    // A range that starts past the last page prints nothing and raises no error.
    if (from > to) return;
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(
            QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    // Printer dots per layout unit; the scale is set inside save and restore for each page.
    const double scale = printer.resolution() / 96.0;
    for (int i = from; i <= to; ++i) {
        // Every page but the first starts with newPage.
        if (i > from && !printer.newPage())
            throw ReportError(QStringLiteral("The printer \"%1\" stopped at page %2")
                                  .arg(printer.printerName())
                                  .arg(i));
        p.save();
        p.scale(scale, scale);
        paintPage(report, i - 1, p);
        p.restore();
    }
    // end() can still report a failure after all pages were painted.
    if (!p.end())
        throw ReportError(QStringLiteral("The printer \"%1\" failed").arg(printer.printerName()));
}

} // namespace report
