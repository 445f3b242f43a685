// wivsar-service: the JSON web service of the back office.
#include <csignal>
#include <cstdio>

#include <pthread.h>

#include <QCoreApplication>

#include "core/db/database.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by sigwait below; blocked before any thread starts
    // (the database engine starts its own), so that none of them ends the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    try {
        service::Command command = service::parseCommandLine(app.arguments());
        if (command.help) {
            std::fputs(service::helpText().toUtf8().constData(), stdout);
            return 0;
        }
        service::Config& config = command.config;
        config.finish();
        core::db::useEmbeddedEngine();
        if (config.createCentral) service::createCentralIfMissing(config);

        service::Service svc(config);
        svc.start();
        std::printf("wivsar-service: listening on http://%s:%d\n",
                    config.address.toUtf8().constData(), svc.port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        svc.stop();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-service: %s\n", e.what());
        return 1;
    }
}
