/*
 * A strip of raised labels, each placed over a span of columns and rows. Every label's Panel spec
 * is kept at the same index in specs_, so relayout() can place each label again through
 * columnSpan(). Over a grid, spans come from the grid's current column positions, and any header
 * resize, horizontal scroll or change to the grid or its viewport triggers relayout(). Without a
 * grid, spans come from fixed column edges. Colours are stored on the band and copied into each
 * label's palette.
 */
#include "column_band.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "fit_text.h"

namespace ui {

ColumnBand::ColumnBand(QTableView* grid, int rows, int rowHeight, QWidget* parent)
    : QWidget(parent), grid_(grid), rows_(rows), rowHeight_(rowHeight) {
    // Column widths and scrolling change column positions, so every panel is placed again.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &ColumnBand::relayout);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnBand::relayout);
    // The viewport moves when the indicator column is shown or hidden.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
}

// No grid: columnSpan uses edges_ and nothing triggers relayout, so panels stay where addPanel put
// them.
ColumnBand::ColumnBand(QList<std::pair<int, int>> columnEdges, int rows, int rowHeight,
                       QWidget* parent)
    : QWidget(parent), edges_(std::move(columnEdges)), rows_(rows), rowHeight_(rowHeight) {}

void ColumnBand::setColours(const QColor& background, const QColor& text) {
    background_ = background;
    text_ = text;
    // Labels added later take the colours in addPanel.
    for (QLabel* label : labels_) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, background_);
        palette.setColor(QPalette::WindowText, text_);
        label->setPalette(palette);
    }
}

QLabel* ColumnBand::addPanel(const Panel& panel) {
    auto* label = new QLabel(panel.text, this);
    label->setObjectName(panel.objectName);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(panel.alignment);
    label->setAutoFillBackground(true);
    label->setMargin(1);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background_);
    palette.setColor(QPalette::WindowText, text_);
    label->setPalette(palette);
    keepWhole(label);
    labels_.append(label);
    // specs_ must stay index-aligned with labels_, since relayout() pairs them by position.
    specs_.append(panel);
    place(label, panel);
    return label;
}

QLabel* ColumnBand::panel(const QString& objectName) const {
    for (QLabel* label : labels_)
        if (label->objectName() == objectName) return label;
    return nullptr;
}

QRect ColumnBand::columnSpan(int first, int last) const {
    if (!grid_) {
        if (edges_.isEmpty()) return {};
        // Column indexes out of range are clamped. With edges {(0,30),(30,50),(60,40)}, first 1
        // and last 2 give x 30 and width 60+40-30 = 70.
        const auto& from = edges_[qBound(0, first, int(edges_.size()) - 1)];
        const auto& to = edges_[qBound(0, last, int(edges_.size()) - 1)];
        return QRect(from.first, 0, to.first + to.second - from.first, 0);
    }
    // Grid coordinates: the band stands at the grid's left edge.
    const int origin = grid_->viewport()->geometry().x();
    const int left =
        first == kIndicator ? grid_->frameWidth() : origin + grid_->columnViewportPosition(first);
    const int right = origin + grid_->columnViewportPosition(last) + grid_->columnWidth(last);
    return QRect(left, 0, right - left, 0);
}

void ColumnBand::place(QLabel* label, const Panel& panel) {
    const QRect span = columnSpan(panel.first, panel.last);
    label->setGeometry(span.x(), panel.row * rowHeight_, span.width(), panel.rowSpan * rowHeight_);
}

void ColumnBand::relayout() {
    for (int i = 0; i < labels_.size(); ++i)
        place(labels_[i], specs_[i]);
}

bool ColumnBand::eventFilter(QObject* watched, QEvent* event) {
    // Watches the grid and its viewport; the event is never consumed, so they handle it as usual.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ColumnBand::showEvent(QShowEvent* event) {
    // Column positions may have changed while the band was hidden.
    relayout();
    QWidget::showEvent(event);
}

} // namespace ui
