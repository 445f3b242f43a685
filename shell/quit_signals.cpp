/*
 * Turns SIGINT and SIGTERM into a call on the Qt event loop through a non-blocking pipe: the
 * handler writes one byte, and a QSocketNotifier on the read end drains the pipe and runs the
 * stored action, or endUnattended when none is set. The pipe and notifier are made once, so later
 * calls only install the handlers again.
 */
#include "quit_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "u_latar.h"

namespace {

int wakeFds[2] = {-1, -1};
std::function<void()> action;

// Only async-signal-safe work here: one byte into the pipe wakes the event loop.
void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFds[1], &byte, 1);
}

void watchPipe() {
    if (wakeFds[0] >= 0) return;
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        if (action)
            action();
        else
            endUnattended();
    });
}

} // namespace

void endUnattended() {
    u_latar::endsUnattended = true;
    QCoreApplication::exit(0);
}

void installQuitSignals(std::function<void()> onSignal) {
    // An empty argument keeps the action set by an earlier call.
    if (onSignal) action = std::move(onSignal);
    watchPipe();
    if (wakeFds[1] < 0) return;
    struct sigaction handler {};
    handler.sa_handler = onQuitSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    sigaction(SIGINT, &handler, nullptr);
    sigaction(SIGTERM, &handler, nullptr);
}
