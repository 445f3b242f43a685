// wivsar-service: the JSON web service of the back office.
#include <csignal>
#include <cstdio>

#include <pthread.h>

#include <QCoreApplication>

#include "core/db/database.h"
#include "lib/central.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"

int main(int argc, char** argv) {
    // SIGINT and SIGTERM (stop) and SIGHUP (open the log file again, as logrotate asks)
    // are taken by sigwait below; blocked before any thread starts (the database engine
    // starts its own), so that none of them ends the process.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    QCoreApplication app(argc, argv);
    try {
        service::Command command = service::parseCommandLine(app.arguments());
        if (command.help) {
            std::fputs(service::helpText().toUtf8().constData(), stdout);
            return 0;
        }
        service::Config& config = command.config;
        config.finish(command.unlock.isEmpty());
        core::db::useEmbeddedEngine();
        if (!command.unlock.isEmpty()) {
            service::DbPool pool(config.central, config.databaseParams(), 1);
            service::Central central(pool);
            central.upgrade();
            if (!central.unlock(command.unlock)) {
                std::fprintf(stderr, "wivsar-service: no user %s\n",
                             command.unlock.toUtf8().constData());
                return 1;
            }
            std::printf("wivsar-service: user %s unlocked\n", command.unlock.toUtf8().constData());
            return 0;
        }
        if (config.createCentral) service::createCentralIfMissing(config);

        service::Service svc(config);
        svc.start();
        std::printf("wivsar-service: listening on http://%s:%d\n",
                    config.address.toUtf8().constData(), svc.port());
        std::fflush(stdout);
        for (int signal = 0; sigwait(&handled, &signal) == 0 && signal == SIGHUP;)
            svc.reopenLog();
        svc.stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-service: %s\n", e.what());
        return 1;
    }
}
