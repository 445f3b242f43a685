#pragma once
// The preview: the built report's pages on a grey background, one below the other,
// with scroll bars. Only the pages in view are painted.
#include <QAbstractScrollArea>

#include "core/report/model/built_report.h"

namespace report {

enum class ZoomMode { Percent100, WholePage, PageWidth };

class PreviewWidget : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    // Shows a report from its first page; null empties the preview.
    void setReport(BuiltReportPtr report);
    void clear() { setReport(nullptr); }
    BuiltReportPtr report() const { return report_; }
    bool hasReport() const { return report_ && report_->pageCount() > 0; }

    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return mode_; }
    double zoom() const; // 1.0 = 100 %

    int pageCount() const { return report_ ? report_->pageCount() : 0; }
    int currentPage() const { return current_; } // 0-based; 0 when empty
    void showPage(int page);                     // clamped to the pages there are
    void firstPage() { showPage(0); }
    void previousPage() { showPage(current_ - 1); }
    void nextPage() { showPage(current_ + 1); }
    void lastPage() { showPage(pageCount() - 1); }

    // Pages painted by the last paint (first, last; -1 when none), for tests.
    QPair<int, int> lastPaintedPages() const { return painted_; }

  signals:
    void pageChanged(int page);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    double scale() const; // device pixels per layout unit
    double pageStride() const;
    void updateScrollBars();
    void updateCurrent();
    BuiltReportPtr report_;
    ZoomMode mode_ = ZoomMode::Percent100;
    int current_ = 0;
    QPair<int, int> painted_{-1, -1};
};

} // namespace report
