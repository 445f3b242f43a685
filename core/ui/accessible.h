#pragma once
// What a screen reader is told about controls Qt's own descriptions get wrong here:
//   - a panel that shows a value (a balance, a total) is read as its name, with the
//     panel's text as its value, instead of only one of the two;
//   - a panel used as a button (the remark "...", the "Total " panel) is a button with a
//     press action;
//   - a lookup combo keeps its name (its label's) whatever value it shows, and offers
//     the value and the drop-down as a combo does.
// The descriptions are installed once, by the first control that needs them.
#include <QLabel>

namespace ui {

// Marks `panel` as showing a value named `name` ("Saldo Sukarela", "TOTAL, DEWI").
void showsValue(QLabel* panel, const QString& name);

// A panel that reports a click of the left button; pressable from a screen reader when
// it acts as a button.
class ClickPanel : public QLabel {
    Q_OBJECT
  public:
    explicit ClickPanel(const QString& text, QWidget* parent = nullptr);
    // Read as a button named `name` (its text when empty) instead of as a label.
    void setActsAsButton(const QString& name = {});
    bool actsAsButton() const { return button_; }
    // The click the mouse or a screen reader's press gives.
    void press() { emit clicked(); }

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool button_ = false;
};

// Installs the descriptions above (done by the controls themselves).
void installAccessibleDescriptions();
// Drops what Qt already keeps about `object`, so that the next question describes it
// by the rules above.
void describeAnew(QObject* object);

} // namespace ui
