/*
 * Builds a grid over a MemTableModel whose rows are ticked rather than selected. Ticks live in
 * ticks_, one entry per model row, kept in step by resetTicks on model reset and by rowsAdded on
 * inserts. The vertical header paints the current-row mark and a check box and turns clicks into
 * ticks. The delegate paints ticked rows as selected, and the model reports ticks as check states
 * while the indicator is shown. beginUpdate and endUpdate pairs batch repaints.
 */
#include "tick_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "fit_text.h"

namespace ui {

// The vertical header as the indicator column: the current-row mark and a check box.
class IndicatorColumn : public QHeaderView {
  public:
    explicit IndicatorColumn(TickGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        // Sections are not clickable, so the base header does not select rows; clicks are handled
        // in mousePressEvent instead.
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    QSize sizeHint() const override {
        return {TickGrid::kIndicatorWidth, QHeaderView::sizeHint().height()};
    }

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int row) const override {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const MemTable* table = grid_->table();
        // The mark is read from the table rather than the view, so it follows the table's cursor.
        // The header viewport is repainted on currentRowChanged, as wired in setTableModel.
        if (table && table->currentRow() == row) {
            // The current-row mark: a small triangle pointing at the row.
            const int mid = rect.center().y();
            QPolygon arrow({QPoint(rect.left() + 2, mid - 4), QPoint(rect.left() + 6, mid),
                            QPoint(rect.left() + 2, mid + 4)});
            painter->setBrush(palette().text());
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(arrow);
        }
        QStyleOptionButton box;
        box.initFrom(this);
        // A 13-pixel box at the right edge, centered on the row.
        box.rect = QRect(rect.right() - 14, rect.center().y() - 6, 13, 13);
        box.state |= QStyle::State_Enabled;
        box.state |= grid_->isTicked(row) ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        painter->restore();
    }

    // A left click makes the row current and toggles its tick. The other mouse handlers are empty
    // so the base header cannot start a selection or a resize.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int row = logicalIndexAt(event->position().toPoint());
        if (row >= 0) grid_->userToggles(row);
    }
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}

  private:
    TickGrid* grid_;
};

namespace {

// Ticked rows are painted as selected rows (the tick shows in the indicator column, not
// in a cell).
class TickDelegate : public FitTextDelegate {
  public:
    explicit TickDelegate(TickGrid* grid) : FitTextDelegate(grid), grid_(grid) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        FitTextDelegate::initStyleOption(option, index);
        // The model gives cells a check state while ticks are shown; removing the indicator here
        // keeps the tick out of every cell.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        if (grid_->isTicked(index.row()))
            option->state |= QStyle::State_Selected;
        else
            option->state &= ~QStyle::State_Selected;
    }

  private:
    TickGrid* grid_;
};

} // namespace

TickGrid::TickGrid(QWidget* parent) : QTableView(parent) {
    setVerticalHeader(new IndicatorColumn(this));
    setItemDelegate(new TickDelegate(this));
    // With no selection, the only selected look comes from the delegate's ticks.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setRowHeight(17);
}

void TickGrid::setTableModel(MemTableModel* model) {
    model_ = model;
    // showTicks needs model_ to be set. resetTicks at the end sizes ticks_ to the rows the model
    // already has.
    showTicks();
    bindCurrentRow(this, model);
    connect(model, &QAbstractItemModel::modelReset, this, &TickGrid::resetTicks);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsAdded(first, last); });
    // The indicator's current-row mark follows the table's cursor.
    connect(model->table(), &MemTable::currentRowChanged, verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    resetTicks();
}

void TickGrid::setIndicatorShown(bool shown) {
    verticalHeader()->setVisible(shown);
    indicatorShown_ = shown;
    showTicks();
}

void TickGrid::showTicks() {
    if (!model_) return;
    if (indicatorShown_)
        model_->setRowTicks([this](int row) { return isTicked(row); });
    else
        model_->setRowTicks({});
}

void TickGrid::setTitlesShown(bool shown) {
    horizontalHeader()->setVisible(shown);
}

void TickGrid::setColumnWidths(const QList<int>& widths) {
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
}

void TickGrid::setRowHeight(int height) {
    // Setting the minimum as well keeps rows from being made smaller than this height.
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

bool TickGrid::isTicked(int row) const {
    // Rows outside ticks_, including -1 when there is no current row, count as unticked.
    return row >= 0 && row < int(ticks_.size()) && ticks_[row];
}

bool TickGrid::currentRowTicked() const {
    const MemTable* t = table();
    return t && isTicked(t->currentRow());
}

void TickGrid::setCurrentRowTicked(bool ticked) {
    MemTable* t = table();
    if (!t) return;
    const int row = t->currentRow();
    // Ticking an already ticked row, or unticking an unticked one, does nothing and emits no
    // signal, so ticked_ stays equal to the number of set entries.
    if (row < 0 || row >= int(ticks_.size()) || bool(ticks_[row]) == ticked) return;
    ticks_[row] = ticked;
    ticked_ += ticked ? 1 : -1;
    repaintRow(row);
    model_->rowTickChanged(row);
    emit tickChanged(row);
}

void TickGrid::userToggles(int row) {
    MemTable* t = table();
    if (!t || row < 0 || row >= int(ticks_.size())) return;
    // The row becomes current first, because setCurrentRowTicked acts on the table's current row.
    t->setCurrentRow(row);
    setCurrentRowTicked(!ticks_[row]);
}

void TickGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && table()) {
        // Space toggles the current row; with no current row (-1), userToggles ignores it.
        userToggles(table()->currentRow());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TickGrid::beginUpdate() {
    // Calls nest: two beginUpdate calls need two endUpdate calls. Only the last one re-enables
    // updates and repaints the cells and the indicator column, which covers rows repaintRow
    // skipped. Extra endUpdate calls do nothing.
    if (locks_++ == 0) setUpdatesEnabled(false);
}

void TickGrid::endUpdate() {
    if (locks_ > 0 && --locks_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
        verticalHeader()->viewport()->update();
    }
}

void TickGrid::resetTicks() {
    // Every tick is dropped on reset, since the rows may have been replaced.
    ticks_.assign(model_ ? model_->rowCount() : 0, 0);
    ticked_ = 0;
    viewport()->update();
}

void TickGrid::rowsAdded(int first, int last) {
    // New rows start unticked, and inserting at first keeps existing ticks on their rows.
    ticks_.insert(ticks_.begin() + first, last - first + 1, 0);
}

void TickGrid::repaintRow(int row) {
    // While updates are locked, the repaint waits for the final endUpdate.
    if (locks_ > 0) return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
    verticalHeader()->viewport()->update();
}

} // namespace ui
