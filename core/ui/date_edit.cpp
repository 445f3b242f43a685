#include "date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include "core/formats.h"
#include "core/regional.h"

namespace ui {
namespace {

QString pattern() {
    return QStringLiteral("dd") + core::regional().dateSeparator + QStringLiteral("MM") +
           core::regional().dateSeparator + QStringLiteral("yyyy");
}

QDate parse(const QString& text) {
    if (text.size() != 10) return {};
    return QDate::fromString(text, pattern());
}

} // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    const QString sep = QRegularExpression::escape(QString(core::regional().dateSeparator));
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}(%1[0-9]{0,2}(%1[0-9]{0,4})?)?").arg(sep)),
        this));
    setMaxLength(10);
    calendarAction_ =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendar"));
    calendarAction_->setToolTip(QStringLiteral("Kalender"));
    connect(calendarAction_, &QAction::triggered, this, &DateBox::showCalendar);
}

std::optional<double> DateBox::date() const {
    const QDate day = parse(text());
    if (!day.isValid()) return std::nullopt;
    return core::toDateValue(day);
}

void DateBox::setDate(double day) {
    setDate(core::dateOf(day));
}

void DateBox::setDate(const QDate& day) {
    setText(day.isValid() ? day.toString(pattern()) : QString());
}

bool DateBox::isDateText(const QString& text) {
    return parse(text).isValid();
}

void DateBox::showCalendar() {
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendarView"));
    const QDate day = parse(text());
    calendar->setSelectedDate(day.isValid() ? day : QDate::currentDate());
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
    });
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
    });
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

} // namespace ui
