/*
 * Checks the regional settings: the system's own settings, the [regional] section of wivsar.ini
 * laid over a base, and the override the other tests rely on. A section value replaces one setting
 * only when it is usable: a single-character separator, exactly seven day names, or exactly twelve
 * non-empty month names. If the decimal and thousands separators would end up equal, the one the
 * section did not give takes the other's old value. If the section gives both with the same value,
 * both are ignored.
 */
#include "core/regional.h"
#include "test_support.h"

namespace {

using namespace core;

class RegionalTest : public CoreTest {};

TEST_F(RegionalTest, SystemSettingsAreComplete) {
    // Whatever machine runs the test, the system settings must give all names, '/' as the date
    // separator and two different number separators.
    const Regional r = systemRegional();
    EXPECT_EQ(r.shortDayNames.size(), 7);
    EXPECT_EQ(r.shortMonthNames.size(), 12);
    EXPECT_EQ(r.dateSeparator, QChar('/'));
    EXPECT_FALSE(r.decimalSeparator.isNull());
    EXPECT_NE(r.decimalSeparator, r.thousandSeparator);
}

TEST_F(RegionalTest, SectionOverridesSingleValues) {
    // The quotes keep a blank as the thousands separator, and the blanks after the commas of a
    // name list are trimmed.
    writeIni("[regional]\n"
             "decimal=,\n"
             "thousand=\" \"\n"
             "time=.\n"
             "shortdays=Min, Sen, Sel, Rab, Kam, Jum, Sab\n"
             "shortmonths=Jan,Feb,Mar,Apr,Mei,Jun,Jul,Agu,Sep,Okt,Nov,Des\n");
    const Regional r = withRegionalSection(testRegional(), IniFile());
    EXPECT_EQ(r.decimalSeparator, QChar(','));
    EXPECT_EQ(r.thousandSeparator, QChar(' '));
    EXPECT_EQ(r.dateSeparator, QChar('/')); // not in the section
    EXPECT_EQ(r.timeSeparator, QChar('.'));
    EXPECT_EQ(r.shortDayNames.first(), "Min");
    EXPECT_EQ(r.shortMonthNames.at(7), "Agu");
}

TEST_F(RegionalTest, UnusableValuesAreIgnored) {
    // ',,' is two characters, an empty date separator is no character, three day names are too
    // few, and the month list has an empty entry, so each setting keeps its base value.
    writeIni(
        "[regional]\ndecimal=,,\ndate=\nshortdays=a,b,c\nshortmonths=1,2,3,4,5,6,7,8,9,10,,12\n");
    const Regional r = withRegionalSection(testRegional(), IniFile());
    const Regional base = testRegional();
    EXPECT_EQ(r.decimalSeparator, base.decimalSeparator);
    EXPECT_EQ(r.dateSeparator, base.dateSeparator);
    EXPECT_EQ(r.shortDayNames, base.shortDayNames);
    EXPECT_EQ(r.shortMonthNames, base.shortMonthNames);
}

// Base: "." decimals, "," thousands.
TEST_F(RegionalTest, SeparatorsNeverEndUpEqual) {
    struct Case {
        const char* section;
        char decimal, thousand;
    };
    const Case cases[] = {
        {"decimal=,\n", ',', '.'}, // the other one gives way
        {"thousand=.\n", ',', '.'},
        {"decimal=,\nthousand=,\n", '.', ','}, // both equal: both ignored
        {"decimal=,\nthousand=\" \"\n", ',', ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeIni(QByteArray("[regional]\n") + c.section);
        const Regional r = withRegionalSection(testRegional(), IniFile());
        EXPECT_EQ(r.decimalSeparator, QChar(c.decimal));
        EXPECT_EQ(r.thousandSeparator, QChar(c.thousand));
    }
}

TEST_F(RegionalTest, OverrideIsInForceUntilCleared) {
    Regional odd = testRegional();
    odd.decimalSeparator = ';';
    // The override replaces what regional() returns; after it is cleared, the settings without the
    // override still have twelve month names.
    setRegionalOverride(odd);
    EXPECT_EQ(regional().decimalSeparator, QChar(';'));
    setRegionalOverride(std::nullopt);
    EXPECT_EQ(regional().shortMonthNames.size(), 12);
}

} // namespace
