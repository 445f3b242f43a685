/*
 * now() returns the installed function's time, or the system clock while none is set; setClock
 * replaces that one shared function.
 */
#include "shell_clock.h"

namespace shell {
namespace {

std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> instance;
    return instance;
}

} // namespace

QDateTime now() {
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> newClock) {
    clock() = std::move(newClock);
}

} // namespace shell
