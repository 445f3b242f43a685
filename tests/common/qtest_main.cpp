// The main of the Qt Test programs: runs every registered test class in one offscreen
// application.
// "<program> ClassName [test options]" runs one class only.
#include <QTest>

#include "core/ui/guard.h"
#include "test_classes.h"

int main(int argc, char** argv) {
    ui::GuardedApplication app(argc, argv);
    QByteArray only = argc > 1 && argv[1][0] != '-' ? QByteArray(argv[1]) : QByteArray();
    if (!only.isEmpty()) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    int failures = 0;
    for (const auto& make : testClasses()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures ? 1 : 0;
}
