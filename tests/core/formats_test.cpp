/*
 * Checks the core number and date conversions under fixed regional settings: pattern formatting of
 * floats and date-times, the day-count date values, the staged reading of date text, and the plain
 * float-to-text and text-to-float conversions. Each test starts from the CoreTest fixture's test
 * settings. A call to setRegionalOverride part-way through a test changes every later check in
 * that test, so those calls come after the table of cases. Each table row carries a SCOPED_TRACE,
 * so a failing row names its pattern or text.
 */
#include <cmath>
#include <limits>

#include "core/error.h"
#include "core/formats.h"
#include "test_support.h"

namespace {

using namespace core;

// Indonesian settings: the separators the other way round, Indonesian names.
Regional indonesian() {
    // Starts from the fixture's test settings, so only the number separators and the names differ;
    // the date and time separators stay as the test settings have them.
    Regional r = testRegional();
    r.decimalSeparator = ',';
    r.thousandSeparator = '.';
    // Seven short day names starting with Sunday: the FormatDateTime test expects 17 August 2026,
    // a Monday, to show as the second entry, and August as the eighth month name.
    r.shortDayNames = {"Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"};
    r.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                         "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    return r;
}

class FormatsTest : public CoreTest {};

TEST_F(FormatsTest, FormatFloat) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // The expected texts show how the pattern characters work: ',' in the integer part asks for
    // grouping, '0' is a digit that is always shown and '#' one that is shown only when
    // significant. So ',0.##' gives up to two decimals without trailing zeros (1234567.5 gives
    // '.5', 0 gives '0'), while '0.00' always gives two. Rounding follows the decimal value as
    // written: 1234.565 gives .57 although the stored double lies just below it. Halves go away
    // from zero (2.5 to 3, -2.5 to -3), and -0.004 gives '0' with no sign.
    const Case cases[] = {
        // The list totals and grid amounts of the entry and authorisation windows.
        {"#,0", 1234567.6, "1,234,568"},
        {"#,0", 2500, "2,500"},
        {",0.##", 1234.56, "1,234.56"},
        {"#,0", 1234.56, "1,235"},
        {",0.##", 1234567.5, "1,234,567.5"},
        {",0.##", 0, "0"},
        {",0.##", -1234.567, "-1,234.57"},
        {",0.##", 1000000, "1,000,000"},
        {",0.##", 999, "999"},
        {",0.##", 0.1 + 0.2, "0.3"},
        {",0.##", 1234.565, "1,234.57"}, // rounds as written, not as stored in binary
        {",0.##", 0.005, "0.01"},
        {",0.##", -0.004, "0"}, // no "-0"
        {",0.##", 12345678901.25, "12,345,678,901.25"},
        {"#,0", 1234.5, "1,235"}, // half away from zero
        {"#,0", -1234.5, "-1,235"},
        {"#,0", 999.5, "1,000"},
        {"#,0", 0.4, "0"},
        {"#,0", 0, "0"},
        {"0.00", 2.5, "2.50"},
        {"0.00", -0.001, "0.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
    };
    // Each row is checked on its own, so one failing row does not hide the others; std::to_string
    // in the trace shows the value with six decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(formatFloat(c.pattern, c.value), c.expected);
    }
    // The Indonesian settings stay in force for the rest of this test. The pattern's ',' and '.'
    // still mean grouping and decimal point, but the regional characters are written, so 1234567.5
    // gets dots between the groups and a comma before the 5.
    setRegionalOverride(indonesian());
    EXPECT_EQ(formatFloat(",0.##", 1234567.5), "1.234.567,5");
    EXPECT_EQ(formatFloat("#,0", 1234.5), "1.235");
}

TEST_F(FormatsTest, FormatDateTime) {
    // Friday 3 April 2026, 09:05:07.040. Every field has a single digit, so padded and unpadded
    // patterns give different text and the milliseconds need padding to three digits.
    const QDateTime friday(QDate(2026, 4, 3), QTime(9, 5, 7, 40));
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // The cases expect 'mm' to mean the month, except directly after an hour field where it means
    // the minute ('hh:ss mm' shows month 04 because the seconds come in between). They also expect
    // 'nn' always to be the minute, letter case not to matter, 'zzz' to be the milliseconds padded
    // to three digits, and text in single or double quotes to pass through unchanged.
    const Case cases[] = {
        {"dd/mm/yyyy", "03/04/2026"},
        {"mm/dd/yyyy", "04/03/2026"},
        {"d/m/yy", "3/4/26"},
        {"ddd dd mmm yyyy (hh:mm:ss)", "Fri 03 Apr 2026 (09:05:07)"},
        {"hh:nn", "09:05"},
        {"h:m:s", "9:5:7"}, // "m" after an hour is the minute
        {"yyyy-mm-dd hh:mm", "2026-04-03 09:05"},
        {"hh:ss mm", "09:07 04"}, // ...but only right after it
        {"DD/MM/YYYY", "03/04/2026"},
        {"hh:nn:ss.zzz", "09:05:07.040"},
        {"'Tgl' dd \"mm\"", "Tgl 03 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(c.pattern, friday), c.expected);
    }
    // A date value (a day count with a fraction) is accepted in place of a QDateTime and gives the
    // same text; an invalid QDateTime gives an empty string.
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", toDateValue(friday)), "03/04/2026 09:05");
    EXPECT_EQ(formatDateTime("dd/mm/yyyy", QDateTime()), QString());

    // With '-' as the date separator and '.' as the time separator, a pattern's '/' and ':' are
    // written as those characters, and day and month names come from the regional lists.
    Regional dashes = indonesian();
    dashes.dateSeparator = '-';
    dashes.timeSeparator = '.';
    setRegionalOverride(dashes);
    EXPECT_EQ(formatDateTime("ddd dd mmm yyyy (hh:mm:ss)",
                             QDateTime(QDate(2026, 8, 17), QTime(23, 59, 1))),
              "Sen 17 Agu 2026 (23.59.01)");
    // Only the separator changes; the order of the fields stays as the pattern gives it, month
    // first here.
    EXPECT_EQ(formatDateTime("mm/dd/yyyy", friday), "04-03-2026");
}

TEST_F(FormatsTest, DateValues) {
    // Date values count days from 30 December 1899, so 1 January 1900 is 2. The time of day is the
    // fraction: 18:00 adds 0.75 and 06:00 adds 0.25.
    EXPECT_EQ(toDateValue(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(toDateValue(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(toDateValue(QDate(2026, 4, 3)), 46115);
    EXPECT_EQ(toDateValue(QDateTime(QDate(2026, 4, 3), QTime(18, 0))), 46115.75);
    // dateOf drops the fraction, so 46115.999 is still 3 April and not rounded up to the next day.
    EXPECT_EQ(dateOf(46115.999), QDate(2026, 4, 3));
    EXPECT_EQ(dateTimeOf(46115.25), QDateTime(QDate(2026, 4, 3), QTime(6, 0)));
    // Before the epoch the fraction still counts from midnight.
    EXPECT_EQ(dateTimeOf(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The reverse conversion must give back -1.25, so both directions split whole days and
    // fraction the same way.
    EXPECT_EQ(toDateValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // A fraction a hair below a whole day is the next midnight, not 23:59:59.999.
    EXPECT_EQ(dateTimeOf(46115.9999999999), QDateTime(QDate(2026, 4, 4), QTime(0, 0)));
    // NaN and a day count far outside the range of dates give an invalid QDateTime instead of an
    // exception.
    EXPECT_FALSE(dateTimeOf(std::nan("")).isValid());
    EXPECT_FALSE(dateTimeOf(1e12).isValid());

    // Round trips to the millisecond: the last millisecond of a year, one millisecond after
    // midnight on 1 March 1900, and a leap day. Each must come back equal, milliseconds included.
    for (const QDateTime& moment : {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                                    QDateTime(QDate(1900, 3, 1), QTime(0, 0, 0, 1)),
                                    QDateTime(QDate(2000, 2, 29), QTime(12, 34, 56, 789))}) {
        SCOPED_TRACE(moment.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(dateTimeOf(toDateValue(moment)), moment);
    }
}

TEST_F(FormatsTest, TextToDateStages) {
    struct Case {
        const char* text;
        double expected;
    };
    // The order of stages these cases expect: first ISO 8601 with an optional time, then
    // day/month/year with the regional separator, a four-digit year, optional surrounding blanks
    // and an optional time, and last a plain number read as a day count.
    const Case cases[] = {
        {"2026-04-03", 46115}, // ISO 8601 first
        {"2026-04-03 18:00:00", 46115.75},
        {"2026-04-03T06:00", 46115.25},
        {"03/04/2026", 46115}, // day first, always
        {" 3/4/2026 ", 46115},
        {"03/04/2026 18:00", 46115.75},
        {"46115", 46115}, // then a day count
        {"46115.5", 46115.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(textToDate(c.text), c.expected);
    }

    // Every text that fails, at whatever stage, gives the same message naming the text. The cases
    // include impossible dates (30 and 31 February), hour 25, a two-digit year, '-' while the
    // separator is '/', and a number as large as 99999999.
    for (const char* text : {"abc", "", "2026-02-30", "31/02/2026", "03-04-2026",
                             "2026-04-03 25:00", "03/04/26", "99999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(messageOf<ConvertError>([&] { textToDate(text); }),
                  QStringLiteral("'%1' is not a valid date").arg(text));
    }

    // With '-' as the regional date separator, '/' is still read and ISO text is still tried
    // first, so '2026-04-03' is not read as day 2026. One text may not mix the two separators.
    Regional dashes = testRegional();
    dashes.dateSeparator = '-';
    setRegionalOverride(dashes);
    EXPECT_EQ(textToDate("03-04-2026"), 46115);
    EXPECT_EQ(textToDate("03/04/2026"), 46115); // as the web service writes it
    EXPECT_EQ(textToDate("2026-04-03"), 46115);
    EXPECT_THROW(textToDate("03-04/2026"), ConvertError);
}

TEST_F(FormatsTest, ShortTextToDateReadsDayFirstOnly) {
    // shortTextToDate reads only the day/month/year form with a four-digit year. For anything
    // else, ISO text and day counts included, it gives an empty optional instead of throwing.
    EXPECT_EQ(shortTextToDate("03/04/2026"), std::optional<DateTimeValue>(46115));
    EXPECT_EQ(shortTextToDate(" 3/4/2026 "), std::optional<DateTimeValue>(46115));
    for (const char* text : {"", "2026-04-03", "46115", "31/02/2026", "03/04/26", "03/04"})
        EXPECT_FALSE(shortTextToDate(text).has_value()) << text;
}

TEST_F(FormatsTest, FloatToText) {
    struct Case {
        double value;
        const char* expected;
    };
    // Up to 15 significant digits are kept ('0.333333333333333'; 0.1 + 0.2 gives '0.3'). The
    // exponent form with 'E' is used from 1e15 upward and below 0.0001. Minus zero is written as
    // '0' and infinity as 'INF'.
    const Case cases[] = {
        {1.5, "1.5"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {-0.5, "-0.5"},
        {0, "0"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(floatToText(c.value), c.expected);
    }
    setRegionalOverride(indonesian());
    // No grouping is added: only the decimal point becomes the regional comma.
    EXPECT_EQ(floatToText(1234.5), "1234,5");
}

TEST_F(FormatsTest, TextToFloat) {
    EXPECT_EQ(textToFloat("1.5"), 1.5);
    EXPECT_EQ(textToFloat(" -2 "), -2);
    EXPECT_EQ(textToFloat("1e3"), 1000);
    EXPECT_EQ(textToFloat(".25"), 0.25);
    // Under the test settings a comma is neither decimal point nor grouping. NaN, infinity,
    // overflow ('1e999') and hex text are all refused with the same message naming the text.
    for (const char* text : {"abc", "", "2,5", "1.2.3", "1,000", "nan", "inf", "1e999", "0x10"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(messageOf<ConvertError>([&] { textToFloat(text); }),
                  QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    setRegionalOverride(indonesian());
    // Under the Indonesian settings the comma reads as the decimal point.
    EXPECT_EQ(textToFloat("2,5"), 2.5);
    EXPECT_EQ(textToFloat("2.5"), 2.5); // "." is always understood
}

} // namespace
