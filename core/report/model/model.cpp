/*
 * Turns QVariants into report values and reads those values back as numbers or text. It also gives
 * a page's size in layout units of 1/96 inch, builds the Part pieces that band contents are made
 * of, and finds a band of a layout by its kind.
 */
#include <QDate>
#include <QDateTime>

#include "core/formats.h"
#include "core/report/model/layout.h"
#include "core/report/model/value.h"

namespace report {

Value Value::fromVariant(const QVariant& v) {
    // An invalid or null variant gives a default Value, whose type is Null.
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate:
        // Dates and date-times both become Date values through core::toDateValue.
        return date(core::toDateValue(v.toDate()));
    case QMetaType::QDateTime:
        return date(core::toDateValue(v.toDateTime()));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return v.toDouble();
    case QMetaType::Bool:
        // A bool becomes the number 1 or 0 through the int constructor, not text.
        return v.toBool() ? 1 : 0;
    default:
        // Any other type falls back to its text.
        return v.toString();
    }
}

double Value::toNumber() const {
    switch (type_) {
    case Type::Number:
    case Type::Date:
        return number_;
    case Type::Text: {
        bool ok = false;
        // Trimmed first, so " 12 " reads as 12; text that is not a number, such as "abc", gives 0.
        const double n = text_.trimmed().toDouble(&ok);
        return ok ? n : 0;
    }
    case Type::Null:
        return 0;
    }
    // Reached only when type_ holds a value outside the enum.
    return 0;
}

QString RowView::text(const QString& field) const {
    const Value v = value(field);
    if (v.isText()) return v.text();
    if (v.isNull()) return {};
    // Numbers and dates print with up to 15 significant digits in 'g' form, so 2.5 gives "2.5" and
    // 1e20 gives "1e+20".
    return QString::number(v.toNumber(), 'g', 15);
}

// A4 210 x 297 mm, Legal 8.5 x 14 inch, in units of 1/96 inch.
double Page::width() const {
    const bool land = orientation == Orientation::Landscape;
    // Legal is 816 units wide in portrait (8.5 × 96) and 1344 units wide in landscape (14 × 96).
    if (paper == PaperSize::Legal) return land ? 14 * 96.0 : 8.5 * 96.0;
    // A4 portrait is 210 / 25.4 × 96 ≈ 793.7 units wide; landscape uses 297 mm, ≈ 1122.5 units.
    return (land ? 297 : 210) / 25.4 * 96.0;
}

double Page::height() const {
    const bool land = orientation == Orientation::Landscape;
    if (paper == PaperSize::Legal) return land ? 8.5 * 96.0 : 14 * 96.0;
    return (land ? 210 : 297) / 25.4 * 96.0;
}

Part text(const QString& literal) {
    // Every factory here sets the last member to false and leaves the members it does not name
    // empty.
    return Part{Part::Kind::Text, literal, {}, {}, false};
}
Part field(const QString& name) {
    return Part{Part::Kind::Field, name, {}, {}, false};
}
Part field(const QString& dataSet, const QString& name) {
    return Part{Part::Kind::Field, name, dataSet, {}, false};
}
Part variable(const QString& name) {
    return Part{Part::Kind::Variable, name, {}, {}, false};
}
Part expression(Expression e) {
    return Part{Part::Kind::Expression, {}, {}, std::move(e), false};
}
Part buildDate() {
    return Part{Part::Kind::BuildDate, {}, {}, {}, false};
}
Part buildTime() {
    return Part{Part::Kind::BuildTime, {}, {}, {}, false};
}
Part pageNumber() {
    return Part{Part::Kind::PageNumber, {}, {}, {}, false};
}
Part rowNumber() {
    return Part{Part::Kind::RowNumber, {}, {}, {}, false};
}
Part total(const QString& field) {
    // A total of a field keeps the field's name and has no expression; the overload below keeps
    // the expression and leaves the name empty.
    return Part{Part::Kind::Total, field, {}, {}, false};
}
Part total(Expression e) {
    return Part{Part::Kind::Total, {}, {}, std::move(e), false};
}

// A linear search that returns the first band of that kind, or null when the layout has none.
const Band* Layout::band(BandKind kind) const {
    for (const Band& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// The non-const twin of the lookup above, for changing the band it finds.
Band* Layout::band(BandKind kind) {
    for (Band& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

} // namespace report
