#pragma once
// SIGINT and SIGTERM end the program the orderly way, so the exit sign-out still runs.
// The embedded database engine takes these signals over when a module first attaches a
// database, so the shell claims them back after every module run.
#include <functional>

// Installs (again) the handlers; `onSignal` runs on the event loop's thread, not inside the
// signal handler. The default is endUnattended().
void installQuitSignals(std::function<void()> onSignal = {});

// Ends every running event loop, modal ones included (the sign-in form refuses to close,
// so asking the windows to close would not do), and marks the end as unattended: nobody
// is there to answer a message box on the way out.
void endUnattended();
