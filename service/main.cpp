// wivsar-service: the JSON web service of the back office.
#include <csignal>
#include <pthread.h>
#include <cstdio>

#include <QCoreApplication>

#include "core/db/database.h"
#include "lib/config.h"
#include "lib/demo_setup.h"
#include "lib/service.h"


int main(int argc, char** argv) {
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

        // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        service::Service svc(config);
        svc.start();
        std::printf("wivsar-service: listening on http://%s:%d\n", config.address.toUtf8().constData(), svc.port());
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
