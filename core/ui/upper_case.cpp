/*
 * Rewrites an edit's text in upper case each time it changes, keeping the cursor position.
 */
#include "upper_case.h"

#include <QLineEdit>

namespace ui {

void keepUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Ends the loop, since setText below raises textChanged again with text already upper
        // case.
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

} // namespace ui
