// The lookup combo over an in-memory table, as the sign-in form's office box uses it.
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "core/ui/lookup_combo.h"
#include "test_classes.h"

namespace {

// One row of offices: its number and its name.
struct Office {
    const char* nokant;
    const char* nmkant;
};

// Closing and reopening the table drops its old rows, so the table holds only the offices given,
// each with namadb set to "db".
void fill(ui::MemTable& table, const QList<Office>& offices) {
    table.close();
    table.open();
    for (const Office& office : offices) {
        table.append();
        table.setValue("nokant", office.nokant);
        table.setValue("nmkant", office.nmkant);
        table.setValue("namadb", "db");
    }
}

// RxMemKantor with lk_nokant over it.
struct OfficeBox {
    QWidget form;
    // nokant width 4 holds the four-digit office numbers; the other two fields take 50.
    ui::MemTable table{{{"nokant", ui::FieldType::Text, 4},
                        {"nmkant", ui::FieldType::Text, 50},
                        {"namadb", ui::FieldType::Text, 50}}};
    ui::LookupCombo* combo = new ui::LookupCombo(&form);
    // combo is declared before changed, so the spy watches a combo that already exists when it is
    // built.
    QSignalSpy changed{combo, &ui::LookupCombo::changed};
    OfficeBox() {
        combo->setTable(&table);
        combo->setKeyField("nokant");
        // The drop-down joins nokant and nmkant with "-", the box shows display field 1 (nmkant),
        // and the drop-down lists 8 rows.
        combo->setDisplayFields({"nokant", "nmkant"}, "-");
        combo->setDisplayIndex(1);
        combo->setDropDownCount(8);
        // The table is filled after the combo is set up, and the combo picks up the rows added.
        fill(table, {{"0101", "KANTOR PUSAT"}, {"0102", "CABANG BOGOR"}});
    }
};

class KeyRecorder : public QWidget {
  public:
    QList<int> keys;
    // Records each key that reaches this widget, i.e. keys a child passed on to its parent.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

class LookupComboTest : public QObject {
    Q_OBJECT
  private slots:
    void dropDownShowsJoinedFieldsAndTheBoxOneField() {
        OfficeBox box;
        // The combo cannot be typed into; maxVisibleItems is taken from setDropDownCount(8).
        QVERIFY(!box.combo->isEditable());
        QCOMPARE(box.combo->maxVisibleItems(), 8);
        QCOMPARE(box.combo->count(), 2);
        QCOMPARE(box.combo->itemText(0), QString("0101-KANTOR PUSAT"));
        QCOMPARE(box.combo->itemText(1), QString("0102-CABANG BOGOR"));
        // With no key set, nothing is chosen: empty key and text, index -1.
        QCOMPARE(box.combo->keyValue(), QString());
        QCOMPARE(box.combo->displayText(), QString());
        QCOMPARE(box.combo->currentIndex(), -1);

        box.combo->setKeyValue("0102");
        QCOMPARE(box.combo->displayText(), QString("CABANG BOGOR"));
        QCOMPARE(box.combo->currentIndex(), 1);
    }

    // Each row sets a key first, then the key under test, and counts the changed signals from the
    // second set only. A signal is raised only when the key really changes. An unknown key blanks
    // the box and counts as a change only if a row was chosen before. "0101 " with a trailing
    // space matches nothing, because keys are compared exactly.
    void settingTheKeyByCode_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("raised");
        QTest::newRow("a row's key") << ""
                                     << "0101"
                                     << "0101"
                                     << "KANTOR PUSAT" << 1;
        QTest::newRow("the same key again") << "0101"
                                            << "0101"
                                            << "0101"
                                            << "KANTOR PUSAT" << 0;
        QTest::newRow("another row") << "0101"
                                     << "0102"
                                     << "0102"
                                     << "CABANG BOGOR" << 1;
        QTest::newRow("unknown key blanks the box") << "0101"
                                                    << "9999"
                                                    << ""
                                                    << "" << 1;
        QTest::newRow("unknown key on an empty box") << ""
                                                     << "9999"
                                                     << ""
                                                     << "" << 0;
        QTest::newRow("empty key") << "0102"
                                   << ""
                                   << ""
                                   << "" << 1;
        QTest::newRow("key is exact") << ""
                                      << "0101 "
                                      << ""
                                      << "" << 0;
    }
    void settingTheKeyByCode() {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, expectedKey);
        QFETCH(QString, shown);
        QFETCH(int, raised);
        OfficeBox box;
        box.combo->setKeyValue(before);
        // Signals from the first setKeyValue are cleared so only the second is counted.
        box.changed.clear();
        box.combo->setKeyValue(key);
        QCOMPARE(box.combo->keyValue(), expectedKey);
        QCOMPARE(box.combo->displayText(), shown);
        QCOMPARE(box.changed.size(), raised);
    }

    void userChoiceSetsTheKey() {
        OfficeBox box;
        box.form.show();
        box.combo->setKeyValue("0101");
        box.changed.clear();
        // Down moves from 0101 to the next row, sets its key and raises one change.
        QTest::keyClick(box.combo, Qt::Key_Down);
        QCOMPARE(box.combo->keyValue(), QString("0102"));
        QCOMPARE(box.combo->displayText(), QString("CABANG BOGOR"));
        QCOMPARE(box.changed.size(), 1);
        // On the last row Down changes nothing and raises no signal.
        QTest::keyClick(box.combo, Qt::Key_Down); // already the last row
        QCOMPARE(box.changed.size(), 1);
    }

    void dropDownShowsTheRowCount() {
        OfficeBox box;
        // 20 more rows make 22, more than the drop-down count of 5.
        for (int i = 0; i < 20; ++i) {
            box.table.append();
            box.table.setValue("nokant", QString::number(1000 + i));
        }
        box.combo->setDropDownCount(5);
        box.form.show();
        box.combo->showPopup();
        QAbstractItemView* list = box.combo->view();
        QVERIFY(list->isVisible());
        // Viewport height divided by one row's height, as an integer, is the number of whole rows
        // shown: 5.
        int rows = list->viewport()->height() / list->sizeHintForRow(0);
        box.combo->hidePopup();
        QCOMPARE(rows, 5);
    }

    // Forms move the focus on Enter, so the box must let the key go to its parent.
    void enterIsNotSwallowed_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void enterIsNotSwallowed() {
        QFETCH(int, key);
        KeyRecorder form;
        ui::LookupCombo combo(&form);
        form.show();
        // Return and Enter must both reach the parent form's keyPressEvent exactly once.
        QTest::keyClick(&combo, Qt::Key(key));
        QCOMPARE(form.keys, QList<int>{key});
    }

    void emptyTextIsARowOfItsOwn() {
        OfficeBox box;
        // The empty text adds a row of its own at index 0, so 2 offices give count 3, and with no
        // key the box shows that text.
        box.combo->setEmptyText("<all>");
        QCOMPARE(box.combo->count(), 3);
        QCOMPARE(box.combo->itemText(0), QString("<all>"));
        QCOMPARE(box.combo->displayText(), QString("<all>"));
        box.combo->setKeyValue("0102");
        // The offices shift down by one: 0102 moves from index 1 to index 2.
        QCOMPARE(box.combo->currentIndex(), 2);
        box.changed.clear();
        // Choosing the empty row clears the key, shows the empty text and raises one change.
        box.combo->setCurrentIndex(0); // the user chooses "<all>"
        QCOMPARE(box.combo->keyValue(), QString());
        QCOMPARE(box.combo->displayText(), QString("<all>"));
        QCOMPARE(box.changed.size(), 1);
    }

    // Refilling the list keeps the chosen key: a group chosen before stays chosen when
    // the village's groups are loaded again.
    void refillingTheTableKeepsTheKey_data() {
        QTest::addColumn<bool>("stillListed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key in the new rows") << true << "CABANG BARU";
        QTest::newRow("key no longer listed") << false << "";
    }
    // After a refill the key set before stays even if no row has it any more. The shown text
    // follows the new row with that key, or is blank. The count lists only the new rows, and no
    // change signal is raised.
    void refillingTheTableKeepsTheKey() {
        QFETCH(bool, stillListed);
        QFETCH(QString, shown);
        OfficeBox box;
        box.combo->setKeyValue("0102");
        box.changed.clear();
        if (stillListed)
            fill(box.table, {{"0103", "CABANG BOYOLALI"}, {"0102", "CABANG BARU"}});
        else
            fill(box.table, {{"0103", "CABANG BOYOLALI"}});
        QCOMPARE(box.combo->keyValue(), QString("0102"));
        QCOMPARE(box.combo->displayText(), shown);
        QCOMPARE(box.combo->count(), stillListed ? 2 : 1);
        QCOMPARE(box.changed.size(), 0);
    }

    void rowValuesChangedLaterShowAtOnce() {
        OfficeBox box;
        box.combo->setKeyValue("0101");
        // Row 0, column 1 is nmkant.
        box.table.setValueAt(0, 1, "KANTOR PUSAT BARU");
        // Both the list item and the shown text take the new name with no further call.
        QCOMPARE(box.combo->itemText(0), QString("0101-KANTOR PUSAT BARU"));
        QCOMPARE(box.combo->displayText(), QString("KANTOR PUSAT BARU"));
    }

    // The year box: key and shown field are one and the same.
    void keyFieldAloneIsShown() {
        // One field serves as both key and display field.
        ui::MemTable years({{"tahun", ui::FieldType::Text, 4}});
        for (const char* year : {"2024", "2025"}) {
            years.append();
            years.setValue("tahun", year);
        }
        ui::LookupCombo combo;
        combo.setTable(&years);
        combo.setKeyField("tahun");
        combo.setDisplayFields({"tahun"});
        combo.setKeyValue("2025");
        QCOMPARE(combo.itemText(1), QString("2025"));
        QCOMPARE(combo.displayText(), QString("2025"));
        // A key that no row has clears the key instead of keeping the old one.
        combo.setKeyValue("2026");
        QCOMPARE(combo.keyValue(), QString());
    }
};

REGISTER_TEST(LookupComboTest);
#include "test_lookup_combo.moc"
