#include "regional.h"

#include <QLocale>

namespace core {
namespace {

std::optional<Regional>& overrideSettings() {
    static std::optional<Regional> settings;
    return settings;
}

// The first character after the hours in the locale's short time format ("HH.mm" -> '.').
QChar timeSeparatorOf(const QString& format) {
    int at = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (at < 0) return QLatin1Char(':');
    while (at < format.size() && format[at].toLower() == QLatin1Char('h'))
        ++at;
    if (at < format.size() && !format[at].isLetter() && format[at] != QLatin1Char('\''))
        return format[at];
    return QLatin1Char(':');
}

// A separator from the file: one character. The file reader has already taken off the
// quotes a blank is written in.
std::optional<QChar> separatorValue(const QString& value) {
    if (value.size() != 1) return std::nullopt;
    return value[0];
}

std::optional<QStringList> namesValue(const QString& value, int count) {
    QStringList names = value.split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    if (names.size() != count || names.contains(QString())) return std::nullopt;
    return names;
}

} // namespace

Regional systemRegional() {
    const QLocale locale = QLocale::system();
    Regional settings;
    if (!locale.decimalPoint().isEmpty()) settings.decimalSeparator = locale.decimalPoint()[0];
    if (!locale.groupSeparator().isEmpty()) settings.thousandSeparator = locale.groupSeparator()[0];
    settings.timeSeparator = timeSeparatorOf(locale.timeFormat(QLocale::ShortFormat));
    // Qt counts the days from Monday (1) to Sunday (7); the system's lists begin on Sunday.
    settings.shortDayNames << locale.dayName(7, QLocale::ShortFormat);
    for (int day = 1; day <= 6; ++day)
        settings.shortDayNames << locale.dayName(day, QLocale::ShortFormat);
    for (int month = 1; month <= 12; ++month)
        settings.shortMonthNames << locale.monthName(month, QLocale::ShortFormat);
    return settings;
}

Regional withRegionalSection(Regional base, const IniFile& file) {
    const QString section = QStringLiteral("regional");
    auto read = [&](const char* key) { return file.readString(section, QLatin1String(key)); };
    const QChar decimal = base.decimalSeparator, thousand = base.thousandSeparator;
    const auto newDecimal = separatorValue(read("decimal"));
    const auto newThousand = separatorValue(read("thousand"));
    if (newDecimal) base.decimalSeparator = *newDecimal;
    if (newThousand) base.thousandSeparator = *newThousand;
    // One character for both would make number texts ambiguous: a separator the section
    // leaves out gives way (decimal="," on an English system swaps the two); two equal
    // values in the section are both ignored.
    if (base.decimalSeparator == base.thousandSeparator) {
        if (newDecimal && newThousand) {
            base.decimalSeparator = decimal;
            base.thousandSeparator = thousand;
        } else if (newDecimal) {
            base.thousandSeparator = decimal;
        } else {
            base.decimalSeparator = thousand;
        }
    }
    if (auto c = separatorValue(read("date"))) base.dateSeparator = *c;
    if (auto c = separatorValue(read("time"))) base.timeSeparator = *c;
    if (auto names = namesValue(read("shortdays"), 7)) base.shortDayNames = *names;
    if (auto names = namesValue(read("shortmonths"), 12)) base.shortMonthNames = *names;
    return base;
}

const Regional& regional() {
    if (overrideSettings()) return *overrideSettings();
    static const Regional settings = withRegionalSection(systemRegional(), IniFile());
    return settings;
}

void setRegionalOverride(std::optional<Regional> settings) {
    overrideSettings() = std::move(settings);
}

Regional testRegional() {
    Regional settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.thousandSeparator = QLatin1Char(',');
    settings.dateSeparator = QLatin1Char('/');
    settings.timeSeparator = QLatin1Char(':');
    settings.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    settings.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return settings;
}

} // namespace core
