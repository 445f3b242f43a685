#pragma once
// Whether a box shows its whole text, as the user would see it: the box is drawn, then
// its text is measured with the box's own font metrics against the room the box gives
// it, and the ink drawn inside the box is compared with the ink of the same text drawn
// without any box (a cut text leaves less ink than the whole one).
#include <QAbstractButton>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace wholetext {

// Columns [first, last] that hold ink in `rows` of `image` (colours other than the
// commonest one there); first > last when there is none.
inline std::pair<int, int> inkColumns(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    int first = area.right() + 1, last = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background) first = qMin(first, x), last = qMax(last, x);
    return {first, last};
}

inline int inkWidth(const QImage& image, const QRect& area) {
    const auto [first, last] = inkColumns(image, area);
    return last >= first ? last - first + 1 : 0;
}

// The ink width of `text` drawn in `font` on its own.
inline int freeInkWidth(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 2 + metrics.ascent(), text);
    painter.end();
    return inkWidth(image, image.rect());
}

// Empty when `box` shows `text` whole; otherwise what is wrong.
inline QString checkWhole(QWidget* box) {
    const QImage drawn = box->grab().toImage(); // drawn as on screen: the box fits its text
    const QFontMetrics metrics = box->fontMetrics();
    QString text;
    int room = 0;
    QRect inside = box->contentsRect();
    if (auto* label = qobject_cast<QLabel*>(box)) {
        text = label->text();
        room = inside.width() - 2 * label->margin();
        if (label->frameWidth() > 0 && label->indent() < 0) {
            const int indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
            if (label->alignment() & Qt::AlignLeft) room -= indent;
            if (label->alignment() & Qt::AlignRight) room -= indent;
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        text = edit->text();
        const int frame =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        inside = inside.adjusted(frame, frame, -frame, -frame);
        room = inside.width() - 4 - 1; // the edit's side margins and its cursor
    } else if (auto* button = qobject_cast<QAbstractButton*>(box)) {
        text = button->text();
        if (box->sizeHint().width() > box->width())
            return QStringLiteral("'%1' needs %2 of %3 pixels")
                .arg(text)
                .arg(box->sizeHint().width())
                .arg(box->width());
        return {};
    }
    if (metrics.horizontalAdvance(text) > room)
        return QStringLiteral("'%1' is %2 pixels wide in a room of %3")
            .arg(text)
            .arg(metrics.horizontalAdvance(text))
            .arg(room);
    // Ink: the box's frame lines lie outside its contents.
    const int seen = inkWidth(drawn, inside.adjusted(1, 1, -1, -1));
    const int whole = freeInkWidth(text, box->font());
    if (seen + 1 < whole)
        return QStringLiteral("'%1' shows %2 of its %3 pixels of ink")
            .arg(text)
            .arg(seen)
            .arg(whole);
    return {};
}

} // namespace wholetext
