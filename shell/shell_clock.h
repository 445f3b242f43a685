#pragma once
// The computer's current date and time as the shell's windows read it (clock, preset
// year). Tests install a fixed clock.
#include <functional>

#include <QDateTime>

namespace shell {

QDateTime now();

// An empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

} // namespace shell
