// The preview widget: zoom modes, paging and painting only the pages in view.
#include <QScrollBar>
#include <QTest>

#include "core/report/report.h"
#include "sample_report.h"
#include "test_classes.h"

using namespace report;

class PreviewTest : public QObject {
    Q_OBJECT
  private slots:
    // Loads a report of more than twenty pages and checks that each synchronous repaint paints
    // only the pages near the current one. At the top only page 0 is painted; after jumping to the
    // middle page, the painted range stays within one page on either side; after switching to
    // WholePage, painting starts at that same page.
    void paintsOnlyThePagesInView() {
        PreviewWidget w;
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setReport(sampleReport(2000));
        const int pages = w.pageCount();
        QVERIFY(pages > 20);
        w.viewport()->repaint();
        QCOMPARE(w.lastPaintedPages(), qMakePair(0, 0));
        w.showPage(pages / 2);
        w.viewport()->repaint();
        QCOMPARE(w.currentPage(), pages / 2);
        QVERIFY(w.lastPaintedPages().first >= pages / 2 - 1);
        QVERIFY(w.lastPaintedPages().second <= pages / 2 + 1);
        w.setZoomMode(ZoomMode::WholePage);
        QCOMPARE(w.currentPage(), pages / 2); // zooming keeps the page
        w.viewport()->repaint();
        QCOMPARE(w.lastPaintedPages().first, pages / 2);
    }

    // Zoom starts at 1.0; WholePage must come out smaller than PageWidth and must scale one page's
    // height, given in 96-per-inch units and converted to the screen's logical dots per inch, to
    // no more than the viewport's height.
    void zoomModes() {
        PreviewWidget w;
        w.resize(600, 500);
        w.setReport(sampleReport(3));
        QCOMPARE(w.zoom(), 1.0);
        w.setZoomMode(ZoomMode::PageWidth);
        const double width = w.zoom();
        w.setZoomMode(ZoomMode::WholePage);
        const double whole = w.zoom();
        QVERIFY(whole < width);
        QVERIFY(whole * sampleReport(1)->pageHeight() * w.logicalDpiY() / 96 <=
                w.viewport()->height());
    }

    // Paging on a preview with no report stays at page 0. With a report, next after the last page
    // and previous before the first leave the page clamped at its end, and clear drops the report.
    void pagesStayInRangeAndEmptyPreviewIgnoresPaging() {
        PreviewWidget w;
        w.resize(600, 500);
        w.nextPage();
        w.lastPage();
        QCOMPARE(w.currentPage(), 0);
        w.setReport(sampleReport(200));
        w.lastPage();
        w.nextPage();
        QCOMPARE(w.currentPage(), w.pageCount() - 1);
        w.firstPage();
        w.previousPage();
        QCOMPARE(w.currentPage(), 0);
        w.clear();
        QVERIFY(!w.hasReport());
    }
};

REGISTER_TEST(PreviewTest);
#include "test_preview.moc"
