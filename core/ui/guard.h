#pragma once
// The event-handler boundary. An error escaping a handler is shown in the standard
// error box and the window stays open; no exception ever crosses Qt's event loop. The
// box shows the error's own message; an answer of the web service that cannot be read
// is said in Indonesian, with what to do, before the detail.
#include <exception>
#include <utility>

#include <QApplication>
#include <QString>

namespace ui {

void reportException(QWidget* parent, std::exception_ptr error) noexcept;

// Runs a handler body; returns true when it ended without an error.
template <class F> bool guarded(QWidget* parent, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        reportException(parent, std::current_exception());
        return false;
    }
}

// Last resort: an application whose notify() catches what a handler let escape.
class GuardedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The hour-glass cursor for the lifetime of the object, however the action ends.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace ui
