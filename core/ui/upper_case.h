#pragma once
// Edits whose text the system keeps in upper case, whatever is typed or set.
class QLineEdit;

namespace ui {

// From now on the edit's text is turned into upper case as it changes; the cursor stays
// where it was.
void keepUpperCase(QLineEdit* edit);

} // namespace ui
