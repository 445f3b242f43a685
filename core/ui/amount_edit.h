#pragma once
// A numeric edit for amounts: shows its value as ",0.##" (regional separators), keeps the
// thousands grouping while the user types, never steps the value with keys or the wheel
// and takes no negative value unless allowed. A value wider than the box is shown whole
// in a smaller font (fit_text.h). `valueChanged` is raised whenever the value
// changes, by typing or because code set a different value.
#include <QLineEdit>

namespace ui {

class AmountEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit AmountEdit(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Writes the value formatted; raises valueChanged when it differs from the current one.
    void setValue(double value);

    void setAllowNegative(bool allow);
    bool allowNegative() const { return allowNegative_; }
    // Digits after the decimal point that can be typed (2 by default; 0: whole numbers).
    void setDecimals(int decimals);

    // The value a text in the edit's form stands for (thousands separators ignored); an
    // empty text or a lone sign is 0.
    static double parse(const QString& text);

  signals:
    void valueChanged(double value);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void edited(const QString& text);
    void updateValidator();
    QString grouped(const QString& typed, int* cursor) const;
    double value_ = 0;
    bool allowNegative_ = false;
    int decimals_ = 2;
};

} // namespace ui
