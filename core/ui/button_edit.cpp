#include "button_edit.h"

#include <QCalendarWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error.h"
#include "core/formats.h"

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
    const int side = height() - 4;
    button_->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

DateEdit::DateEdit(QWidget* parent) : ButtonEdit(parent) {
    button()->setText(QStringLiteral("▾"));
    setMaxLength(10);
    connect(this, &ButtonEdit::buttonClicked, this, &DateEdit::dropDown);
}

void DateEdit::dropDown() {
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName("calendar");
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    try {
        calendar->setSelectedDate(core::dateOf(core::textToDate(text())));
    } catch (const core::Error&) {
        calendar->setSelectedDate(QDate::currentDate());
    }
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](QDate date) {
        setText(core::formatDateTime(QStringLiteral("dd/mm/yyyy"), core::toDateValue(date)));
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

} // namespace ui
