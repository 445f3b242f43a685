#pragma once
// SIGINT and SIGTERM end the program the orderly way, so the exit sign-out still runs.
// The embedded database engine takes these signals over when a module first attaches a
// database, so the shell claims them back after every module run.
#include <functional>

// Installs (again) the handlers; `onSignal` runs on the event loop's thread, not inside the
// signal handler. The default quits the application.
void installQuitSignals(std::function<void()> onSignal = {});
