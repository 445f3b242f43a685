#include "typing_limit.h"

namespace ui {

LimitedEdit::LimitedEdit(int limit, QWidget* parent) : QLineEdit(parent), limit_(limit) {}

// A user's edit that leaves the text past the limit, and no shorter than it was, is taken
// back whole.
template <class F> void LimitedEdit::guarded(F&& userEdit) {
    const QString before = text();
    const int cursor = cursorPosition();
    userEdit();
    const QString after = text();
    if (after.size() <= limit_ || after.size() < before.size()) return;
    setText(before);
    setCursorPosition(cursor);
}

void LimitedEdit::keyPressEvent(QKeyEvent* event) {
    guarded([&] { QLineEdit::keyPressEvent(event); });
}

void LimitedEdit::inputMethodEvent(QInputMethodEvent* event) {
    guarded([&] { QLineEdit::inputMethodEvent(event); });
}

void LimitedEdit::dropEvent(QDropEvent* event) {
    guarded([&] { QLineEdit::dropEvent(event); });
}

} // namespace ui
