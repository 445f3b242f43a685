#pragma once
// Edits with a button inside their right edge: the ellipsis edit that opens a search
// dialog, and the date edit whose button drops a calendar down (date_edit.h).
#include <QLineEdit>

class QToolButton;

namespace ui {

class ButtonEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    QToolButton* button() const { return button_; }

  signals:
    void buttonClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* button_;
};

} // namespace ui

#include "date_edit.h"
