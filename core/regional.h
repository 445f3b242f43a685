#pragma once
// Regional settings that number and date texts depend on. They come from the system
// locale; an optional [regional] section of wivsar.ini overrides single values
// (keys decimal, thousand, date, time, shortdays, shortmonths: the two lists as
// comma-separated names, Sunday and January first). Tests install an override.
#include <optional>

#include <QChar>
#include <QStringList>

namespace core {

struct Regional {
    QChar decimalSeparator{'.'};
    QChar thousandSeparator{','};
    QChar dateSeparator{'/'}; // Linux locales define none; "/" as the system uses it
    QChar timeSeparator{':'};
    QStringList shortDayNames;   // 7 names, Sunday first
    QStringList shortMonthNames; // 12 names, January first
};

// The settings in force: the override when one is set, else the system locale with the
// [regional] section of wivsar.ini applied (read once per process).
const Regional& regional();

// From the system locale alone.
Regional systemRegional();

// Tests: fix the settings; std::nullopt returns to the system's.
void setRegionalOverride(std::optional<Regional> settings);

// English-style settings used by the tests of the Parts' examples:
// "," thousands, "." decimals, "/" dates, ":" times, Sun..Sat, Jan..Dec.
Regional testRegional();

} // namespace core
