#pragma once
// The remark of one member line.
#include "u_master.h"

class QFrame;
class QLabel;
class QPushButton;

class Tfrm_dtl_otr_angsKet : public Tfrm_master {
    Q_OBJECT
  public:
    Tfrm_dtl_otr_angsKet();

    QLabel* lb_ketera = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* Button1 = nullptr;
};
