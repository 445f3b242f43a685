/*
 * A line edit with a tool button kept inside its right edge; the button's clicks are passed on as
 * buttonClicked, and it never takes focus.
 */
#include "button_edit.h"

#include <QStyle>
#include <QToolButton>

namespace ui {

ButtonEdit::ButtonEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setObjectName("button");
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAccessibleName(QStringLiteral("..."));
    connect(button_, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
}

void ButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // A 24-pixel-high edit gets a 20-pixel button at width()-22, and a right text margin of 22
    // keeps the text from running under it.
    const int side = height() - 4;
    button_->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

} // namespace ui
