#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {
namespace {

Responder& responder() {
    static Responder instance;
    return instance;
}

QString& title() {
    static QString instance;
    return instance;
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

const std::pair<Button, QMessageBox::StandardButton> kButtons[] = {{Ok, QMessageBox::Ok},
                                                                   {Cancel, QMessageBox::Cancel},
                                                                   {Yes, QMessageBox::Yes},
                                                                   {No, QMessageBox::No}};

int showModal(const MessageRequest& request) {
    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    int first = 0;
    for (auto [button, standard] : kButtons) {
        if (!(request.buttons & button)) continue;
        box.addButton(standard);
        if (!first) first = button;
    }
    int wanted = request.defaultButton ? request.defaultButton : first;
    for (auto [button, standard] : kButtons)
        if (button == wanted) box.setDefaultButton(standard);
    QMessageBox::StandardButton pressed = QMessageBox::StandardButton(box.exec());
    for (auto [button, standard] : kButtons)
        if (standard == pressed) return button;
    // Escape on a box without Cancel: the platform answers with the last button.
    return request.buttons & No ? No : first;
}

} // namespace

int messageBox(QWidget* parent, const QString& text, const QString& caption, Icon icon, int buttons,
               int defaultButton) {
    MessageRequest request{parent, caption, text, icon, buttons, defaultButton};
    if (!responder()) return showModal(request);
    // A shown box runs the event loop, which delivers what handlers queued before it
    // (such as a focus move); an answered box does the same so that tests see the order
    // of a real run.
    QCoreApplication::sendPostedEvents();
    return responder()(request);
}

void showError(QWidget* parent, const QString& message) {
    messageBox(parent, message, applicationTitle(), Icon::Error, Ok);
}

void showPlain(QWidget* parent, const QString& message) {
    messageBox(parent, message, applicationTitle(), Icon::None, Ok);
}

QString applicationTitle() {
    if (!title().isEmpty()) return title();
    return QApplication::applicationDisplayName();
}

// Kept apart from the application's display name: on X11 Qt appends that name to every
// window title, which would change the captions of the windows.
void setApplicationTitle(const QString& newTitle) {
    title() = newTitle;
}

void setResponder(Responder newResponder) {
    responder() = std::move(newResponder);
}

} // namespace ui
