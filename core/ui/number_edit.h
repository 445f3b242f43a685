#pragma once
// A numeric edit: the value shown with its display format ("#,0", ",0.##") while the
// edit is left, and as plain digits while it is edited. Takes a sign and decimals.
#include <QLineEdit>

namespace ui {

class NumberEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit NumberEdit(QWidget* parent = nullptr);

    QString displayFormat() const { return format_; }
    void setDisplayFormat(const QString& format);

    // The typed number; an empty or unreadable text is 0.
    double value() const;
    void setValue(double value);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void showFormatted();
    QString format_ = QStringLiteral(",0.##");
    double value_ = 0;
};

} // namespace ui
