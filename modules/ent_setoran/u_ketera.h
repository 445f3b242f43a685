#pragma once
// Tfrm_ketera: the small borderless dialog in which a remark for one member row of the
// entry grid is typed (upper case, at most 40 characters typed; a longer remark stored
// before stays whole), closed with "&Tutup".
#include "core/ui/typing_limit.h"
#include "u_master.h"

class QFrame;
class QLabel;
class QPushButton;

class Tfrm_ketera : public Tfrm_master {
    Q_OBJECT
  public:
    explicit Tfrm_ketera(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    ui::LimitedEdit* ed_ketera = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

  protected:
    // Enter moves the focus on, from the remark to the button; the key goes on to the
    // focused control.
    bool FormKeyDown(QKeyEvent* event) override;
};

namespace ent {

// Opens the remark dialog (no owner) on `remark` and waits for it; only when it ends with
// "&Tutup" does `remark` take the typed text. Returns whether it did.
bool editRemark(QString& remark);

} // namespace ent
