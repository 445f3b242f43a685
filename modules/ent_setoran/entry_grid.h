#pragma once
// The member rows of the entry window: 24 cells per member inside the scroll box, named by
// a prefix and the row's index text, and kept in a table indexed by row and column so that
// a handler reaches its row's cells directly. A row's cells are built once and filled
// again by every later load: a group of the same size or smaller builds nothing new.
#include <array>
#include <vector>

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QObject>

#include "core/answer.h"

class QCheckBox;
class QFrame;
class QProgressBar;

namespace ui {
class AmountEdit;
class LookupCombo;
class MemTable;
} // namespace ui

namespace ent {

// The cells of a row, in the order of their names below (and of the highlight).
enum Col {
    nomor,
    idangg,
    nama,
    spdroping,
    ckdroping,
    crepkk,
    conang,
    totang,
    creskr,
    cre4pr,
    crekbj,
    credpp,
    crebuk,
    crebrc,
    debskr,
    debmgo,
    deb4pr,
    debpkk,
    debbrc,
    debmqs,
    totset,
    absens,
    sbkete,
    lissbkete,
    ColCount
};

// The name prefix of each column ("crepkk").
const char* colName(Col col);

// The columns in keyboard order (down each column through every row before the next);
// the two Tab.BRC columns, which the order leaves out, follow row by row.
const std::vector<Col>& tabColumns();

// Index text of a row: at least two digits ("00", "07", "100").
QString indexText(int row);

// Where a row stands: its baseline and whether its name is right-aligned. The baseline
// is 19 x row + the number of sub-group changes met so far (the running sub-group starts
// at 1, so a first row of another sub-group already counts); the alignment flips at each
// change, starting left.
struct RowPlace {
    int baseline = 0;
    bool rightAligned = false;
};
std::vector<RowPlace> layoutRows(const std::vector<double>& subGroups);

// Colours of the grid.
QColor faceColour();
QColor windowColour();
inline const QColor highlightColour{193, 193, 255};
inline const QColor totalColour{4, 255, 4};

// What a screen reader calls a column: its heading, and for a heading that stands over
// both deposits and withdrawals ("Tab.Skr") which of the two.
QString spokenColumn(Col col);

// What a member's row shows, read from its object of the answer.
struct RowContent;

struct RowCells {
    std::array<QWidget*, ColCount> cell{};

    ui::AmountEdit* amount(Col col) const;
    QCheckBox* droping() const;
    ui::LookupCombo* attendance() const;
    QLabel* label(Col col) const;
};

class EntryGrid : public QObject {
    Q_OBJECT
  public:
    // `content` is the scroll box's content; `window` owns every cell (named children of
    // the content widget, which the window owns).
    EntryGrid(QWidget* content, ui::MemTable* attendanceCodes, QObject* parent = nullptr);
    ~EntryGrid() override;

    // Shows one row per element of `rows`: the rows an earlier load built are filled
    // again, only the missing ones are built, and those left over wait hidden. Every value
    // is read before any cell changes, so a value that cannot be read stops the load with
    // the grid as it was; filling a row runs no rule. The progress bar's maximum is the
    // row count and it follows the rows filled.
    void load(const core::Answer& rows, QProgressBar* progress);
    // The rows go: their cells lose their names (none is found by its name any more) and
    // wait, hidden with the grid, for the next load. The progress bar returns to 0.
    void clear(QProgressBar* progress);

    int rowCount() const { return count_; }
    // The rows whose cells exist, shown or waiting.
    int builtRows() const { return int(rows_.size()); }
    // The height the rows shown take in the scroll box.
    int contentHeight() const { return height_; }
    const RowCells& row(int index) const { return rows_.at(size_t(index)); }
    QWidget* cell(int row, Col col) const { return rows_.at(size_t(row)).cell[col]; }
    // The row shown that a cell belongs to; -1 for any other widget.
    int rowOf(const QWidget* cell) const;

    // The colour a cell rests in when its row is not highlighted.
    QColor restingColour(int row, Col col) const;
    void paintRow(int row, bool highlighted);
    // Highlights `row` and returns every other row to its resting colours.
    void highlight(int row);
    int highlightedRow() const { return highlighted_; }

    // Makes an enabled-state change visible: window colour when enabled, face otherwise.
    void setCellEnabled(int row, Col col, bool enabled);

    // Names every cell of a row for screen readers by its column and the member
    // ("Tab.Skr setor, DEWI AISYAH").
    void nameRow(int row, const QString& member);

  signals:
    void amountChanged(int row, ent::Col col);
    void dropingClicked(int row);
    void cellEntered(int row, QWidget* cell);
    void remarkClicked(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildRow(int index);
    void fillRow(int index, const RowContent& content, const RowPlace& place, bool wasHidden);
    void connectRow(int index);
    // A handler's signal, once filling is over and only for a row shown.
    bool live(int row) const { return !filling_ && row < count_; }
    void fill(QWidget* cell, const QColor& colour);
    QWidget* content_;
    ui::MemTable* attendanceCodes_;
    std::vector<RowCells> rows_;
    QHash<const QObject*, int> where_; // cell -> row x ColCount + column
    int count_ = 0;                    // rows shown
    int unhidden_ = 0;                 // rows from the first whose cells are not hidden
    int height_ = 0;
    int highlighted_ = -1;
    bool filling_ = false;
};

} // namespace ent
