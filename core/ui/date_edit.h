#pragma once
// A date box that may hold no date: the text is typed as "dd/mm/yyyy" (the regional date
// separator in place of "/") and read strictly in that form; a calendar button beside the
// text picks a day.
#include <optional>

#include <QLineEdit>

class QAction;
class QCalendarWidget;

namespace ui {

class DateBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);

    // The day the text names (days since 30 December 1899); nothing for an empty text or
    // one that names no real day ("31/02/2024", "1/2/2024").
    std::optional<double> date() const;
    bool hasDate() const { return date().has_value(); }
    void setDate(double day);
    void setDate(const QDate& day); // an invalid date empties the box

    // True when `text` names a day in the strict form.
    static bool isDateText(const QString& text);

    // The calendar button (the drop-down runs through it in tests).
    QAction* calendarButton() const { return calendarAction_; }
    void showCalendar();

  private:
    QAction* calendarAction_ = nullptr;
};

} // namespace ui
