#pragma once
// Edits with a button inside their right edge: the ellipsis edit that opens a search
// dialog, and the date edit whose button drops a calendar down.
#include <QLineEdit>

class QToolButton;

namespace ui {

class ButtonEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    QToolButton* button() const { return button_; }

  signals:
    void buttonClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* button_;
};

// A date typed or picked as "dd/mm/yyyy"; empty until one is. The text is what counts:
// callers convert it themselves (a text that is no date stays as typed).
class DateEdit : public ButtonEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);
    void dropDown();
};

} // namespace ui
