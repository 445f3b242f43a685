// Filling a table from a web answer, the date box that may be empty and the amount edit.
#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/answer.h"
#include "core/error.h"
#include "core/formats.h"
#include "core/regional.h"
#include "core/ui/amount_edit.h"
#include "core/ui/answer_table.h"
#include "core/ui/date_edit.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/typing_limit.h"
#include "core/ui/upper_case.h"
#include "test_classes.h"

// Checks ui::fillFromAnswer on a ui::MemTable. Fields declared in lower case are filled from
// answer members named in upper case. Text is cut to the field width, and each value is converted
// to the field's type. A fill that fails keeps only the complete rows written before the failing
// one.
class AnswerTableTest : public QObject {
    Q_OBJECT
  private slots:
    // Each test runs with core::testRegional() set as the override. cleanup clears it with
    // std::nullopt so it does not carry into the other test classes in this file.
    void init() { core::setRegionalOverride(core::testRegional()); }
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    void fillsFieldsByNameWithTypesAndWidths() {
        // Only the text field gets a width (4). The date, float and integer fields are declared
        // without one.
        ui::MemTable table({{"notran", ui::FieldType::Text, 4},
                            {"tglbyr", ui::FieldType::DateTime},
                            {"debet", ui::FieldType::Float},
                            {"conbyr", ui::FieldType::Integer}});
        // The first row has a 7-character NOTRAN, a date written as text, a number written as text
        // for DEBET, a plain integer for CONBYR, and a member X that matches no field. The second
        // row holds only nulls and empty strings.
        const auto answer = core::Answer::parse(
            R"([{"NOTRAN":"ABCDEFG","TGLBYR":"2024-03-27","DEBET":"1500.5","CONBYR":3,"X":1},
                {"NOTRAN":null,"TGLBYR":"","DEBET":null,"CONBYR":""}])",
            "/t");
        int visited = 0;
        // The callback runs once per row filled, so two rows in the answer give visited == 2. The
        // empty braces pass no list of member names, so members are matched to fields by name.
        ui::fillFromAnswer(table, answer, {}, [&](const core::Answer&) { ++visited; });
        QCOMPARE(visited, 2);
        QCOMPARE(table.rowCount(), 2);
        // "ABCDEFG" cut to the width of 4 gives "ABCD".
        QCOMPARE(table.textAt(0, 0), QString("ABCD"));
        // The date text "2024-03-27" is stored as the double that core::toDateValue gives for the
        // same day, so the comparison is between doubles.
        QCOMPARE(table.valueAt(0, 1).toDouble(), core::toDateValue(QDate(2024, 3, 27)));
        // The string "1500.5" is converted to a number because DEBET is a Float field.
        QCOMPARE(table.valueAt(0, 2).toDouble(), 1500.5);
        QCOMPARE(table.valueAt(0, 3).toLongLong(), 3);
        // For the row of nulls and empty strings, a cell passes if it is invalid, null or shows
        // empty text. Any one of the three is accepted.
        for (int c = 0; c < 4; ++c)
            QVERIFY(!table.valueAt(1, c).isValid() || table.valueAt(1, c).isNull() ||
                    table.textAt(1, c).isEmpty());
    }

    void namedMembersAndItemsOfAnObjectAlike() {
        // A field of width 1 is enough for the one-letter codes used below.
        ui::MemTable table({{"kode", ui::FieldType::Text, 1}, {"ketera", ui::FieldType::Text, 50}});
        const auto bare = core::Answer::parse(R"([{"KODE":"H","KETERA":"HADIR"}])");
        const auto wrapped = core::Answer::parse(R"({"items":[{"KODE":"H","KETERA":"HADIR"}]})");
        // field("items") is called on both answers, and both must give the same single row. So on
        // a bare array that call must yield rows that fill the table just as the wrapped array
        // does.
        for (const auto& answer : {bare, wrapped}) {
            // The second pass leaves one row, not two: each fill replaces the rows already in the
            // table.
            ui::fillFromAnswer(table, answer.field("items"));
            QCOMPARE(table.rowCount(), 1);
            QCOMPARE(table.textAt(0, 1), QString("HADIR"));
        }
        // With an explicit name list, the members go to the fields by position. "A" fills the
        // first field (kode) and "B" the second, even though neither name matches a field.
        ui::fillFromAnswer(table, core::Answer::parse(R"([{"A":"S","B":"SAKIT"}])"), {"A", "B"});
        QCOMPARE(table.textAt(0, 0), QString("S"));
    }

    void refillEmptiesAndFailureKeepsWholeRowsOnly() {
        ui::MemTable table({{"iddesa", ui::FieldType::Text, 6}});
        ui::fillFromAnswer(table, core::Answer::parse(R"([{"IDDESA":"1"},{"IDDESA":"2"}])"));
        // An empty array empties the table; the two earlier rows are not kept.
        ui::fillFromAnswer(table, core::Answer::parse("[]"));
        QCOMPARE(table.rowCount(), 0);
        // The second row has NAMA but no IDDESA, so the fill throws core::AnswerError.
        QVERIFY_THROWS_EXCEPTION(
            core::AnswerError,
            ui::fillFromAnswer(table, core::Answer::parse(R"([{"IDDESA":"1"},{"NAMA":"x"}])")));
        // After the throw, the complete first row stays in the table and the broken second row is
        // not added.
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.textAt(0, 0), QString("1"));
        // An object with no array of rows in it is refused with the same exception.
        QVERIFY_THROWS_EXCEPTION(core::AnswerError,
                                 ui::fillFromAnswer(table, core::Answer::parse(R"({"a":1})")));
    }
};
REGISTER_TEST(AnswerTableTest);

class DateEditTest : public QObject {
    Q_OBJECT
  private slots:
    // Same regional override and reset as in AnswerTableTest.
    void init() { core::setRegionalOverride(core::testRegional()); }
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    // Only day/month/year with two-digit day and month and a real calendar day counts. 29/02/2024
    // is valid because 2024 is a leap year, while 31/02 names no day. Single digits, empty text
    // and the ISO form are all refused.
    void strictDayFirstText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("real day") << "27/03/2024" << true;
        QTest::newRow("leap day") << "29/02/2024" << true;
        QTest::newRow("no such day") << "31/02/2024" << false;
        QTest::newRow("short digits") << "1/2/2024" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("iso") << "2024-03-27" << false;
    }
    void strictDayFirstText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The static check and the edit's own hasDate() after setText must agree on every row.
        QCOMPARE(ui::DateEdit::isDateText(text), valid);
        ui::DateEdit edit;
        edit.setText(text);
        QCOMPARE(edit.hasDate(), valid);
    }

    void holdsNoDateAndTakesOneFromTheCalendar() {
        ui::DateEdit edit;
        edit.show();
        // date() is tested with ! and dereferenced with *, so it may hold nothing. A fresh edit
        // holds no date.
        QVERIFY(!edit.date());
        // setDate shows the day zero-padded with slashes, and date() then gives the
        // core::toDateValue number for that day.
        edit.setDate(QDate(2024, 3, 27));
        QCOMPARE(edit.text(), QString("27/03/2024"));
        QCOMPARE(*edit.date(), core::toDateValue(QDate(2024, 3, 27)));
        // Clicking the edit's button opens a child QCalendarWidget named "calendar". It must open
        // on the date the edit holds.
        edit.button()->click();
        auto* calendar = edit.findChild<QCalendarWidget*>("calendar");
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 27));
        // Emitting clicked, as a user click would, puts 2 April into the edit as 02/04/2024.
        emit calendar->clicked(QDate(2024, 4, 2));
        QCOMPARE(edit.text(), QString("02/04/2024"));
        // An invalid QDate clears the edit: no date and empty text.
        edit.setDate(QDate());
        QVERIFY(edit.text().isEmpty());
    }

    void typingAcceptsOnlyTheDateForm() {
        ui::DateEdit edit;
        edit.show();
        edit.setFocus();
        // Keys that do not fit the date form are dropped. The 'a' after the day, the 'x', and the
        // '9' typed after a full year are all lost, leaving 27/03/2024.
        QTest::keyClicks(&edit, "27a/03/2024x9");
        QCOMPARE(edit.text(), QString("27/03/2024"));
    }
};
REGISTER_TEST(DateEditTest);

class AmountEditTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { core::setRegionalOverride(core::testRegional()); }
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    // Each row gives the keys typed, the text expected in the edit and the value read back.
    // Thousands are grouped with commas. A third decimal is dropped, not rounded (12.345 gives
    // 12.34). A minus sign and letters are refused. A trailing point stays visible while typing,
    // with value 7.
    void groupsWhileTyping_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands") << "1234567"
                                   << "1,234,567" << 1234567.0;
        QTest::newRow("fraction") << "1500.25"
                                  << "1,500.25" << 1500.25;
        QTest::newRow("two decimals at most") << "12.345"
                                              << "12.34" << 12.34;
        QTest::newRow("no minus") << "-50"
                                  << "50" << 50.0;
        QTest::newRow("no letters") << "1a2"
                                    << "12" << 12.0;
        QTest::newRow("point kept while typing") << "7."
                                                 << "7." << 7.0;
    }
    void groupsWhileTyping() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(double, value);
        ui::AmountEdit edit;
        edit.show();
        // Selecting everything first makes the typed keys replace whatever the edit showed at the
        // start.
        edit.selectAll();
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.value(), value);
    }

    void changeSignalForCodeOnlyWhenDifferent() {
        ui::AmountEdit edit;
        // The spy counts valueChanged for values set from code.
        QSignalSpy changed(&edit, &ui::AmountEdit::valueChanged);
        edit.setValue(2500);
        QCOMPARE(edit.text(), QString("2,500"));
        // Setting the same 2500 again raises nothing. 12.5 raises a second signal, so the count is
        // 2, and 12.5 is shown without padding to two decimals.
        edit.setValue(2500);
        edit.setValue(12.5);
        QCOMPARE(edit.text(), QString("12.5"));
        QCOMPARE(changed.count(), 2);
        // Negatives are refused by default: -3 leaves the value at 0.
        edit.setValue(-3);
        QCOMPARE(edit.value(), 0.0);
        edit.setAllowNegative(true);
        // After setAllowNegative(true) the same -3 is taken and shown with its minus.
        edit.setValue(-3);
        QCOMPARE(edit.text(), QString("-3"));
    }

    void keysAndWheelDoNotStep() {
        ui::AmountEdit edit;
        edit.show();
        edit.setValue(5);
        // Up and Down do not step the value; it stays at 5.
        QTest::keyClick(&edit, Qt::Key_Up);
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.value(), 5.0);
    }

    void leavingShowsTheFormattedValue() {
        QWidget form;
        // Two edits in one form give the focus somewhere to go, so the first edit can lose it.
        auto* edit = new ui::AmountEdit(&form);
        auto* other = new ui::AmountEdit(&form);
        other->move(0, 40);
        form.show();
        // The test waits until the form is exposed before moving the focus between the two edits.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit->setFocus();
        edit->selectAll();
        // While focused, "7." is shown as typed (see the "point kept while typing" row).
        QTest::keyClicks(edit, "7.");
        other->setFocus();
        // When the focus leaves, the text is redrawn from the value, so the bare point goes and
        // "7" remains.
        QCOMPARE(edit->text(), QString("7"));
    }
};
REGISTER_TEST(AmountEditTest);

class DropDownTest : public QObject {
    Q_OBJECT
  private slots:
    // The combo sits at x 300 with width 120 and its drop-down is 250 wide, so a right-aligned
    // drop-down must extend to the left of the combo.
    void widthAndRightEdge() {
        QWidget form;
        form.resize(600, 300);
        ui::MemTable table(
            {{"kdtelr", ui::FieldType::Text, 8}, {"nmtelr", ui::FieldType::Text, 30}});
        ui::fillFromAnswer(table, core::Answer::parse(R"([{"KDTELR":"K1","NMTELR":"KAS ANI"}])"));
        auto* combo = new ui::LookupCombo(&form);
        combo->setTable(&table);
        combo->setKeyField("kdtelr");
        combo->setDisplayFields({"kdtelr", "nmtelr"}, "<");
        combo->setGeometry(300, 20, 120, 23);
        combo->setDropDownWidth(250);
        combo->setDropDownAlignRight(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        combo->showPopup();
        // The popup is the window that holds the combo's item view.
        QWidget* popup = combo->view()->window();
        // QTRY_VERIFY polls, because the popup may become visible only after events are processed.
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(popup->width() >= 250);
        // QRect::right() is left + width - 1, so +1 gives the x just past the popup. That x must
        // equal the global x of the combo's right edge, i.e. the combo origin plus 120.
        QCOMPARE(popup->geometry().right() + 1, combo->mapToGlobal(QPoint(combo->width(), 0)).x());
        combo->hidePopup();
    }
};
REGISTER_TEST(DropDownTest);

class TypingLimitTest : public QObject {
    Q_OBJECT
  private slots:
    void typingStopsAtTheLimitWhileCodeSetsLonger() {
        // The limit of 4 applies to typing; keepUpperCase turns the text upper case.
        ui::LimitedEdit edit(4);
        ui::keepUpperCase(&edit);
        QTest::keyClicks(&edit, "abcdef");
        // Typing "abcdef" stops after four characters and upper-cases them, giving "ABCD".
        QCOMPARE(edit.text(), QString("ABCD"));
        // Text set from code is neither cut to the limit nor left in lower case: 11 characters are
        // kept and upper-cased.
        edit.setText("ref-0000012");
        QCOMPARE(edit.text(), QString("REF-0000012"));
        // end(false) puts the cursor at the end without selecting, so the next key would append.
        edit.end(false);
        // At 11 characters the text is already past the limit of 4, so a typed X is refused.
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.text(), QString("REF-0000012"));
        // Backspace still works above the limit and removes the last character.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QString("REF-000001"));
        edit.clear();
        QGuiApplication::clipboard()->setText("123456");
        // A paste of 6 characters into an empty edit with a limit of 4 is refused whole, not cut
        // to 4.
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(edit.text().isEmpty());
        QGuiApplication::clipboard()->setText("12");
        // Pasting "12" three times: the first two pastes make "1212". The third would make 6
        // characters and is refused.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QString("1212"));
    }
};
REGISTER_TEST(TypingLimitTest);

#include "test_entry_widgets.moc"
