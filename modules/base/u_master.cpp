#include "u_master.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

QString& ShortDateFormat() {
    static QString format;
    return format;
}

Tfrm_master::Tfrm_master(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frm_master");
    setFont(QFont("MS Sans Serif", 8));
    setFixedSize(630, 416);
    // Key preview: the application filter sees a key before the focused control.
    qApp->installEventFilter(this);
    FormCreate();
}

Tfrm_master::~Tfrm_master() {
    qApp->removeEventFilter(this);
}

void Tfrm_master::FormCreate() {
    ShortDateFormat() = QStringLiteral("dd/mm/yyyy");
}

bool Tfrm_master::FormKeyDown(QKeyEvent*) {
    return false;
}
bool Tfrm_master::FormKeyPress(QKeyEvent*) {
    return false;
}

bool Tfrm_master::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // A key that a control ignores travels up to its parents: preview it only once, at
    // the focused control.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && widget != focus) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool swallowed = FormKeyDown(key);
    if (!swallowed && !key->text().isEmpty()) swallowed = FormKeyPress(key);
    return swallowed;
}

void Tfrm_master::showEvent(QShowEvent* event) {
    // Centred on the screen: a module library has no main window of its own.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && CentreOnScreen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void Tfrm_master::setVisible(bool visible) {
    // A dialog would make the next button in the focus chain answer Enter typed in an edit.
    if (visible) {
        for (QPushButton* button : findChildren<QPushButton*>())
            if (!button->isDefault()) button->setAutoDefault(false);
    }
    QDialog::setVisible(visible);
}

void Tfrm_master::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // The window has no close button: it closes through its own buttons only.
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled() && button->window() == this) {
            button->click();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}
