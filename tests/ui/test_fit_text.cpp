// Text in a fixed box shows whole: the fit rule on every kind of box, and what a screen
// reader is told about value panels, panel buttons, lookup combos and ticked rows.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

#include "core/formats.h"
#include "core/regional.h"
#include "core/ui/accessible.h"
#include "core/ui/amount_edit.h"
#include "core/ui/column_band.h"
#include "core/ui/fit_text.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/tick_grid.h"
#include "test_classes.h"
#include "whole_text.h"

namespace {

// The kinds of box the windows show amounts in, at the sizes they have there.
enum class Box { Panel45, Panel50, RowTotal64, Edit50, Edit58, DropingBox66, BandPanel43 };

// Builds one box of the given kind as a child of parent and gives it the same 8-point font. Every
// kind except the band gets ui::keepWhole. The widget has two owners, the unique_ptr and the
// parent. Callers declare the parent window before the returned pointer, so the box is deleted
// first and leaves its parent; in the other order the window would delete the child and the
// pointer would delete it again.
std::unique_ptr<QWidget> makeBox(Box kind, QWidget* parent) {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    std::unique_ptr<QWidget> box;
    // A framed label of the given size with right, vertically centred text, the way the amount
    // panels are drawn.
    auto panel = [&](int width, int height) {
        auto* label = new QLabel(parent);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->resize(width, height);
        return label;
    };
    switch (kind) {
    case Box::Panel45:
        box.reset(panel(45, 18));
        break;
    case Box::Panel50:
        box.reset(panel(50, 18));
        break;
    case Box::RowTotal64:
        box.reset(panel(64, 20));
        break;
    case Box::Edit50:
    case Box::Edit58: {
        auto* edit = new ui::AmountEdit(parent);
        // Negatives are allowed so the negative amounts in the data reach the edit with their
        // minus sign.
        edit->setAllowNegative(true);
        edit->resize(kind == Box::Edit50 ? 50 : 58, 20);
        box.reset(edit);
        break;
    }
    case Box::DropingBox66: {
        auto* check = new QCheckBox(parent);
        // Right-to-left layout puts the caption on the left of the tick indicator.
        check->setLayoutDirection(Qt::RightToLeft);
        check->resize(66, 16);
        box.reset(check);
        break;
    }
    case Box::BandPanel43: {
        auto* band = new ui::ColumnBand({{0, 43}}, 1, 20, parent);
        band->resize(43, 20);
        // The band holds one right-aligned panel named "total"; textBox later fetches it by that
        // name.
        band->addPanel({"total", "0", 0, 0, 0, 1, Qt::AlignRight | Qt::AlignVCenter});
        box.reset(band);
        break;
    }
    }
    // The font is set after the box is built, so every kind starts from the same font before any
    // fitting.
    box->setFont(font);
    if (kind != Box::BandPanel43) ui::keepWhole(box.get());
    return box;
}

QWidget* textBox(QWidget* box) {
    // For a band, the text lives in its "total" panel; every other box holds its text itself.
    if (auto* band = qobject_cast<ui::ColumnBand*>(box)) return band->panel("total");
    return box;
}

// Sets the text on whichever of label, line edit or check box the widget is. A widget of none of
// these types is left unchanged.
void setShown(QWidget* box, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(box)) label->setText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
    if (auto* check = qobject_cast<QCheckBox*>(box)) check->setText(text);
}

} // namespace

class FitTextTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { core::setRegionalOverride(core::testRegional()); }
    void cleanup() { core::setRegionalOverride(std::nullopt); }

    // 7 box kinds times 11 amounts give 77 rows. Each is named after the kind and the amount at
    // two decimals, e.g. "cell 50: -116653.82".
    void everyAmountWholeInEveryKindOfBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        const std::pair<const char*, Box> kinds[] = {
            {"footer 45", Box::Panel45},        {"footer 50", Box::Panel50},
            {"row total 64", Box::RowTotal64},  {"cell 50", Box::Edit50},
            {"cell 58", Box::Edit58},           {"droping caption", Box::DropingBox66},
            {"band panel 43", Box::BandPanel43}};
        // The amounts cover zero, one cent either side of it, and values up to twelve digits
        // before the point with both signs. The widest is -999999999999.99.
        const double amounts[] = {0,          0.01,       12345.67,        120000,
                                  199999,     -116653.82, 999999999,       999999999999.99,
                                  -999999999, -0.01,      -999999999999.99};
        for (const auto& [name, kind] : kinds)
            for (double amount : amounts)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name).arg(amount, 0, 'f', 2)))
                    << int(kind) << amount;
    }
    void everyAmountWholeInEveryKindOfBox() {
        QFETCH(int, kind);
        QFETCH(double, amount);
        QWidget window;
        std::unique_ptr<QWidget> box = makeBox(Box(kind), &window);
        // The box's font is saved before any text is set, so the family can be compared after
        // fitting.
        const QFont own = textBox(box.get())->font();
        // The text ends in a space, like the value panel below, whose reader value is read back
        // without it.
        const QString text = core::formatFloat(",0.##", amount) + ' ';
        setShown(textBox(box.get()), text);
        window.show();
        // checkWhole returns an empty string when the text shows whole, and otherwise a message
        // used as the failure text.
        const QString fault = wholetext::checkWhole(textBox(box.get()));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The shown text must equal the text set: only the font changes to make it fit, never the
        // text.
        QCOMPARE(ui::shownText(textBox(box.get())), text);
        // An edit shows it whole wherever its cursor stands.
        if (auto* edit = qobject_cast<QLineEdit*>(box.get())) {
            // The cursor goes to the start, the middle, 1, the end and the start again. The last
            // move checks that scrolling back from the end also shows the text whole.
            for (int cursor : {0, int(text.size()) / 2, 1, int(text.size()), 0}) {
                edit->setCursorPosition(cursor);
                const QString moved = wholetext::checkWhole(edit);
                QVERIFY2(moved.isEmpty(), qPrintable(QString::number(cursor) + ": " + moved));
            }
        }
        // The same family: a smaller size (or the family's narrow face), never another.
        QCOMPARE(QFontInfo(textBox(box.get())->font()).family(), QFontInfo(own).family());
    }

    void aTextThatFitsKeepsTheBoxFont() {
        QWidget window;
        std::unique_ptr<QWidget> box = makeBox(Box::Panel50, &window);
        auto* panel = static_cast<QLabel*>(box.get());
        const QFont own = panel->font();
        window.show();
        panel->setText("999,999,999 ");
        // grab() renders the panel before its font is checked.
        panel->grab();
        // A text too wide for 50 pixels must get either a smaller pixel size or a changed stretch.
        QVERIFY(QFontInfo(panel->font()).pixelSize() < QFontInfo(own).pixelSize() ||
                panel->font().stretch() != own.stretch());
        panel->setText("12 ");
        panel->grab();
        // A short text that fits gets back exactly the font the box had, not just the same size.
        QCOMPARE(panel->font(), own);
    }

    void aFontSetLaterIsTheBoxFont() {
        QWidget window;
        std::unique_ptr<QWidget> box = makeBox(Box::RowTotal64, &window);
        auto* panel = static_cast<QLabel*>(box.get());
        QFont bold = panel->font();
        bold.setBold(true);
        // The bold font is set after keepWhole was applied in makeBox.
        panel->setFont(bold);
        panel->setText("999,999,999,999.99 ");
        window.show();
        panel->grab();
        QVERIFY(panel->font().bold());
        panel->setText("1 ");
        panel->grab();
        // Once the text fits again, the font restored is the bold one set later, not the one the
        // box was built with.
        QCOMPARE(panel->font(), bold);
    }

    void aWiderBoxTakesALargerFontAgain() {
        QWidget window;
        std::unique_ptr<QWidget> box = makeBox(Box::Edit50, &window);
        auto* edit = static_cast<ui::AmountEdit*>(box.get());
        const QFont own = edit->font();
        window.show();
        edit->setValue(123456789);
        // No grab is needed here: the font already differs straight after setValue.
        QVERIFY(edit->font() != own); // an edit refits as its text changes
        edit->resize(200, 20);
        // Widening the edit to 200 pixels gives the full font back.
        QCOMPARE(edit->font(), own);
    }

    // Each row gives a text and the room in pixels. "0" fits in 40 as it is; the two amounts and
    // the heading need a smaller font.
    void fittedFontSteps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("room");
        QTest::newRow("fits") << "0" << 40;
        QTest::newRow("a little too wide") << "12,345.67" << 40;
        QTest::newRow("far too wide") << "-999,999,999,999.99" << 40;
        QTest::newRow("heading") << "Kebajikan" << 44;
    }
    void fittedFontSteps() {
        QFETCH(QString, text);
        QFETCH(int, room);
        const QFont own(QStringLiteral("DejaVu Sans"), 8);
        const QFont fitted = ui::fittedFont(own, text, room);
        // The fitted font must bring the text within the room.
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(text) <= room);
        QCOMPARE(QFontInfo(fitted).family(), QFontInfo(own).family());
        // When the text already fits, fittedFont returns the font unchanged.
        if (QFontMetrics(own).horizontalAdvance(text) <= room) QCOMPARE(fitted, own);
        // The largest that fits: one pixel more would not.
        if (fitted != own && fitted.pixelSize() > 0) {
            QFont larger = fitted;
            larger.setPixelSize(fitted.pixelSize() + 1);
            QVERIFY(QFontMetrics(larger).horizontalAdvance(text) > room);
        }
    }

    void valuePanelReadsNameAndValue() {
        QWidget window;
        auto* panel = new QLabel("1,250,000 ", &window);
        // The second argument becomes the reader's name; the value comes from the label text.
        ui::showsValue(panel, "Saldo Sukarela");
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), QString("Saldo Sukarela"));
        // The reader's value is the label text without its trailing space.
        QCOMPARE(reader->text(QAccessible::Value), QString("1,250,000"));
        panel->setText("-5 ");
        // The value follows later text changes with no further call.
        QCOMPARE(reader->text(QAccessible::Value), QString("-5"));
    }

    void panelButtonIsPressable() {
        QWidget window;
        auto* panel = new ui::ClickPanel("...", &window);
        // After setActsAsButton the panel reads as a button with the given name.
        panel->setActsAsButton("Keterangan, DEWI");
        QSignalSpy clicks(panel, &ui::ClickPanel::clicked);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(panel);
        QCOMPARE(reader->role(), QAccessible::Button);
        QCOMPARE(reader->text(QAccessible::Name), QString("Keterangan, DEWI"));
        QVERIFY(reader->actionInterface());
        QVERIFY(reader->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // The reader's press action emits clicked once, just like a mouse click, so the two
        // together count 2.
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.count(), 1);
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
    }

    void comboKeepsItsNameWhateverItShows() {
        ui::MemTable codes({{"kode", ui::FieldType::Text, 1}, {"ketera", ui::FieldType::Text, 50}});
        // Two rows of code and text.
        codes.assign({{"H", "HADIR"}, {"S", "SAKIT"}});
        QWidget window;
        ui::LookupCombo combo(&window);
        combo.setTable(&codes);
        combo.setKeyField("kode");
        combo.setDisplayFields({"kode", "ketera"});
        // The box shows the second display field, so for key "S" the reader's value is "SAKIT".
        combo.setDisplayIndex(1);
        combo.setAccessibleName("Absen, DEWI");
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&combo);
        QCOMPARE(reader->role(), QAccessible::ComboBox);
        QCOMPARE(reader->text(QAccessible::Name), QString("Absen, DEWI"));
        combo.setKeyValue("S");
        // Changing the key leaves the accessible name as set; only the value follows the chosen
        // row.
        QCOMPARE(reader->text(QAccessible::Name), QString("Absen, DEWI"));
        QCOMPARE(reader->text(QAccessible::Value), QString("SAKIT"));
        // With no popup open, the combo reads as collapsed.
        QVERIFY(reader->state().collapsed);
    }

    void tickedRowsReadAsChecked() {
        ui::MemTable table({{"NOTRAN", ui::FieldType::Text, 15}, {"DEBET", ui::FieldType::Float}});
        table.assign({{"A", "100"}, {"B", "200"}, {"C", "300"}});
        // Each column gives a field, a heading and, for DEBET, a format, so the cell text for 200
        // is "200".
        ui::MemTableModel model(&table, {{"NOTRAN", "No"}, {"DEBET", "Debet", ",0.##"}});
        ui::TickGrid grid;
        grid.setTableModel(&model);
        grid.resize(300, 200);
        grid.show();
        QSignalSpy ticks(&grid, &ui::TickGrid::tickChanged);
        // The current row is set on the table, and the grid ticks whichever row the table has as
        // current.
        table.setCurrentRow(1);
        grid.setCurrentRowTicked(true);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface* cells = reader->tableInterface();
        QVERIFY(cells);
        for (int column = 0; column < 2; ++column) {
            // Ticking a row marks every cell of that row checked, and no cell of the unticked row
            // 0.
            QVERIFY(cells->cellAt(1, column)->state().checked);
            QVERIFY(!cells->cellAt(0, column)->state().checked);
        }
        QVERIFY(cells->cellAt(0, 0)->state().checkable);
        QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QString("200"));
        // Space, the reader's key for it, ticks the current row.
        table.setCurrentRow(2);
        grid.setFocus();
        // Space ticks the current row 2. Together with the earlier setCurrentRowTicked this makes
        // two tickChanged signals.
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(cells->cellAt(2, 1)->state().checked);
        QCOMPARE(ticks.count(), 2);
        // Without ticks (no indicator column) no cell says anything about them.
        grid.setIndicatorShown(false);
        // With the indicator column hidden, a cell reports neither checked nor checkable, even on
        // the row ticked earlier.
        QVERIFY(!cells->cellAt(1, 0)->state().checked && !cells->cellAt(1, 0)->state().checkable);
    }
};
REGISTER_TEST(FitTextTest);

#include "test_fit_text.moc"
