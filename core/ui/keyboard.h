#pragma once
// Keyboard and window helpers shared by the windows.
#include <functional>

class QWidget;

namespace ui {

// Moves the focus to the next (or previous) control in tab order once the current
// handler has returned. The key is not consumed. Controls for which `passOver` answers
// true are passed over like disabled ones.
void focusNextQueued(QWidget* from, bool previous = false,
                     std::function<bool(const QWidget*)> passOver = {});

// Lets the user drag the borderless window of `handle` by pressing the left mouse
// button on `handle` (the platform's system move).
void installDragHandle(QWidget* handle);

} // namespace ui
