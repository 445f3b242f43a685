/*
 * Shows a built report's pages stacked vertically in a scroll area. The scroll ranges come from
 * the page size times scale(), and scale() itself depends on the zoom mode and the viewport size.
 * Scrolling calls updateCurrent, which works out the current page from the scroll position and
 * emits pageChanged. Painting draws only the pages that meet the exposed rectangle, through
 * paintPage. updateScrollBars must run before showPage, because setValue is clamped to the range
 * that is set at that moment.
 */
#include "core/report/preview/preview_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/report/render/render.h"

namespace report {

namespace {
// Also the distance between one page and the next, and it is part of pageStride.
constexpr int kGap = 10; // grey between and around the pages, in pixels
}

PreviewWidget::PreviewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    // Bars that are always on keep the viewport size fixed, and the fit-to-page zooms are computed
    // from that size.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The grey background is filled by the viewport itself, so paintEvent draws only the pages and
    // their shadows.
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
}

void PreviewWidget::setReport(BuiltReportPtr report) {
    report_ = std::move(report);
    // Every new report starts at its first page and emits pageChanged, even when the page number
    // stays the same.
    current_ = 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(current_);
}

void PreviewWidget::setZoomMode(ZoomMode mode) {
    // The page is remembered before the zoom changes, because the new stride moves every page's
    // scroll offset.
    const int page = current_;
    mode_ = mode;
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

double PreviewWidget::zoom() const {
    if (!report_) return 1.0;
    const double w = report_->pageWidth(), h = report_->pageHeight();
    // The screen's logical DPI relative to the 96 units per inch of the layout.
    const double dpi = logicalDpiX() / 96.0;
    const QSize vp = viewport()->size();
    switch (mode_) {
    case ZoomMode::Percent100:
        return 1.0;
    case ZoomMode::WholePage:
        // Example: a 820 × 620 viewport and A4 portrait at 96 dpi give min(800 / 793.7, 600 /
        // 1122.5) ≈ 0.534; 0.05 is the smallest zoom.
        return std::max(0.05, std::min((vp.width() - 2 * kGap) / (w * dpi),
                                       (vp.height() - 2 * kGap) / (h * dpi)));
    case ZoomMode::PageWidth:
        return std::max(0.05, (vp.width() - 2 * kGap) / (w * dpi));
    }
    return 1.0;
}

double PreviewWidget::scale() const {
    // At 100 % on a 144 dpi screen, each layout unit is 1.5 pixels.
    return zoom() * logicalDpiX() / 96.0;
}

double PreviewWidget::pageStride() const {
    // One page plus one gap, so page i starts at kGap + i × stride.
    return report_ ? report_->pageHeight() * scale() + kGap : 0;
}

void PreviewWidget::updateScrollBars() {
    if (!report_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const double s = scale();
    const QSize vp = viewport()->size();
    // Example: three A4 pages at scale 1 give a stride of 1132.5, so ceil(3 × 1132.5 + 10) = 3408.
    const int totalH = int(std::ceil(pageStride() * pageCount() + kGap));
    const int totalW = int(std::ceil(report_->pageWidth() * s + 2 * kGap));
    // Scrollable extent is the content minus the viewport, never below 0 when the content fits.
    verticalScrollBar()->setRange(0, std::max(0, totalH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, totalW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(20);
}

void PreviewWidget::showPage(int page) {
    if (!report_ || pageCount() == 0) return;
    page = std::clamp(page, 0, pageCount() - 1);
    // Setting the value can call updateCurrent through scrollContentsBy; the check below still
    // leaves the requested page as current and emits only when current_ differs.
    verticalScrollBar()->setValue(int(std::round(page * pageStride())));
    if (current_ != page) {
        current_ = page;
        emit pageChanged(current_);
    }
    viewport()->update();
}

void PreviewWidget::updateCurrent() {
    if (!report_ || pageCount() == 0) return;
    const double stride = pageStride();
    // The page that holds the middle of the view's upper part.
    const int page =
        std::clamp(int((verticalScrollBar()->value() + stride / 4) / stride), 0, pageCount() - 1);
    if (page != current_) {
        current_ = page;
        emit pageChanged(current_);
    }
}

// dx and dy are ignored: the whole viewport is repainted instead of being shifted.
void PreviewWidget::scrollContentsBy(int, int) {
    updateCurrent();
    viewport()->update();
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const int page = current_;
    updateScrollBars();
    // At 100 % the scroll position stays as it is; the fitting modes rescale the pages, so the
    // current page is shown again.
    if (mode_ != ZoomMode::Percent100) showPage(page);
}

void PreviewWidget::paintEvent(QPaintEvent* event) {
    // Reset first, so a paint with no report leaves (-1, -1).
    painted_ = {-1, -1};
    if (!report_ || pageCount() == 0) return;
    QPainter p(viewport());
    const double s = scale();
    const double stride = pageStride();
    const double pw = report_->pageWidth() * s, ph = report_->pageHeight() * s;
    const int top = verticalScrollBar()->value();
    const QRect area = event->rect();
    const int vpW = viewport()->width();
    const double left =
        (pw + 2 * kGap < vpW ? (vpW - pw) / 2 : kGap) - horizontalScrollBar()->value();
    // The first and last page that the exposed rectangle can reach; any page that does not
    // actually meet it is skipped below.
    const int first = std::max(0, int((top + area.top() - kGap) / stride));
    const int last = std::min(pageCount() - 1, int((top + area.bottom()) / stride));
    for (int i = first; i <= last; ++i) {
        const QRectF pageRect(left, kGap + i * stride - top, pw, ph);
        if (!pageRect.intersects(area)) continue;
        // A dark shadow shifted 2 pixels down and to the right, with the white page drawn over it.
        p.fillRect(pageRect.translated(2, 2), QColor(60, 60, 60));
        p.fillRect(pageRect, Qt::white);
        p.save();
        // Clipped to the page, then translated and scaled so that paintPage works in layout units;
        // save and restore undo this for each page.
        p.setClipRect(pageRect);
        p.translate(pageRect.topLeft());
        p.scale(s, s);
        paintPage(*report_, i, p);
        p.restore();
        if (painted_.first < 0) painted_.first = i;
        painted_.second = i;
    }
}

} // namespace report
