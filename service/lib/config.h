#pragma once
// Settings of the web service: a configuration file (INI) read first, then the
// command-line options, each overriding the file.
#include <chrono>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace service {

struct Credential {
    QString token;
    QString email;
};

struct Config {
    QString address = QStringLiteral("127.0.0.1");
    int port = 8421;
    int threads = 16;
    int queue = 256;
    int maxBody = 64 * 1024;
    int maxConnections = 1024; // open connections in all (503 beyond)
    int perAddress = 128;      // open connections from one client address (429 beyond)
    int requestSeconds = 10;   // a whole request must arrive within this (408 beyond)
    int reportThreads = 2;     // workers of the long reports
    QString logFile;           // empty: standard error
    int logMaxMb = 0;          // above 0: the log file renamed to FILE.1 beyond this size

    QString dataFolder; // holds Cabang/, Cabanglalu/ and Pusat/ (embedded engine)
    QString prefix;     // prefix + namadb is a branch database; default dataFolder + "/"
    QString central;    // the central database; default prefix + "Pusat/WIVSAR.FDB"
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPassword;
    int maxAttachments = 64; // database attachments kept open over all databases

    int sessionIdleMinutes = 240;      // a session unused this long ends
    int saveIdleMinutes = 10;          // a save without a request this long is given up
    int saveIdleMs = 0;                // tests: that time in milliseconds instead, when above 0
    int signInDelayMs = 1000;          // first wait after repeated wrong passwords
    int signInLockMs = 15 * 60 * 1000; // the lock after many wrong passwords
    // Addresses of the reverse proxies in front of the service: a request from one of
    // them names its client in X-Forwarded-For.
    QStringList proxies;

    std::vector<Credential> access;
    bool createCentral = false;

    bool accepts(const QString& token, const QString& email) const;
    QStringList databaseParams() const; // "user_name=...", "password=..."
    std::chrono::milliseconds saveIdle() const;
    // Fills the derived defaults and checks what cannot work; throws core::Error.
    // `serving`: whether the service is to answer requests (it needs accepted tokens).
    void finish(bool serving = true);
};

// What the command line asks for.
struct Command {
    Config config;
    bool help = false;
    QString unlock; // a user id to unlock instead of serving
};

QString helpText();
// Reads the INI file named by --config (if any) and applies the options; throws
// core::Error with a message for the user on an unknown or incomplete option.
Command parseCommandLine(const QStringList& arguments);
void readConfigFile(const QString& path, Config& config);

} // namespace service
