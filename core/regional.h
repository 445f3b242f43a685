#pragma once
// Regional settings that number and date texts depend on. They come from the system
// locale; an optional [regional] section of wivsar.ini overrides single values
// (keys decimal, thousand, date, time, shortdays, shortmonths: the two lists as
// comma-separated names, Sunday and January first; a separator may be written in double
// quotes, so that a blank can be given). Tests install an override.
#include <optional>

#include <QChar>
#include <QStringList>

#include "ini_file.h"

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

// `base` with the values of the [regional] section of `file` applied; values that are
// missing or unusable (a list of the wrong length, a separator of several characters)
// leave the base value as it is. The decimal and thousands separators never end up equal.
Regional withRegionalSection(Regional base, const IniFile& file);

// Tests: fix the settings; std::nullopt returns to the system's.
void setRegionalOverride(std::optional<Regional> settings);

// English-style settings for tests, so results do not depend on the machine's locale:
// "," thousands, "." decimals, "/" dates, ":" times, Sun..Sat, Jan..Dec.
Regional testRegional();

} // namespace core
