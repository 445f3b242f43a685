/*
 * A fixed-size box for one remark: the text word-wrapped from the top left, a sunken line below
 * it, and a default OK button that accepts the dialog.
 */
#include "u_dtl_otr_angsKet.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

Tfrm_dtl_otr_angsKet::Tfrm_dtl_otr_angsKet() {
    setObjectName("frm_dtl_otr_angsKet");
    setWindowTitle("Keterangan");
    setFixedSize(267, 124);

    lb_ketera = new QLabel(this);
    lb_ketera->setObjectName("lb_ketera");
    lb_ketera->setGeometry(9, 8, 249, 78);
    lb_ketera->setWordWrap(true);
    // Top alignment keeps a short remark at the top rather than centred in the tall label.
    lb_ketera->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(9, 88, 249, 2);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(96, 94, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
