#pragma once
// A date box that may hold no date: the text is typed as "dd/mm/yyyy" (the regional date
// separator in place of "/"); the button inside its right edge drops a calendar down.
// The text is what counts: a text that names no day stays as typed, and date() reads it
// strictly.
#include <optional>

#include "button_edit.h"

namespace ui {

class DateEdit : public ButtonEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The day the text names (days since 30 December 1899); nothing for an empty text or
    // one that names no real day ("31/02/2024", "1/2/2024").
    std::optional<double> date() const;
    bool hasDate() const { return date().has_value(); }
    void setDate(double day);
    void setDate(const QDate& day); // an invalid date empties the box

    // True when `text` names a day in the strict form.
    static bool isDateText(const QString& text);

    // Drops the calendar down (the button does it too).
    void dropDown();
};

} // namespace ui
