/*
 * A right-aligned line edit for amounts that holds its value in value_ and keeps the text and
 * value_ in step. A per-character validator limits what can be typed. Each user edit goes through
 * edited(), which regroups the whole part with grouped(), puts the cursor back among the same
 * digits and parses the text into value_. setValue() and focus-out rewrite the text from value_ in
 * the ",0.##" form. valueChanged is raised only when value_ actually changes.
 */
#include "amount_edit.h"

#include <QValidator>
#include <QWheelEvent>

#include "core/formats.h"
#include "core/regional.h"
#include "fit_text.h"

namespace ui {

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
    // setText does not raise textEdited, and the connection is made only afterwards, so this first
    // text never reaches edited().
    setText(core::formatFloat(QStringLiteral(",0.##"), 0));
    connect(this, &QLineEdit::textEdited, this, &AmountEdit::edited);
    keepWhole(this);
}

namespace {

// What can be typed: an optional leading minus (when allowed), digits and thousands
// separators, then at most one decimal point with its digits. Checked character by
// character: a grid holds well over a thousand edits, and a regular expression each
// costs more to compile than the edit to build.
class AmountValidator : public QValidator {
  public:
    AmountValidator(QObject* parent, bool negative, int decimals)
        : QValidator(parent), negative_(negative), decimals_(decimals) {}

    // With two decimals, "1.234" (point as separator) is refused at the third digit after the
    // point, since fraction then reaches 3. Thousands separators are accepted anywhere before the
    // point; their grouping is redone by grouped().
    State validate(QString& input, int&) const override {
        const core::Regional& r = core::regional();
        int fraction = -1; // digits after the point; -1 before it
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == '-' && i == 0 && negative_) continue;
            // Only ASCII digits count: isDigit alone would also accept digits of other scripts,
            // which parse() could not read.
            if (c.isDigit() && c.unicode() < 128) {
                if (fraction >= 0 && ++fraction > decimals_) return Invalid;
                continue;
            }
            if (c == r.decimalSeparator && fraction < 0 && decimals_ > 0) {
                fraction = 0;
                continue;
            }
            if (c == r.thousandSeparator && fraction < 0) continue;
            return Invalid;
        }
        return Acceptable;
    }

  private:
    bool negative_;
    int decimals_;
};

} // namespace

void AmountEdit::updateValidator() {
    // The old validator is parented to this edit, so without the delete every call would leave one
    // behind until the edit is destroyed.
    delete validator();
    setValidator(new AmountValidator(this, allowNegative_, decimals_));
}

void AmountEdit::setAllowNegative(bool allow) {
    allowNegative_ = allow;
    updateValidator();
    // setValue clamps and reformats, and raises valueChanged for the drop to 0.
    if (!allow && value_ < 0) setValue(0);
}

void AmountEdit::setDecimals(int decimals) {
    decimals_ = qMax(0, decimals);
    updateValidator();
}

// Where thousands are '.' and the decimal is ',', "1.234,5" becomes "1234.5", which reads as
// 1234.5.
double AmountEdit::parse(const QString& text) {
    const core::Regional& r = core::regional();
    QString plain;
    for (QChar c : text) {
        if (c == r.thousandSeparator) continue;
        plain += c == r.decimalSeparator ? QChar('.') : c;
    }
    if (plain.isEmpty() || plain == "-" || plain == "." || plain == "-.") return 0;
    bool ok = false;
    const double number = plain.toDouble(&ok);
    return ok ? number : 0;
}

void AmountEdit::setValue(double value) {
    if (!allowNegative_ && value < 0) value = 0;
    // Compared after the clamp, so setting -5 on an edit that refuses negatives while it holds 0
    // raises nothing.
    const bool differs = value != value_;
    value_ = value;
    setText(core::formatFloat(QStringLiteral(",0.##"), value));
    if (differs) emit valueChanged(value_);
}

// The typed text with its whole part grouped again; the cursor keeps its place among
// the digits.
QString AmountEdit::grouped(const QString& typed, int* cursor) const {
    const core::Regional& r = core::regional();
    // Counts every character before the cursor except thousands separators, so the minus and the
    // decimal separator count too.
    int digitsBefore = 0;
    for (int i = 0; i < *cursor && i < typed.size(); ++i)
        if (typed[i] != r.thousandSeparator) ++digitsBefore;
    QString plain;
    for (QChar c : typed)
        if (c != r.thousandSeparator) plain += c;
    const bool negative = plain.startsWith('-');
    if (negative) plain.remove(0, 1);
    const int point = plain.indexOf(r.decimalSeparator);
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1), digitsBefore = qMax(negative ? 1 : 0, digitsBefore - 1);
    QString out;
    for (int i = 0; i < whole.size(); ++i) {
        // A separator goes before each group of three counted from the right: "12345" becomes
        // "12,345" when ',' separates thousands.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += r.thousandSeparator;
        out += whole[i];
    }
    out = (negative ? QStringLiteral("-") : QString()) + out + fraction;
    int pos = 0;
    // Walks forward until digitsBefore non-separator characters are passed: typing "12345" with
    // the cursor at 5 leaves it at 6, after the inserted separator.
    for (int seen = 0; pos < out.size() && seen < digitsBefore; ++pos)
        if (out[pos] != r.thousandSeparator) ++seen;
    *cursor = pos;
    return out;
}

void AmountEdit::edited(const QString& text) {
    int cursor = cursorPosition();
    const QString shown = grouped(text, &cursor);
    // setText moves the cursor to the end, so the text is only replaced when grouping changed it,
    // and the cursor is put back.
    if (shown != text) {
        setText(shown);
        setCursorPosition(cursor);
    }
    const double number = parse(shown);
    // A keystroke that leaves the number unchanged, such as typing the decimal separator, raises
    // nothing.
    if (number != value_) {
        value_ = number;
        emit valueChanged(value_);
    }
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    // Half-typed text, such as a trailing decimal separator, is replaced by value_ in its
    // formatted form.
    const QString shown = core::formatFloat(QStringLiteral(",0.##"), value_);
    if (text() != shown) setText(shown);
    QLineEdit::focusOutEvent(event);
}

void AmountEdit::wheelEvent(QWheelEvent* event) {
    // Ignored so the wheel scrolls the parent instead of changing the amount.
    event->ignore();
}

} // namespace ui
