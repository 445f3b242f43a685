// wivsar: the cooperative's back office. Signs the user in against the web service and
// runs the modules of the user's menu.
#include <QScreen>

#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "quit_signals.h"
#include "u_latar.h"

int main(int argc, char** argv) {
    ui::GuardedApplication app(argc, argv);
    const QString title = QStringLiteral("KOPERASI DELFUS");
    ui::setApplicationTitle(title);
    // The window system shows this name for the main window while its caption is empty.
    QCoreApplication::setApplicationName(title);
    installQuitSignals();
    Tfrm_latar window;
    // The whole screen also where no window manager maximises the window.
    if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
