/*
 * A button edit for dates typed or shown in the dd/MM/yyyy order with the regional date separator.
 * A validator limits typing to digits and separators, and only the full ten-character form counts
 * as a date. date() and setDate() convert between that text and core's date values. The button
 * opens a calendar popup that writes the chosen day back with setDate.
 */
#include "date_edit.h"

#include <QCalendarWidget>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats.h"
#include "core/regional.h"

namespace ui {
namespace {

QString pattern() {
    // With '/' as the separator this gives "dd/MM/yyyy".
    return QStringLiteral("dd") + core::regional().dateSeparator + QStringLiteral("MM") +
           core::regional().dateSeparator + QStringLiteral("yyyy");
}

QDate parse(const QString& text) {
    // Anything but the full ten-character form, such as a half-typed date, is not read as a date.
    if (text.size() != 10) return {};
    return QDate::fromString(text, pattern());
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : ButtonEdit(parent) {
    button()->setText(QStringLiteral("▾"));
    // Escaped because a separator such as '.' would otherwise match any character in the pattern.
    const QString sep = QRegularExpression::escape(QString(core::regional().dateSeparator));
    // Only digits and separators can be typed; setText() still takes any text.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}(%1[0-9]{0,2}(%1[0-9]{0,4})?)?").arg(sep)),
        this));
    setMaxLength(10);
    connect(this, &ButtonEdit::buttonClicked, this, &DateEdit::dropDown);
}

// Empty, partial or impossible dates give nullopt.
std::optional<double> DateEdit::date() const {
    const QDate day = parse(text());
    if (!day.isValid()) return std::nullopt;
    return core::toDateValue(day);
}

void DateEdit::setDate(double day) {
    setDate(core::dateOf(day));
}

void DateEdit::setDate(const QDate& day) {
    setText(day.isValid() ? day.toString(pattern()) : QString());
}

bool DateEdit::isDateText(const QString& text) {
    return parse(text).isValid();
}

void DateEdit::dropDown() {
    auto* popup = new QWidget(this, Qt::Popup);
    // Qt::Popup closes on a click outside, and WA_DeleteOnClose then deletes it, so each drop-down
    // builds a new calendar.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate day = parse(text());
    // Text that is not a date opens the calendar on today.
    calendar->setSelectedDate(day.isValid() ? day : QDate::currentDate());
    layout->addWidget(calendar);
    auto choose = [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
    };
    // Both a mouse click and activation from the keyboard or a double-click choose the day.
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    connect(calendar, &QCalendarWidget::activated, this, choose);
    popup->adjustSize();
    // Opens just below the edit, aligned with its left edge.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

} // namespace ui
