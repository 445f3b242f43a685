/*
 * Keeps the number in value_, separate from the text. User typing updates it through textEdited,
 * while focus changes and setValue only rewrite the text. The text shows plain digits from
 * floatToText while focused and the display format from formatFloat otherwise.
 */
#include "number_edit.h"

#include <QRegularExpressionValidator>

#include "core/error.h"
#include "core/formats.h"
#include "core/regional.h"

namespace ui {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits, one sign in front, the separators the formats write.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.,]*")), this));
    // textEdited fires only for typing, not for setText, so formatted text is never read back.
    // Thousand separators are dropped first: with "," as the separator, "1,234" reads as 1234. A
    // lone sign, blank text or a textToFloat error gives 0.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString plain = typed;
        plain.remove(core::regional().thousandSeparator);
        try {
            value_ = plain.trimmed().isEmpty() || plain == "-" ? 0 : core::textToFloat(plain);
        } catch (const core::Error&) {
            value_ = 0;
        }
    });
    showFormatted();
}

void NumberEdit::setDisplayFormat(const QString& format) {
    format_ = format;
    if (!hasFocus()) showFormatted();
}

double NumberEdit::value() const {
    return value_;
}

void NumberEdit::setValue(double value) {
    value_ = value;
    if (hasFocus())
        setText(core::floatToText(value));
    else
        showFormatted();
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
    setText(core::floatToText(value_));
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    showFormatted();
}

void NumberEdit::showFormatted() {
    setText(core::formatFloat(format_, value_));
}

} // namespace ui
