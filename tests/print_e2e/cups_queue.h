/*
 * Runs a private CUPS scheduler for the print tests. start() checks for cupsd, lpadmin, the
 * cups-pdf backend and root rights, then builds a server root in a temporary folder and writes
 * cupsd.conf and cups-files.conf pointing into it. It also writes an instance settings file under
 * /etc/cups, runs cupsd in the foreground and retries lpadmin until the queue exists. Only then
 * does it set CUPS_SERVER. stop(), which the destructor also runs, ends cupsd and deletes the
 * /etc/cups file, while the temporary folder goes with the object. name(), outFolder() and
 * errorLog() give what a test reads once start() has returned true.
 */
#pragma once
// A CUPS scheduler of the test's own, on a free port of 127.0.0.1, with one queue that
// writes every job as a PDF file (cups-pdf) into a folder of the test. Started before
// the application (Qt's print plugin asks the scheduler named by CUPS_SERVER), stopped
// and removed with the object.
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class CupsQueue {
  public:
    CupsQueue() = default;
    // The destructor has to call stop() because the instance file lies outside the temporary
    // folder and would otherwise stay in /etc/cups after the test.
    ~CupsQueue() { stop(); }
    // Not copyable, because the object owns a running process and a file that stop() deletes.
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    // False, with the reason, where no scheduler can run here.
    bool start(QString* why) {
        // Only the listed sbin and bin folders are searched, not PATH, since these admin tools
        // often sit outside a normal user's PATH.
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"});
        const QString lpadmin =
            QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            return fail(why, "cupsd or lpadmin is not installed");
        if (!QFileInfo::exists(kBackend)) return fail(why, "the cups-pdf backend is not installed");
        // The scheduler runs its backends as root only when it runs as root itself.
        if (geteuid() != 0) return fail(why, "cupsd needs to run as root");
        // The temporary folder is made when the object is constructed and is invalid if it could
        // not be created.
        if (!dir_.isValid()) return fail(why, "no temporary folder");
        const QString root = dir_.path();
        // spool/tmp is one path, so spool is made with it. out receives the PDFs, and log receives
        // the logs of both the scheduler and cups-pdf.
        for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log", "out"})
            QDir(root).mkpath(sub);
        // The scheduler refuses a server root others may write to, and its filters read
        // the spool as the user lp.
        for (const char* sub : {"", "/etc", "/spool", "/out", "/log"})
            QFile::setPermissions(root + sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
        // freePort() returns -1 when no socket could be bound or read back, and the check below
        // turns that into a failure.
        port_ = freePort();
        if (port_ <= 0) return fail(why, "no free port on 127.0.0.1");
        // The process id keeps the queue name, and so the /etc/cups instance file, apart between
        // test runs on one machine.
        name_ = QStringLiteral("WIVSAR_E2E_%1").arg(getpid());
        // Listens only on the loopback port, with no browsing. It allows every request without
        // authentication, /admin included, so lpadmin below needs no password.
        write(root + "/etc/cupsd.conf",
              QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing No\n"
                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                             "  Allow all\n</Location>\n<Location /admin>\n  Order allow,deny\n"
                             "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                             "    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(port_));
        // Every root, spool, cache, state and log path lies inside the temporary folder. ServerBin
        // and DataDir still point at the installed filters and data.
        write(root + "/etc/cups-files.conf",
              QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "Sandboxing Relaxed\n")
                  .arg(root));
        // cups-pdf reads the settings of a queue whose device names an instance from
        // /etc/cups/cups-pdf-<instance>.conf; this one is the test's own and goes with it.
        instanceConf_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(name_);
        // This fails unless the process may write to /etc/cups. The name is then cleared so that
        // stop() never deletes a file this object did not create.
        if (!write(instanceConf_, QStringLiteral("Out %1/out\nAnonDirName %1/out\nLog %1/log\n"
                                                 "Label 1\nTitlePref 0\nUserUMask 0022\n")
                                      .arg(root))) {
            instanceConf_.clear();
            return fail(why, "/etc/cups cannot be written");
        }
        cupsd_.setProgram(cupsd);
        // -f keeps cupsd in the foreground, so QProcess owns it and can end it; -c and -s name the
        // two files written above.
        cupsd_.setArguments(
            {"-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"});
        // Merged so that readAll() in the failure path returns the scheduler's output and errors
        // together.
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start();
        if (!cupsd_.waitForStarted(10000)) return fail(why, "cupsd did not start");
        const QString server = QStringLiteral("127.0.0.1:%1").arg(port_);
        bool added = false;
        // The scheduler needs time before it listens, so lpadmin is retried every 200 ms, at most
        // 50 times (about 10 seconds). The loop stops early once cupsd has exited.
        for (int attempt = 0; attempt < 50 && !added; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (cupsd_.state() != QProcess::Running) break;
            // -E enables the queue and lets it accept jobs. The device URI cups-pdf:/<name>
            // selects the instance file written above, and -P gives the PPD.
            added = QProcess::execute(lpadmin, {"-h", server, "-p", name_, "-E", "-v",
                                                "cups-pdf:/" + name_, "-P", kPpd}) == 0;
        }
        if (!added) {
            const QString log = QString::fromLocal8Bit(cupsd_.readAll());
            stop();
            return fail(why, "the queue could not be added: " + log.left(400));
        }
        // Set only after the queue exists, so a failed start leaves the environment untouched.
        qputenv("CUPS_SERVER", server.toLocal8Bit());
        return true;
    }

    void stop() {
        // Skipped when the process never started or has already ended. Calling stop() twice (after
        // a failure, then from the destructor) therefore does no harm, and the file is removed
        // only once.
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            // terminate() asks for a clean exit and gets ten seconds. After that the process is
            // killed and waited for again so that it has ended before the object goes.
            if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
        if (!instanceConf_.isEmpty()) QFile::remove(instanceConf_);
        instanceConf_.clear();
    }

    QString name() const { return name_; }
    QString outFolder() const { return dir_.path() + "/out"; }
    QString errorLog() const { return dir_.path() + "/log/error_log"; }

  private:
    static constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
    static constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    static bool fail(QString* why, const QString& reason) {
        if (why) *why = reason;
        return false;
    }
    static bool write(const QString& path, const QString& text) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // QFile::write returns -1 on error; any other count is taken as written.
        return file.write(text.toUtf8()) >= 0;
    }
    // Binding to port 0 lets the kernel choose an unused loopback port, and getsockname reads
    // which one it chose. The socket is closed before returning, so the port is only known to be
    // free at that moment.
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        int port = -1;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString name_;
    QString instanceConf_;
    int port_ = 0;
};
