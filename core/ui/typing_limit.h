#pragma once
// An edit with a limit on what the user types, as a native edit control has it: typing,
// pasting and dropping stop at `limit` characters, while a longer text that code sets
// stays whole (QLineEdit's own maxLength would cut it) and can still be shortened.
#include <QLineEdit>

namespace ui {

class LimitedEdit : public QLineEdit {
  public:
    explicit LimitedEdit(int limit, QWidget* parent = nullptr);
    int typingLimit() const { return limit_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    template <class F> void guarded(F&& userEdit);
    int limit_;
};

} // namespace ui
