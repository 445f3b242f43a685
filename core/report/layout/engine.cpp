/*
 * Formats report values as text and turns a Report into a built report. Day counts are changed to
 * dd/mm/yyyy by integer arithmetic, and non-finite or very distant values fall back to the general
 * date formatter. ValueFormatter picks the decimal separator once. It then formats text, dates and
 * numbers by pattern, swapping the regional decimal for its own. Report::build passes the layout,
 * the data sources as raw pointers, the variable callback and the moment to a Paginator, and wraps
 * its result in a shared pointer.
 */
#include "core/report/layout/engine.h"

#include <cmath>

#include <QDate>

#include "core/formats.h"
#include "core/regional.h"
#include "core/report/layout/fonts.h"
#include "core/report/layout/paginator.h"

namespace report {

// ---- values and formats ----

namespace {

// Civil date of a day count since 30 December 1899, without QDateTime.
void civilFromDays(qint64 days1899, int& y, int& m, int& d) {
    // Days since 1970-01-01, then Howard Hinnant's algorithm.
    qint64 z = days1899 - 25569 + 719468;
    // Floor division, so negative day counts fall in the previous 400-year era.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 yy = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

} // namespace

// Values that are not finite, or more than 3e6 days away from 0, go to the general date formatter.
QString dateText(double days, QChar separator) {
    // The day is the whole part, also before 1899: -1.25 is 29 December 1899, 06:00.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return core::formatDateTime("dd/mm/yyyy", days);
    int y, m, d;
    // Truncation goes toward zero, so −1.25 becomes −1, as the example in the comment above says.
    civilFromDays(qint64(std::trunc(days)), y, m, d);
    QChar buf[10];
    buf[0] = QChar('0' + d / 10);
    buf[1] = QChar('0' + d % 10);
    buf[2] = separator;
    buf[3] = QChar('0' + m / 10);
    buf[4] = QChar('0' + m % 10);
    buf[5] = separator;
    // Years outside 0 to 9999 do not fit four digits and go to the general formatter.
    if (y < 0 || y > 9999) return core::formatDateTime("dd/mm/yyyy", days);
    buf[6] = QChar('0' + y / 1000);
    buf[7] = QChar('0' + y / 100 % 10);
    buf[8] = QChar('0' + y / 10 % 10);
    buf[9] = QChar('0' + y % 10);
    return QString(buf, 10);
}

// Example: with thousands "," and regional decimal ".", the decimal is "."; with thousands "." the
// decimal is ",".
ValueFormatter::ValueFormatter(QChar decimal) {
    const core::Regional& r = core::regional();
    thousand_ = r.thousandSeparator;
    if (!decimal.isNull())
        decimal_ = decimal;
    else
        // Reports write "," for decimals, except where "," already groups thousands.
        decimal_ = thousand_ == QChar(',') ? r.decimalSeparator : QChar(',');
}

namespace {

bool isDatePattern(const QString& p) {
    return p.contains(QLatin1Char('d'), Qt::CaseInsensitive) ||
           p.contains(QLatin1Char('y'), Qt::CaseInsensitive);
}

QString withDecimal(QString s, QChar from, QChar to) {
    if (from != to) s.replace(from, to);
    return s;
}

} // namespace

QString ValueFormatter::format(const Value& value, const QString& pattern) const {
    // An empty value prints as an empty string, whatever the pattern.
    if (value.isEmpty()) return {};
    const QChar regionalDecimal = core::regional().decimalSeparator;
    if (pattern.isEmpty()) {
        switch (value.type()) {
        case Value::Type::Text:
            return value.text();
        case Value::Type::Date:
            return dateText(value.days(), core::regional().dateSeparator);
        case Value::Type::Number:
            // floatToText writes the regional decimal, which is then swapped for this formatter's
            // decimal.
            return withDecimal(core::floatToText(value.toNumber()), regionalDecimal, decimal_);
        case Value::Type::Null:
            return {};
        }
    }
    // Any "d" or "y" in the pattern, in either case, makes it a date pattern.
    if (isDatePattern(pattern)) {
        if (value.isText()) return value.text();
        // The plain dd/mm/yyyy pattern takes the fast dateText path with the regional separator.
        if (pattern == QLatin1String("dd/mm/yyyy"))
            return dateText(value.toNumber(), core::regional().dateSeparator);
        return core::formatDateTime(pattern, value.toNumber());
    }
    if (value.isText()) {
        // A number held as text still takes the number format; other text prints as is.
        bool ok = false;
        // Surrounding spaces are ignored, so " 12.5 " is still formatted as a number.
        const double n = value.text().trimmed().toDouble(&ok);
        if (!ok) return value.text();
        return withDecimal(core::formatFloat(pattern, n), regionalDecimal, decimal_);
    }
    return withDecimal(core::formatFloat(pattern, value.toNumber()), regionalDecimal, decimal_);
}

// ---- report ----

void Report::setDataSet(const QString& name, std::shared_ptr<const DataSource> source) {
    // Names are stored upper-case, so lookups by name ignore case.
    dataSets_.insert(name.toUpper(), std::move(source));
}

BuiltReportPtr Report::build(QDateTime moment) const {
    // An invalid moment means the build uses the current date and time.
    if (!moment.isValid()) moment = QDateTime::currentDateTime();
    Paginator::Inputs in;
    in.layout = &layout;
    in.master = master_.get();
    // The paginator receives raw pointers. The shared pointers held by the Report keep the sources
    // alive until run() returns.
    for (auto it = dataSets_.begin(); it != dataSets_.end(); ++it)
        in.dataSets.insert(it.key(), it.value().get());
    in.variables = variables_;
    in.moment = moment;
    return std::make_shared<const BuiltReport>(Paginator(in).run());
}

} // namespace report
