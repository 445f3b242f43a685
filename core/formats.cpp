#include "formats.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <QLocale>
#include <QRegularExpression>

#include "error.h"
#include "regional.h"

namespace core {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// 1 January 0001 and 1 January 10000, the range the system's dates cover.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;

// A number as at most 15 significant decimal digits: value = 0.digits * 10^exponent.
// Working on these digits rather than on the binary value makes 1234.565 round the way
// it reads (to 1234.57), as the system's number texts always have.
struct Decimal {
    bool negative = false;
    std::string digits; // no trailing zeros; empty for zero
    int exponent = 0;
};

Decimal decimalOf(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer); // "d.dddddddddddddde[+-]xx"
    d.digits = text.substr(0, 1) + text.substr(2, 14);
    d.exponent = std::stoi(text.substr(text.find('e') + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero so that `decimals` digits remain after the point.
void roundTo(Decimal& d, int decimals) {
    const int keep = d.exponent + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0)
            ++d.digits[i];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Digit i of the number counted from the first one before the point (i < 0: after it).
char digitAt(const Decimal& d, int position) {
    const int index = d.exponent - 1 - position;
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[index];
}

QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString padded(int number, int width) {
    return QString::number(number).rightJustified(width, '0');
}

QString nameAt(const QStringList& names, int index, const QString& fallback) {
    return index >= 0 && index < names.size() ? names[index] : fallback;
}

bool validTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::optional<DateTimeValue> dateTimeValue(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0, int ms = 0) {
    const QDate date(year, month, day);
    if (!date.isValid() || !validTime(hour, minute, second)) return std::nullopt;
    const double days = toDateValue(date);
    const double time = ((hour * 60 + minute) * 60 + second) * 1000.0 + ms;
    // as toDateValue(QDateTime) counts it, without the time zone a QDateTime looks up
    return days < 0 ? days - time / kMsPerDay : days + time / kMsPerDay;
}

// "yyyy-mm-dd", optionally followed by "T" or a blank and "hh:mm[:ss[.fff]]".
std::optional<DateTimeValue> isoDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString fraction = m.captured(7);
    return dateTimeValue(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                         m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         fraction.isEmpty() ? 0 : fraction.leftJustified(3, '0').toInt());
}

// "dd/mm/yyyy" with the regional date separator, optionally followed by "hh:nn[:ss]".
// "/" is understood with any regional separator: the web service writes its dates so.
// Grids convert a date text per cell, so the pattern is built again only when the
// separators change (one per thread: the web service converts on several).
const QRegularExpression& shortDatePattern() {
    thread_local QString builtFor;
    thread_local QRegularExpression pattern;
    const QString separators = QString(regional().dateSeparator) + regional().timeSeparator;
    if (separators != builtFor) {
        const QString date = QRegularExpression::escape(separators.left(1));
        const QString time = QRegularExpression::escape(separators.mid(1));
        pattern.setPattern(
            QStringLiteral(
                R"(^(\d{1,2})(/|%1)(\d{1,2})\2(\d{4})(?:\s+(\d{1,2})%2(\d{1,2})(?:%2(\d{1,2}))?)?$)")
                .arg(date, time));
        builtFor = separators;
    }
    return pattern;
}

// "dd/mm/yyyy" in ASCII digits, as the web service writes every date: read without the
// pattern, since answers and grids read tens of thousands of them.
std::optional<DateTimeValue> serviceDate(const QString& text) {
    if (text.size() != 10 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/'))
        return std::nullopt;
    int parts[3] = {};
    const int starts[3] = {0, 3, 6}, lengths[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') return std::nullopt;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    return dateTimeValue(parts[2], parts[1], parts[0]);
}

std::optional<DateTimeValue> shortDate(const QString& text) {
    if (auto value = serviceDate(text)) return value;
    const QRegularExpressionMatch m = shortDatePattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    return dateTimeValue(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(1).toInt(),
                         m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
}

std::optional<DateTimeValue> dayCount(const QString& text) {
    try {
        const double days = textToFloat(text);
        if (days >= kFirstDay && days < kEndDay) return days;
    } catch (const ConvertError&) {
    }
    return std::nullopt;
}

} // namespace

DateTimeValue toDateValue(const QDate& date) {
    return date.isValid() ? static_cast<double>(kEpoch.daysTo(date)) : 0;
}

DateTimeValue toDateValue(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0;
    const double days = toDateValue(dateTime.date());
    const double time = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from midnight: -1.25 is
    // 29 December 1899, 06:00.
    return days < 0 ? days - time : days + time;
}

namespace {
// The day and the milliseconds into it; false outside the years 1 to 9999.
bool splitDays(DateTimeValue value, QDate& day, int& ms) {
    if (!std::isfinite(value) || value < kFirstDay || value >= kEndDay) return false;
    double days = std::trunc(value);
    qint64 millis = std::llround(std::fabs(value - days) * kMsPerDay);
    if (millis >= static_cast<qint64>(kMsPerDay)) { // rounded up to the next midnight
        millis = 0;
        days += value < 0 ? -1 : 1;
    }
    day = kEpoch.addDays(static_cast<qint64>(days));
    ms = static_cast<int>(millis);
    return true;
}
} // namespace

// Without a QDateTime, whose local time costs a time-zone lookup: reports and answers
// turn tens of thousands of dates.
QDate dateOf(DateTimeValue value) {
    QDate day;
    int ms = 0;
    return splitDays(value, day, ms) ? day : QDate();
}

QDateTime dateTimeOf(DateTimeValue value) {
    QDate day;
    int ms = 0;
    if (!splitDays(value, day, ms)) return {};
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(ms));
}

QString formatFloat(const QString& pattern, double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    const int point = pattern.indexOf('.');
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouped = whole.contains(',');
    const int minWhole = static_cast<int>(whole.count('0'));
    const int minDecimals = static_cast<int>(fraction.count('0'));
    const int maxDecimals = minDecimals + static_cast<int>(fraction.count('#'));

    Decimal d = decimalOf(value);
    roundTo(d, maxDecimals);
    const Regional& r = regional();

    QString text;
    const int wholeDigits = std::max(d.exponent, minWhole);
    for (int position = wholeDigits - 1; position >= 0; --position) {
        text += QLatin1Char(digitAt(d, position));
        if (grouped && position > 0 && position % 3 == 0 && !r.thousandSeparator.isNull())
            text += r.thousandSeparator;
    }
    QString decimals;
    for (int i = 1; i <= maxDecimals; ++i)
        decimals += QLatin1Char(digitAt(d, -i));
    while (decimals.size() > minDecimals && decimals.endsWith('0'))
        decimals.chop(1);
    if (!decimals.isEmpty()) text += r.decimalSeparator + decimals;
    // A value that rounds to zero has no sign.
    if (d.negative && !d.digits.empty()) text.prepend('-');
    return text;
}

QString formatDateTime(const QString& pattern, DateTimeValue value) {
    return formatDateTime(pattern, dateTimeOf(value));
}

QString formatDateTime(const QString& pattern, const QDateTime& value) {
    if (!value.isValid()) return {};
    const QDate date = value.date();
    const QTime time = value.time();
    const Regional& r = regional();
    const QLocale c = QLocale::c();
    QString out;
    bool afterHour = false; // "m" right after an hour is the minute
    for (int i = 0; i < pattern.size();) {
        const QChar ch = pattern[i];
        if (ch == '"' || ch == '\'') {
            const int end = pattern.indexOf(ch, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (ch == '/' || ch == ':') {
            out += ch == '/' ? r.dateSeparator : r.timeSeparator;
            ++i;
            continue;
        }
        const QChar letter = ch.toLower();
        if (!QStringLiteral("dmyhnsz").contains(letter)) {
            out += ch;
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < pattern.size() && pattern[i + count].toLower() == letter)
            ++count;
        i += count;
        const bool minute = letter == 'n' || (letter == 'm' && afterHour && count <= 2);
        afterHour = letter == 'h';
        if (minute) {
            out += padded(time.minute(), count >= 2 ? 2 : 1);
        } else if (letter == 'd') {
            if (count >= 3)
                out += nameAt(r.shortDayNames, date.dayOfWeek() % 7,
                              c.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            else
                out += padded(date.day(), count);
        } else if (letter == 'm') {
            if (count >= 3)
                out += nameAt(r.shortMonthNames, date.month() - 1,
                              c.monthName(date.month(), QLocale::ShortFormat));
            else
                out += padded(date.month(), count);
        } else if (letter == 'y') {
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
        } else if (letter == 'h') {
            out += padded(time.hour(), count >= 2 ? 2 : 1);
        } else if (letter == 's') {
            out += padded(time.second(), count >= 2 ? 2 : 1);
        } else { // z
            out += padded(time.msec(), count >= 3 ? 3 : 1);
        }
    }
    return out;
}

QString floatToText(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    const Decimal d = decimalOf(value);
    if (d.digits.empty()) return QStringLiteral("0");
    const QChar separator = regional().decimalSeparator;
    const QString digits = QString::fromStdString(d.digits);
    QString text;
    if (d.exponent > 15 || d.exponent < -3) {
        text = digits.left(1);
        if (digits.size() > 1) text += separator + digits.mid(1);
        text += QLatin1Char('E') + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        text = QLatin1Char('0') + separator + QString(-d.exponent, '0') + digits;
    } else {
        text = digits.left(d.exponent).leftJustified(d.exponent, '0');
        if (digits.size() > d.exponent) text += separator + digits.mid(d.exponent);
    }
    return d.negative ? '-' + text : text;
}

double textToFloat(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    QString plain = text.trimmed();
    plain.replace(regional().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double value = shape.match(plain).hasMatch() ? QLocale::c().toDouble(plain, &ok) : 0;
    if (!ok || !std::isfinite(value))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

std::optional<DateTimeValue> shortTextToDate(const QString& text) {
    return shortDate(text.trimmed());
}

DateTimeValue textToDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (auto value = serviceDate(trimmed)) return *value;
    if (auto value = isoDate(trimmed)) return *value;
    if (auto value = shortDate(trimmed)) return *value;
    if (auto value = dayCount(trimmed)) return *value;
    throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

} // namespace core
