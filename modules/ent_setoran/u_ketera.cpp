/*
 * A small frameless dialog for editing one remark, with a coloured title, a painted strip, an
 * upper-case edit and a close button that accepts. editRemark puts the current remark into the
 * edit, runs the dialog modally, and writes the edit's text back only when the dialog was
 * accepted, returning whether it did. Return or Enter asks for focus to move on from the focused
 * control.
 */
#include "u_ketera.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "core/ui/keyboard.h"
#include "core/ui/upper_case.h"

namespace {

const QColor kOlive(128, 128, 0);

// The strip under the title: a soft band in the title's colour with a pen line, drawn
// here so that the dialog needs no picture file.
QPixmap strip(QSize size) {
    // The pixmap starts with undefined contents; the gradient fill below covers its whole rect
    // before anything else is drawn.
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, kOlive.lighter(160));
    band.setColorAt(1, QColor(250, 250, 235));
    painter.fillRect(picture.rect(), band);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOlive, 1.5));
    // The line sits 12 pixels above the bottom edge: for the 40-pixel-high strip that is y = 28,
    // running from x = 40 to 258 - 16 = 242.
    const int y = size.height() - 12;
    painter.drawLine(QPointF(40, y), QPointF(size.width() - 16, y));
    painter.setBrush(kOlive);
    // The filled polygon lies left of the line's start, spanning y - 12 to y + 10, so 16 to 38 in
    // a 40-pixel strip.
    painter.drawPolygon(QPolygonF({QPointF(14, y + 4), QPointF(30, y - 12), QPointF(34, y - 8),
                                   QPointF(18, y + 8), QPointF(12, y + 10)}));
    return picture;
}

} // namespace

Tfrm_ketera::Tfrm_ketera(QWidget* parent) : Tfrm_master(parent) {
    setObjectName("frm_ketera");
    setWindowTitle(QStringLiteral("Keterangan"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(271, 131);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, 271, 131);

    Label2 = new QLabel(QStringLiteral("  Keterangan"), Panel1);
    Label2->setObjectName("Label2");
    Label2->setGeometry(6, 6, 258, 20);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette title = Label2->palette();
    title.setColor(QPalette::Window, kOlive);
    title.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(title);
    Label2->setAutoFillBackground(true);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(6, 26, 258, 40);
    // The strip takes its size from the label, so it must be drawn after setGeometry.
    Image1->setPixmap(strip(Image1->size()));

    // Forty characters typed; a longer remark stored before is shown and kept whole.
    ed_ketera = new ui::LimitedEdit(40, Panel1);
    ed_ketera->setObjectName("ed_ketera");
    ed_ketera->setGeometry(6, 72, 258, 21);
    ed_ketera->setFrame(false);
    ed_ketera->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid gray; }"));
    ed_ketera->setAccessibleName(Label2->text().trimmed());
    ui::keepUpperCase(ed_ketera);

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(6, 97, 258, 2);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("&Tutup"), Panel1);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(94, 102, 83, 25);
    // Only this button accepts, so only it keeps the edited text; closing by Escape rejects and
    // leaves the remark unchanged.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(ed_ketera, BitBtn1);
    ed_ketera->setFocus();
}

bool Tfrm_ketera::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ui::focusNextQueued(focusWidget());
    return false;
}

namespace ent {

bool editRemark(QString& remark) {
    Tfrm_ketera dialog;
    dialog.ed_ketera->setText(remark);
    // On any other result the caller's remark is left as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    remark = dialog.ed_ketera->text();
    return true;
}

} // namespace ent
