#pragma once
// What a screen reader finds nameless in a window: every control a user works with (one
// that takes the focus and is shown) must be read with a name.
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace readers {

// "objectName (class)" of each shown control that takes the focus and has no name.
inline QStringList namelessControls(QWidget* window) {
    QStringList nameless;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window || !control->isVisibleTo(window) ||
            control->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
        // A scroll bar or a grid's own viewport is read as part of its grid.
        if (!reader || reader->role() == QAccessible::ScrollBar ||
            reader->role() == QAccessible::Client)
            continue;
        if (reader->text(QAccessible::Name).trimmed().isEmpty())
            nameless << control->objectName() + " (" + control->metaObject()->className() + ")";
    }
    return nameless;
}

} // namespace readers
