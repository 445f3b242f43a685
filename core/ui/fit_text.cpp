#include "fit_text.h"

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {
namespace {

int advance(const QFont& font, const QString& text) {
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// A label draws its text in its contents less the margin, and a framed label without an
// indent of its own keeps half an "x" of the font from the aligned edge.
bool labelFits(const QLabel* label, const QString& text, const QFont& font) {
    int room = label->contentsRect().width() - 2 * label->margin();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent > 0) {
        const Qt::Alignment align =
            QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft) room -= indent;
        if (align & Qt::AlignRight) room -= indent;
    }
    return advance(font, text) <= room;
}

// An edit scrolls its text so that the cursor stays in view once the text and a pixel
// for the cursor are wider than its line (its contents less two pixels on either side).
bool editFits(const QLineEdit* edit, const QString& text, const QFont& font) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    constexpr int sideMargin = 2; // the edit's own, on either side of the line
    return advance(font, text) + 1 <= contents.width() - 2 * sideMargin;
}

// A check box or radio button: its indicator and spacing beside the caption, which take
// the same room whatever the font.
int captionWidth(const QAbstractButton* button, const QFont& font, const QString& text) {
    return button->style()
        ->itemTextRect(QFontMetrics(font), QRect(), Qt::TextShowMnemonic, false, text)
        .width();
}

bool buttonFits(const QAbstractButton* button, const QString& text, const QFont& font) {
    const int around =
        button->sizeHint().width() - captionWidth(button, button->font(), button->text());
    return captionWidth(button, font, text) + around <= button->width();
}

// Watches one box: refits before it paints (whatever set its text) and when its size
// changes, and takes a font that code sets as the box's own.
class WholeText : public QObject {
  public:
    explicit WholeText(QWidget* box) : QObject(box), box_(box), own_(box->font()) {
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            connect(edit, &QLineEdit::textChanged, this, [this] { refit(); });
        box->installEventFilter(this);
        refit();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
            if (!applying_ && box_->font() != shown_) {
                own_ = box_->font();
                refit(true);
            }
            break;
        case QEvent::Resize:
            refit(true);
            break;
        case QEvent::Paint:
        case QEvent::Show:
            refit();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void refit(bool always = false) {
        const QString text = shownText(box_);
        if (!always && text == text_ && box_->width() == width_) return;
        text_ = text;
        width_ = box_->width();
        const QFont font = fittedFont(own_, [&](const QFont& f) { return fitsIn(box_, text, f); });
        shown_ = font;
        if (box_->font() == font) return;
        applying_ = true;
        box_->setFont(font);
        applying_ = false;
    }

    QWidget* box_;
    QFont own_;   // the box's font when the text fits
    QFont shown_; // the font last set by the rule
    QString text_;
    int width_ = -1;
    bool applying_ = false;
};

} // namespace

QFont fittedFont(const QFont& font, const std::function<bool(const QFont&)>& fits) {
    if (fits(font)) return font;
    // The semi-condensed face only where the family has one: another family (a narrow
    // face the system would put in its place) is not the box's font any more.
    QFont smaller = font;
    smaller.setStretch(QFont::SemiCondensed);
    if (QFontInfo(smaller).family() != QFontInfo(font).family())
        smaller = font;
    else if (fits(smaller))
        return smaller;
    // Glyphs are drawn at whole pixel sizes: every step is one pixel.
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= 1; --pixels) {
        smaller.setPixelSize(pixels);
        if (fits(smaller)) return smaller;
    }
    return smaller;
}

QFont fittedFont(const QFont& font, const QString& text, int room) {
    return fittedFont(font, [&](const QFont& f) { return advance(f, text) <= room; });
}

QString shownText(const QWidget* box) {
    if (auto* label = qobject_cast<const QLabel*>(box)) return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(box)) return edit->displayText();
    if (auto* button = qobject_cast<const QAbstractButton*>(box)) return button->text();
    return {};
}

bool fitsIn(const QWidget* box, const QString& text, const QFont& font) {
    if (text.isEmpty()) return true;
    if (auto* label = qobject_cast<const QLabel*>(box)) return labelFits(label, text, font);
    if (auto* edit = qobject_cast<const QLineEdit*>(box)) return editFits(edit, text, font);
    if (auto* button = qobject_cast<const QAbstractButton*>(box))
        return buttonFits(button, text, font);
    return true;
}

void FitTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    QRect area = cell.rect.adjusted(2, 0, -2, 0);
    QFont font = cell.font;
    if (advance(font, text) > area.width()) {
        area = cell.rect.adjusted(1, 0, -1, 0);
        font = fittedFont(font, text, area.width());
    }
    painter->save();
    painter->setFont(font);
    painter->setPen(cell.palette.color(
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, int(cell.displayAlignment) | Qt::TextSingleLine, text);
    painter->restore();
}

void keepWhole(QWidget* box) {
    static const char* const kWatched = "wivsarKeepsWhole";
    if (!box || box->property(kWatched).toBool()) return;
    box->setProperty(kWatched, true);
    new WholeText(box);
}

} // namespace ui
