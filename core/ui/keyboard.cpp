#include "keyboard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {

// Of a group of radio buttons only the checked one is a stop, as with the Tab key.
bool isUncheckedRadio(const QWidget* widget) {
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->isCheckable() || button->isChecked()) return false;
    QList<QAbstractButton*> peers;
    if (button->group() && button->group()->exclusive())
        peers = button->group()->buttons();
    else if (button->autoExclusive() && button->parentWidget())
        peers = button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (const QAbstractButton* peer : peers)
        if (peer != button && peer->isChecked() && (peer->group() || peer->autoExclusive()))
            return true;
    return false;
}

bool takesTabFocus(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy() && widget->isEnabled() && widget->isVisibleTo(window) &&
           !isUncheckedRadio(widget);
}

// Walks the focus chain from the control that has the focus now (the handler may have
// moved it), passing over hidden and disabled controls, and wraps round.
void moveFocus(QWidget* window, QWidget* from, bool previous,
               const std::function<bool(const QWidget*)>& passOver) {
    QWidget* start = window->focusWidget();
    if (!start) start = from ? from : window;
    QWidget* candidate = start;
    for (;;) {
        candidate = previous ? candidate->previousInFocusChain() : candidate->nextInFocusChain();
        if (!candidate || candidate == start) return;
        if (takesTabFocus(candidate, window) && !(passOver && passOver(candidate))) {
            candidate->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

class DragFilter : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        QWindow* window = static_cast<QWidget*>(watched)->window()->windowHandle();
        if (window) window->startSystemMove();
        return true;
    }
};

} // namespace

void focusNextQueued(QWidget* from, bool previous, std::function<bool(const QWidget*)> passOver) {
    if (!from) return;
    QPointer<QWidget> window = from->window();
    QPointer<QWidget> source = from;
    // Queued, so the move happens after the current key handler (and the control's own
    // handling of the key) has finished.
    QMetaObject::invokeMethod(
        window,
        [window, source, previous, passOver = std::move(passOver)] {
            if (window) moveFocus(window, source, previous, passOver);
        },
        Qt::QueuedConnection);
}

void installDragHandle(QWidget* handle) {
    if (handle) handle->installEventFilter(new DragFilter(handle));
}

} // namespace ui
