#pragma once
// A read-only grid over an in-memory table whose whole rows can be ticked: a check box
// per row in the indicator column at the left edge, which also marks the current row.
// A plain click on a cell only moves the current row and keeps every tick; a click on a
// row's check box (or Space on the current row) makes that row current and turns its
// tick over. Every change of a row's tick, by the user or by code, raises tickChanged
// once with that row current, so a handler can keep running totals of the ticked rows.
// Ticks live while the rows do: reloading the table starts without any. A screen reader
// reads the cells of a ticked row as checked.
#include <vector>

#include <QTableView>

#include "mem_table.h"

namespace ui {

class TickGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TickGrid(QWidget* parent = nullptr);

    // Shows the model and keeps the grid's current row and its table's the same.
    void setTableModel(MemTableModel* model);
    MemTableModel* tableModel() const { return model_; }
    MemTable* table() const { return model_ ? model_->table() : nullptr; }

    void setIndicatorShown(bool shown); // the check-box column
    void setTitlesShown(bool shown);    // the grid's own title row
    void setColumnWidths(const QList<int>& widths);
    void setRowHeight(int height);

    bool isTicked(int row) const;
    int tickedCount() const { return ticked_; }
    // The table's current row.
    bool currentRowTicked() const;
    // Ticks or unticks the current row; raises tickChanged when its tick changes.
    void setCurrentRowTicked(bool ticked);

    // Repaint lock around long walks; calls nest, the last endUpdate repaints.
    void beginUpdate();
    void endUpdate();

    // Width of the indicator column when shown.
    static constexpr int kIndicatorWidth = 24;

  signals:
    void tickChanged(int row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class IndicatorColumn;
    void userToggles(int row);
    void resetTicks();
    void rowsAdded(int first, int last);
    void repaintRow(int row);
    void showTicks();
    MemTableModel* model_ = nullptr;
    bool indicatorShown_ = true;
    std::vector<char> ticks_;
    int ticked_ = 0;
    int locks_ = 0;
};

} // namespace ui
