#pragma once
// Number and date texts as the system writes and reads them.
//
// A date-time value is a double: days since 30 December 1899, the fraction being the
// time of day (the representation shared with the database layer and the module
// contract).
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace core {

using DateTimeValue = double;

DateTimeValue toDateValue(const QDate& date);
DateTimeValue toDateValue(const QDateTime& dateTime);
QDate dateOf(DateTimeValue value);
QDateTime dateTimeOf(DateTimeValue value); // invalid outside the years 1 to 9999

// Number pattern as the system's formats use it: ",0.##", "#,0", "0.00", "#,##0.00",
// "0" ... A "," anywhere before the decimal point asks for thousands separators;
// "0" after the point is a fixed digit, "#" an optional one. The separators are the
// regional ones. Negative values get a leading "-". Rounding is half away from zero on
// the value written to 15 significant digits (1234.565 -> "1,234.57"); a value that
// rounds to zero has no sign.
QString formatFloat(const QString& pattern, double value);

// Date pattern: "dd/mm/yyyy", "mm/dd/yyyy", "ddd dd mmm yyyy (hh:mm:ss)" ...
// d, dd, ddd (short day name), m, mm, mmm (short month name), yy, yyyy, h, hh, n, nn,
// s, ss, z, zzz; "m"/"mm" right after an hour means minutes. "/" is replaced by the regional
// date separator and ":" by the regional time separator; text in quotes is copied.
QString formatDateTime(const QString& pattern, DateTimeValue value);
QString formatDateTime(const QString& pattern, const QDateTime& value); // invalid: ""

// The value text of a number: shortest general decimal form with at most 15
// significant digits and the regional decimal separator (1.5 -> "1.5", 100 -> "100",
// 0.1 + 0.2 -> "0.3").
QString floatToText(double value);

// Text to number: accepts the regional decimal separator or "."; throws ConvertError.
double textToFloat(const QString& text);

// Only the second stage of textToDate: "dd/mm/yyyy" (day first, the regional date separator
// or "/", an optional "hh:nn[:ss]"); nothing for any other text or a day that does not exist.
std::optional<DateTimeValue> shortTextToDate(const QString& text);

// Text to date, in three stages: ISO 8601 ("yyyy-mm-dd", optionally with a time), then
// "dd/mm/yyyy" with the regional date separator or "/" (an optional "hh:nn[:ss]" may follow),
// then a plain number of days since 30 December 1899; otherwise ConvertError.
// "03/04/2026" always means 3 April 2026.
DateTimeValue textToDate(const QString& text);

} // namespace core
