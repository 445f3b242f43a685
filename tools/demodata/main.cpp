// wivsar-demodata: writes demo or bench branch databases.
//   wivsar-demodata --size demo|bench|tiny --out DIR [--seed N] [--date yyyy-mm-dd]
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "tools/demodata/generator.h"

namespace {
int usage()
{
    std::fprintf(stderr, "usage: wivsar-demodata --size demo|bench|tiny --out DIR [--seed N] [--date yyyy-mm-dd]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    demodata::Options options;
    const QStringList args = app.arguments();
    try {
        for (int i = 1; i < args.size(); ++i) {
            const QString& arg = args[i];
            if (arg == "--help" || arg == "-h")
                return usage();
            if (i + 1 >= args.size())
                return usage();
            const QString value = args[++i];
            if (arg == "--size")
                options.size = demodata::sizeFromText(value);
            else if (arg == "--out")
                options.outDir = value;
            else if (arg == "--seed")
                options.seed = value.toULongLong();
            else if (arg == "--date") {
                options.systemDate = QDate::fromString(value, Qt::ISODate);
                if (!options.systemDate.isValid())
                    return usage();
            } else
                return usage();
        }
        if (options.outDir.isEmpty())
            return usage();
        options.progress = [](const QString& line) { std::printf("%s\n", qPrintable(line)); std::fflush(stdout); };
        QElapsedTimer timer;
        timer.start();
        for (const auto& office : demodata::generate(options)) {
            std::printf("%s %s: %d members, %ld transactions (%ld pending)\n  %s\n  %s\n", qPrintable(office.spec.nokant),
                        qPrintable(office.spec.nmkant), office.members, office.transactions, office.pending,
                        qPrintable(office.runningPath), qPrintable(office.closedPath));
        }
        std::printf("done in %.1f s\n", timer.elapsed() / 1000.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-demodata: %s\n", e.what());
        return 1;
    }
}
