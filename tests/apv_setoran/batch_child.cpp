// The authorisation window in a process of its own, for the test that kills it in the
// middle of a batch:  apv_batch_child <database> <inputter> <executions>
// Ticks every pending transaction of the inputter, answers Yes, and once <executions>
// have run prints "executed <k> of <n>" and waits to be killed.
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "window_harness.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    apvtest::Boxes boxes;
    apvtest::Window w(QString::fromLocal8Bit(argv[1]));
    w.choose(QString::fromLocal8Bit(argv[2]));
    const int stopAfter = QString(argv[3]).toInt();
    w->cb_cekall->click();
    const int total = w.grid()->tickedCount();
    // The bar counts down: it stands at n - k + 1 once k have run.
    QObject::connect(w->ProgressOtor, &QProgressBar::valueChanged, [&](int value) {
        const int executed = total - value + 1;
        if (executed != stopAfter) return;
        std::printf("executed %d of %d\n", executed, total);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    w->btnSave->click();
    return 1; // only reached when the batch did not get that far
}
