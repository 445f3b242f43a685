#pragma once
// Text in a fixed box shows whole. The windows keep the sizes they were laid out for,
// but an amount, total or heading may be wider than its box (a larger amount, a wider
// font than the one the box was made for). A box that would cut the text (a right-
// aligned amount loses its left digits and its sign) keeps its geometry and its font
// family and takes a smaller font instead: first the family's semi-condensed face at the
// same size, then one pixel smaller at a time, until the whole text fits. Nothing is
// ever elided.
//
//   ui::keepWhole(pnl_totaltran);      // a panel, check box caption or edit
//   painter->setFont(ui::fittedFont(font, text, room));  // a grid cell drawn by hand
#include <functional>

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

class QWidget;

namespace ui {

// The first font, from `font` itself downwards, for which `fits` answers true; the
// smallest step (one pixel) when none does.
QFont fittedFont(const QFont& font, const std::function<bool(const QFont&)>& fits);
// The font in which `text` takes at most `room` pixels.
QFont fittedFont(const QFont& font, const QString& text, int room);

// Keeps the text of a label, a button's caption (check box, radio button) or an edit
// whole in the box: whenever the text, the box's size or its font changes, the box's
// font becomes the largest of its own font's steps that fits. The font the box had when
// this was called (or that code sets later) is the one it returns to when the text fits.
void keepWhole(QWidget* box);

// Draws the cells of a grid with their whole text: two pixels from the cell's sides, as
// the narrow columns of the system's grids were made for (the style's own margins would
// cut it short), one where the text is set smaller to fit.
class FitTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Whether `box` shows `text` whole in `font` (the rule above, box by kind).
bool fitsIn(const QWidget* box, const QString& text, const QFont& font);
// The text the box shows (label, button caption or edit text).
QString shownText(const QWidget* box);

} // namespace ui
