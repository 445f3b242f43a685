// The shell's start: from starting the program to the first frame of its sign-in form with
// the office and year lists filled, beside a minimal Qt program that makes the same two
// requests through the same web client and shows a form with two lists (its floor):
//   wivsar-shell-start-bench [--runs N]
// Both run from a folder of their own with a wivsar.ini naming a server on the loopback
// interface that answers the two lists as the demo data's service does; a probe loaded
// into them (libwivsar-start-probe.so) writes a line when the form has painted and ends
// the process. Prints the median of N runs of each (default 21, taken in turn) and the
// ratio.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/loopback_http.h"

#include <unistd.h>

namespace {

const char* const kOffices =
    R"([{"NAMADB":"cibinong.fdb","NMKANT":"KANTOR CABANG CIBINONG","NOKANT":"0101"},)"
    R"({"NAMADB":"cileungsi.fdb","NMKANT":"KANTOR CABANG CILEUNGSI","NOKANT":"0102"}])";
const char* const kYears = R"([{"TAHUN":"2025"}])";

// Milliseconds from the start to the probe's line; negative when it never came.
double timeStart(const QString& program, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    process.start(program, {});
    while (process.waitForReadyRead(10000))
        if (process.readAllStandardOutput().contains("shown")) {
            const double ms = t.nsecsElapsed() / 1e6;
            process.waitForFinished(10000);
            return ms;
        }
    std::fprintf(stderr, "%s: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    process.kill();
    process.waitForFinished(10000);
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 21;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size() && args[i + 1].toInt() > 0) {
            runs = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: wivsar-shell-start-bench [--runs N]\n");
            return 2;
        }
    }
    const QString bin = QCoreApplication::applicationDirPath();
    LoopbackHttp server;
    server.server().Get("/login/lis_kantor.php", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kOffices, "application/json");
    });
    server.server().Get("/login/lis_tahun.php", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(kYears, "application/json");
    });

    // The programs read wivsar.ini and their pictures in their own folder, and find the
    // project's libraries beside them, as installed: linked there (copied when the folder
    // lies on another file system).
    QTemporaryDir folder;
    const QDir here(folder.path());
    for (const char* file :
         {"wivsar", "wivsar-minimal-start", "libwivsar_core.so", "libwivsar_ui.so"}) {
        const QString from = bin + "/" + file, to = here.filePath(file);
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 &&
            !QFile::copy(from, to)) {
            std::fprintf(stderr, "cannot link or copy %s\n", qPrintable(from));
            return 1;
        }
    }
    QFile::link(bin + "/Image", here.filePath("Image"));
    QFile ini(here.filePath("wivsar.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(QString("[serverjson]\nhosts=%1\nnotoken=BENCH\nemail=bench@wivsar.local\n"
                      "nokant=0101\n")
                  .arg(server.base())
                  .toUtf8());
    ini.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", bin + "/libwivsar-start-probe.so");
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("no_proxy", "127.0.0.1");

    const QString shell = here.filePath("wivsar"), minimal = here.filePath("wivsar-minimal-start");
    // once each first: the libraries into the page cache
    if (timeStart(shell, environment) < 0 || timeStart(minimal, environment) < 0) return 1;
    std::vector<double> shellTimes, minimalTimes;
    for (int i = 0; i < runs; ++i) {
        shellTimes.push_back(timeStart(shell, environment));
        minimalTimes.push_back(timeStart(minimal, environment));
    }
    const double shellMs = median(shellTimes), minimalMs = median(minimalTimes);
    std::printf("%-52s %7.1f ms\n", "minimal Qt program, the two lists shown (the floor)",
                minimalMs);
    std::printf("%-52s %7.1f ms   %.2f times the floor (goal 1.5)\n",
                "shell, its sign-in form with both lists shown", shellMs, shellMs / minimalMs);
    std::printf("platform %s, median of %d runs each, taken in turn\n",
                qPrintable(environment.value("QT_QPA_PLATFORM")), runs);
    return 0;
}
