#pragma once
// A band of panels lined up with columns: the title panels over a grid that has no title
// row of its own, a grouped heading of two rows whose upper panels span several columns
// ("PENYETORAN" over ten), or a footer row of column totals under a grid. Over a grid the
// panels follow its column widths and horizontal scrolling; without one they stand at
// fixed column edges. A title or total wider than its column is set smaller rather than
// cut (fit_text.h).
//
//   ui::ColumnBand heading(grid, 2, 21, window);
//   heading.setGeometry(grid->x(), grid->y() - 42, grid->width(), 42);
//   heading.addPanel({"", "PENYETORAN", 2, 11, 0});        // upper row over columns 2..11
//   heading.addPanel({"", "Droping", 2, 2, 1});            // lower row
//   heading.addPanel({"", "Nama", 1, 1, 0, 2});            // both rows
#include <QLabel>
#include <QList>
#include <QWidget>

class QTableView;

namespace ui {

class ColumnBand : public QWidget {
    Q_OBJECT
  public:
    // A panel's first column may be this: it then starts at the grid's indicator column.
    static constexpr int kIndicator = -1;

    struct Panel {
        QString objectName;
        QString text;
        int first = 0; // columns it spans, first to last
        int last = 0;
        int row = 0; // 0 the upper row
        int rowSpan = 1;
        Qt::Alignment alignment = Qt::AlignCenter;
    };

    // Over or under `grid`: place the band with the grid's left edge and width.
    ColumnBand(QTableView* grid, int rows, int rowHeight, QWidget* parent);
    // At fixed column edges (left, width), in the band's own coordinates.
    ColumnBand(QList<std::pair<int, int>> columnEdges, int rows, int rowHeight, QWidget* parent);

    // Panels get the band's colours; the default is white text on olive.
    void setColours(const QColor& background, const QColor& text);
    QLabel* addPanel(const Panel& panel);
    QLabel* panel(const QString& objectName) const;
    QList<QLabel*> panels() const { return labels_; }
    QSize sizeHint() const override { return {width(), rows_ * rowHeight_}; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void relayout();
    void place(QLabel* label, const Panel& panel);
    QRect columnSpan(int first, int last) const; // x and width in band coordinates
    QTableView* grid_ = nullptr;
    QList<std::pair<int, int>> edges_;
    int rows_;
    int rowHeight_;
    QColor background_{128, 128, 0};
    QColor text_{Qt::white};
    QList<QLabel*> labels_;
    QList<Panel> specs_;
};

} // namespace ui
