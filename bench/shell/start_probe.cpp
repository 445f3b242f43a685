// Loaded into a program by LD_PRELOAD: once the sign-in form (frm_login, or the minimal
// program's minimal_login) has painted its first frame, writes "shown" on standard
// output and ends the process at once.
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

class Probe : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->objectName() == "frm_login" || window->objectName() == "minimal_login") {
                seen_ = true;
                // after the whole frame is painted
                QTimer::singleShot(0, [] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                    ::_exit(0);
                });
            }
        }
        return false;
    }

  private:
    bool seen_ = false;
};

void installProbe() {
    QCoreApplication::instance()->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
