// The report formats: rounding, separators (with the rule for a "," thousands
// separator), dates, and nulls printing nothing.
#include <QTest>

#include "core/regional.h"
#include "core/report/report.h"
#include "test_classes.h"

using namespace report;

// Lets report::Value be stored in QTest data columns.
Q_DECLARE_METATYPE(report::Value)

namespace {
// Copies the test regional settings and replaces only the thousands and decimal separators.
core::Regional withSeparators(QChar thousand, QChar decimal) {
    core::Regional r = core::testRegional();
    r.thousandSeparator = thousand;
    r.decimalSeparator = decimal;
    return r;
}
} // namespace

class FormatsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row sets its own override, so clearing it after each test leaves later tests on the
    // default settings.
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    void format_data() {
        QTest::addColumn<QString>("regional"); // thousands and decimal separators
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // The cooperative's own settings: "." thousands, "," decimals.
        QTest::newRow("whole, rounded half away") << ".," << Value(1234.5) << "#,0"
                                                  << "1.235";
        QTest::newRow("negative whole") << ".," << Value(-1234.5) << "#,0"
                                        << "-1.235";
        // -0.4 rounds to 0, and the result is printed without a minus sign.
        QTest::newRow("rounds to zero without sign") << ".," << Value(-0.4) << "#,0"
                                                     << "0";
        // ",0.##" allows up to two decimals and drops trailing zeros, so 1234567.5 shows one
        // decimal and 1000.0 below shows none.
        QTest::newRow("up to two decimals") << ".," << Value(1234567.5) << ",0.##"
                                            << "1.234.567,5";
        QTest::newRow("two decimals rounded") << ".," << Value(1234.565) << ",0.##"
                                              << "1.234,57";
        QTest::newRow("no decimals when whole") << ".," << Value(1000.0) << ",0.##"
                                                << "1.000";
        // "#,0.00" always shows two decimals, so 0.005 rounds up to "0,01".
        QTest::newRow("fixed two decimals") << ".," << Value(0.005) << "#,0.00"
                                            << "0,01";
        // With an empty pattern, the decimal mark still follows the settings but there is no
        // grouping.
        QTest::newRow("plain number") << ".," << Value(1.5) << ""
                                      << "1,5";
        QTest::newRow("plain whole number, no grouping") << ".," << Value(123456.0) << ""
                                                         << "123456";
        // Text that reads as a number is formatted as one, while other text passes through
        // unchanged.
        QTest::newRow("number held as text") << ".," << Value("2500") << "#,0"
                                             << "2.500";
        QTest::newRow("other text as it is") << ".," << Value("ABC") << "#,0"
                                             << "ABC";
        // A null prints nothing under any pattern, and so does empty text.
        QTest::newRow("null prints nothing") << ".," << Value() << "#,0"
                                             << "";
        QTest::newRow("null date prints nothing") << ".," << Value() << "dd/mm/yyyy"
                                                  << "";
        QTest::newRow("empty text prints nothing") << ".," << Value("") << ""
                                                   << "";
        QTest::newRow("date") << ".," << Value::date(46000) << "dd/mm/yyyy"
                              << "09/12/2025";
        // The fraction is a time of day, and a date-only pattern drops it.
        QTest::newRow("date with a time") << ".," << Value::date(46000.75) << "dd/mm/yyyy"
                                          << "09/12/2025";
        // A date still prints as a date when there is no pattern.
        QTest::newRow("date without a format") << ".," << Value::date(1) << ""
                                               << "31/12/1899";
        // A plain number under a date pattern is read as a day count, giving the same text as
        // Value::date(46000).
        QTest::newRow("day count under a date format") << ".," << Value(46000.0) << "dd/mm/yyyy"
                                                       << "09/12/2025";
        QTest::newRow("leap day") << ".," << Value::date(45351) << "dd/mm/yyyy"
                                  << "29/02/2024";
        // Negative day counts go back before day 0, so -1 lands two days before day 1.
        QTest::newRow("before 1900") << ".," << Value::date(-1) << "dd/mm/yyyy"
                                     << "29/12/1899";
        // Before 1899 the time still counts forward from the day's midnight.
        QTest::newRow("before 1900 with a time") << ".," << Value::date(-1.25) << "dd/mm/yyyy"
                                                 << "29/12/1899";
        // -0.5 has whole part 0, so it prints day 0 rather than day -1.
        QTest::newRow("the evening before the epoch") << ".," << Value::date(-0.5) << ""
                                                      << "30/12/1899";
        // English settings: "," already groups thousands, so decimals keep the system's ".".
        QTest::newRow("comma thousands keep the point") << ",." << Value(1234.5) << ",0.##"
                                                        << "1,234.5";
        QTest::newRow("comma thousands, whole") << ",." << Value(1234.5) << "#,0"
                                                << "1,235";
        QTest::newRow("comma thousands, fixed") << ",." << Value(2.5) << "#,0.00"
                                                << "2.50";
        // Blank thousands with a "." decimal point: the reports' "," holds.
        QTest::newRow("blank thousands") << " ." << Value(1234.5) << ",0.##"
                                         << "1 234,5";
    }
    // Applies the row's two separators and then formats with a formatter that fixes no decimal
    // mark of its own.
    void format() {
        QFETCH(QString, regional);
        QFETCH(Value, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        core::setRegionalOverride(withSeparators(regional[0], regional[1]));
        QCOMPARE(ValueFormatter().format(value, pattern), expected);
    }

    void layoutMayFixTheDecimalSeparator() {
        core::setRegionalOverride(withSeparators(',', '.'));
        // Passing ',' to the formatter sets the decimal mark even though the settings also use ','
        // for thousands, overriding the rule above: 1.25 gives "1,25".
        QCOMPARE(ValueFormatter(QChar(',')).format(Value(1.25), "#,0.00"), QString("1,25"));
    }

    // One cell joins several parts, and the cell's pattern applies to the number part.
    void trimmedPartsAndJoinedValues() {
        core::setRegionalOverride(withSeparators('.', ','));
        Layout l;
        l.addBand(BandKind::MasterData, 16)
            .cells.push_back(Cell{0, 0, 200, 16}.formatted(",0.##").with(
                {field("n"), text(" "), field("s").trim(), text("|"), field("missing")}));
        Report rep;
        rep.layout = l;
        rep.setMasterData(std::make_shared<ValuesSource>(
            QStringList{"N", "S", "MISSING"},
            std::vector<std::vector<Value>>{{Value(1500.25), Value("  x  "), Value()}}));
        const BuiltReportPtr b = rep.build();
        // 1500.25 gives "1.500,25", the trim removes both spaces around "x", and the null MISSING
        // value prints nothing, so the text ends with "|".
        QCOMPARE(b->pages[0].texts[0].text, QString("1.500,25 x|"));
        QVERIFY(!b->pages[0].texts[0].hasNumber); // joined text is no longer a number
    }
};

// Registers the class with the shared test runner.
REGISTER_TEST(FormatsTest);
#include "test_formats.moc"
