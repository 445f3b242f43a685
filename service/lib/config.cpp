/*
 * Turns the INI file and the command line into a Config. Both sources go through one table of
 * settings, each pairing a file section and key with an option and a function that parses and
 * stores the value, so a setting applied later overwrites one applied earlier. parseCommandLine
 * reads every --config file first, then the password from the environment, then the options in
 * order; finish() must run afterwards to fill the derived paths and refuse what cannot work. Any
 * bad number throws core::Error naming the key or option as the user wrote it.
 */
#include "config.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <arpa/inet.h>

#include "core/error.h"
#include "core/ini_file.h"

namespace service {
namespace {

// Trims and parses base ten, and the range is inclusive: for --port, "65535" passes, while "65536"
// and "8x" both throw with the option and the text as given.
int toNumber(const QString& option, const QString& text, int low, int high) {
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw core::Error(QStringLiteral("%1: expected a number from %2 to %3, got \"%4\"")
                              .arg(option)
                              .arg(low)
                              .arg(high)
                              .arg(text));
    return value;
}

Credential toCredential(const QString& text) {
    // Splits at the first comma, so only the e-mail may hold further commas: "t1,a@b" gives token
    // t1 and e-mail a@b; no comma, or one at the very start or end, throws.
    int comma = text.indexOf(',');
    if (comma <= 0 || comma == text.size() - 1)
        throw core::Error(QStringLiteral("--access: expected TOKEN,EMAIL, got \"%1\"").arg(text));
    return {text.left(comma).trimmed(), text.mid(comma + 1).trimmed()};
}

// Proxy addresses as given, comma-separated; each must be a numeric IP address.
QStringList toAddresses(const QString& option, const QString& text) {
    QStringList addresses;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        unsigned char bytes[16];
        const QByteArray latin = address.toLatin1();
        if (::inet_pton(AF_INET, latin.constData(), bytes) != 1 &&
            ::inet_pton(AF_INET6, latin.constData(), bytes) != 1)
            throw core::Error(QStringLiteral("%1: alamat IP tidak sah \"%2\": tulis alamat "
                                             "proksi sebagai angka, misalnya 127.0.0.1")
                                  .arg(option, address));
        addresses << address;
    }
    return addresses;
}

// The settings both the configuration file and the command line give; `name` in an
// error message is the key or the option, as the user wrote it.
struct Setting {
    // section and key are looked up by readConfigFile, option by parseCommandLine.
    const char* section;
    const char* key;
    const char* option;
    void (*apply)(Config& config, const QString& name, const QString& value);
};

// Number ranges are inclusive limits checked by toNumber, and text settings are stored as given;
// proxies is the one setting that appends, so addresses from the file and from every --proxy add
// up.
const Setting kSettings[] = {
    {"service", "address", "--address",
     [](Config& c, const QString&, const QString& v) { c.address = v; }},
    {"service", "port", "--port",
     [](Config& c, const QString& n, const QString& v) { c.port = toNumber(n, v, 0, 65535); }},
    {"service", "threads", "--threads",
     [](Config& c, const QString& n, const QString& v) { c.threads = toNumber(n, v, 1, 256); }},
    {"service", "queue", "--queue",
     [](Config& c, const QString& n, const QString& v) { c.queue = toNumber(n, v, 1, 100000); }},
    {"service", "maxbody", "--max-body",
     [](Config& c, const QString& n, const QString& v) {
         // From 1 KiB to 16 MiB: 1 << 24 is 16777216 bytes.
         c.maxBody = toNumber(n, v, 1024, 1 << 24);
     }},
    {"service", "maxconnections", "--max-connections",
     [](Config& c, const QString& n, const QString& v) {
         c.maxConnections = toNumber(n, v, 16, 100000);
     }},
    {"service", "peraddress", "--per-address",
     [](Config& c, const QString& n, const QString& v) {
         c.perAddress = toNumber(n, v, 1, 100000);
     }},
    {"service", "requesttimeout", "--request-timeout",
     [](Config& c, const QString& n, const QString& v) {
         c.requestSeconds = toNumber(n, v, 1, 600);
     }},
    {"service", "reportthreads", "--report-threads",
     [](Config& c, const QString& n, const QString& v) {
         c.reportThreads = toNumber(n, v, 1, 64);
     }},
    {"service", "log", "--log", [](Config& c, const QString&, const QString& v) { c.logFile = v; }},
    {"service", "logmaxmb", "--log-max-mb",
     [](Config& c, const QString& n, const QString& v) {
         c.logMaxMb = toNumber(n, v, 1, 1000000);
     }},
    {"service", "sessionidle", "--session-idle",
     [](Config& c, const QString& n, const QString& v) {
         // At most one week: 7 * 24 * 60 = 10080 minutes.
         c.sessionIdleMinutes = toNumber(n, v, 1, 7 * 24 * 60);
     }},
    {"service", "saveidle", "--save-idle",
     [](Config& c, const QString& n, const QString& v) {
         c.saveIdleMinutes = toNumber(n, v, 1, 24 * 60);
     }},
    {"service", "signindelay", "--signin-delay",
     [](Config& c, const QString& n, const QString& v) {
         c.signInDelayMs = toNumber(n, v, 0, 60000);
     }},
    {"service", "signinlock", "--signin-lock",
     [](Config& c, const QString& n, const QString& v) {
         // Given in minutes but stored in milliseconds: 15 becomes 15 * 60 * 1000 = 900000; at
         // most 24 hours.
         c.signInLockMs = toNumber(n, v, 1, 24 * 60) * 60 * 1000;
     }},
    {"service", "proxies", "--proxy",
     [](Config& c, const QString& n, const QString& v) { c.proxies << toAddresses(n, v); }},
    {"database", "data", "--data",
     [](Config& c, const QString&, const QString& v) { c.dataFolder = v; }},
    {"database", "prefix", "--prefix",
     [](Config& c, const QString&, const QString& v) { c.prefix = v; }},
    {"database", "central", "--central",
     [](Config& c, const QString&, const QString& v) { c.central = v; }},
    {"database", "username", "--db-user",
     [](Config& c, const QString&, const QString& v) { c.dbUser = v; }},
    {"database", "password", "--db-password",
     [](Config& c, const QString&, const QString& v) { c.dbPassword = v; }},
    {"database", "attachments", "--attachments",
     [](Config& c, const QString& n, const QString& v) {
         c.maxAttachments = toNumber(n, v, 4, 10000);
     }},
};

} // namespace

// The token must match exactly, the e-mail in any letter case: "A@B" is accepted for a configured
// "a@b" with the same token.
bool Config::accepts(const QString& token, const QString& email) const {
    for (const Credential& c : access)
        if (c.token == token && c.email.compare(email, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A millisecond value above 0 wins over the minutes; otherwise the default 10 minutes gives 600000
// ms.
std::chrono::milliseconds Config::saveIdle() const {
    if (saveIdleMs > 0) return std::chrono::milliseconds(saveIdleMs);
    return std::chrono::minutes(saveIdleMinutes);
}

// The user is always given; the password only when set, so an empty password adds no entry.
QStringList Config::databaseParams() const {
    QStringList params{QStringLiteral("user_name=") + dbUser};
    if (!dbPassword.isEmpty()) params << QStringLiteral("password=") + dbPassword;
    return params;
}

// Must run after parsing. Example: data "d" with working folder /srv gives dataFolder /srv/d,
// prefix /srv/d/ and central /srv/d/Pusat/WIVSAR.FDB; a prefix or central given explicitly is left
// as it is.
void Config::finish(bool serving) {
    if (!dataFolder.isEmpty())
        dataFolder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    if (prefix.isEmpty()) {
        if (dataFolder.isEmpty())
            throw core::Error(
                QStringLiteral("no data folder or database prefix given (--data or --prefix)"));
        prefix = dataFolder + '/';
    }
    if (central.isEmpty()) central = prefix + QStringLiteral("Pusat/WIVSAR.FDB");
    // With serving false an empty access list is allowed.
    if (serving && access.empty())
        throw core::Error(
            QStringLiteral("no accepted token and e-mail given (--access TOKEN,EMAIL)"));
}

// Values are trimmed and an empty one counts as absent, so a key written as "port =" keeps the
// current value; errors name the key, not the option.
void readConfigFile(const QString& path, Config& config) {
    if (!QFileInfo::exists(path))
        throw core::Error(QStringLiteral("configuration file not found: %1").arg(path));
    core::IniFile ini(path);
    for (const Setting& setting : kSettings) {
        const QString value = ini.readString(setting.section, setting.key).trimmed();
        if (!value.isEmpty()) setting.apply(config, setting.key, value);
    }
    // Pairs are read as token1/email1, token2/email2 and so on up to 1000, stopping at the first
    // number where both are missing: with pairs 1, 2 and 4 given, the list ends at 3 and pair 4 is
    // never read. A pair with only one half throws.
    for (int i = 1; i <= 1000; ++i) {
        QString token = ini.readString("access", QStringLiteral("token%1").arg(i)).trimmed();
        QString email = ini.readString("access", QStringLiteral("email%1").arg(i)).trimmed();
        if (token.isEmpty() && email.isEmpty()) break;
        if (token.isEmpty() || email.isEmpty())
            throw core::Error(
                QStringLiteral("%1: token%2 and email%2 must both be given").arg(path).arg(i));
        // Appended, so several --config files add their pairs together.
        config.access.push_back({token, email});
    }
}

Command parseCommandLine(const QStringList& arguments) {
    Command command;
    Config& config = command.config;
    // The configuration file comes first so that options override it.
    for (int i = 1; i < arguments.size(); ++i) {
        // Every --config is read here in order, so a later file overwrites an earlier one's
        // settings; the loop below only skips its value.
        if (arguments[i] == QLatin1String("--config")) {
            if (i + 1 >= arguments.size())
                throw core::Error(QStringLiteral("--config needs a value"));
            readConfigFile(arguments[i + 1], config);
        }
    }
    // The environment password overrides the file's, and a --db-password option, applied in the
    // next loop, overrides both.
    QString envPassword = QProcessEnvironment::systemEnvironment().value("WIVSAR_DB_PASSWORD");
    if (!envPassword.isEmpty()) config.dbPassword = envPassword;

    // Collected apart so that any --access option replaces the file's pairs instead of adding to
    // them; with none given, the file's pairs stay.
    std::vector<Credential> accessOptions;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = arguments[i];
        // Takes the next argument as this option's value and moves i past it, so it is not read as
        // an option; throws when the option comes last.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw core::Error(option + QStringLiteral(" needs a value"));
            return arguments[++i];
        };
        // Table settings are matched before --access, --create-central and --unlock; any other
        // argument, a stray value included, throws. --unlock is trimmed and upper-cased, so " abc
        // " asks for ABC.
        if (option == QLatin1String("--help") || option == QLatin1String("-h"))
            command.help = true;
        else if (option == QLatin1String("--config"))
            value();
        else if (auto setting = std::find_if(std::begin(kSettings), std::end(kSettings),
                                             [&](const Setting& s) { return option == s.option; });
                 setting != std::end(kSettings))
            setting->apply(config, option, value());
        else if (option == QLatin1String("--access"))
            accessOptions.push_back(toCredential(value()));
        else if (option == QLatin1String("--create-central"))
            config.createCentral = true;
        else if (option == QLatin1String("--unlock"))
            command.unlock = value().trimmed().toUpper();
        else
            throw core::Error(QStringLiteral("unknown option: %1 (see --help)").arg(option));
    }
    if (!accessOptions.empty()) config.access = accessOptions;
    return command;
}

// The defaults it states match Config's initial values and finish(); change them together.
QString helpText() {
    return QStringLiteral(
        "Usage: wivsar-service [options]\n"
        "\n"
        "JSON web service of the wivsar back office: sign-in, menus, transaction entry,\n"
        "financing cards and the arrears aging report, answered from the branch databases.\n"
        "\n"
        "Options (each overrides the configuration file):\n"
        "  --config FILE        INI file read before the options (sections below)\n"
        "  --address ADDR       listen address (default 127.0.0.1)\n"
        "  --port N             listen port (default 8421; 0 picks a free port)\n"
        "  --data DIR           data folder holding Cabang/, Cabanglalu/ and Pusat/\n"
        "  --prefix TEXT        database prefix: prefix + namadb names a branch database\n"
        "                       (default DIR/; for a Firebird server e.g. 127.0.0.1:/srv/wivsar/)\n"
        "  --central NAME       central database of offices, years, users and menus\n"
        "                       (default PREFIX + Pusat/WIVSAR.FDB)\n"
        "  --db-user NAME       database user (default SYSDBA)\n"
        "  --db-password PW     database password (or the environment variable\n"
        "                       WIVSAR_DB_PASSWORD; never logged)\n"
        "  --attachments N      database attachments kept open over all databases\n"
        "                       (default 64; the least recently used close first)\n"
        "  --access TOKEN,EMAIL an accepted token and e-mail pair; repeat for more\n"
        "  --threads N          worker threads serving requests (default 16)\n"
        "  --queue N            complete requests waiting for a worker (default 256;\n"
        "                       503 beyond)\n"
        "  --max-body BYTES     largest request body (default 65536)\n"
        "  --max-connections N  open connections in all (default 1024; 503 beyond)\n"
        "  --per-address N      open connections from one client address (default 128;\n"
        "                       429 beyond)\n"
        "  --request-timeout S  a whole request must arrive within S seconds (default 10;\n"
        "                       408 beyond)\n"
        "  --report-threads N   workers of the long reports (aging; default 2)\n"
        "  --log FILE           request log (default standard error); SIGHUP opens it again\n"
        "                       (after logrotate renamed it)\n"
        "  --log-max-mb N       beyond N megabytes the log becomes FILE.1 and starts anew\n"
        "                       (for hosts without logrotate)\n"
        "  --create-central     create the central database when it is missing, with the\n"
        "                       offices and closed years found under DIR and the demo users\n"
        "  --session-idle MIN   a session unused this many minutes ends (default 240)\n"
        "  --save-idle MIN      a save without a request this many minutes is given up,\n"
        "                       a new transaction's draft removed (default 10)\n"
        "  --signin-delay MS    wait after 3 wrong passwords for a user id from one\n"
        "                       client address, doubled with each further one (default 1000)\n"
        "  --signin-lock MIN    the lock of a user id for that address after 10 wrong\n"
        "                       passwords, ending by itself (default 15)\n"
        "  --proxy ADDR         a reverse proxy in front of the service: its requests name\n"
        "                       their client in X-Forwarded-For; repeat for more\n"
        "  --unlock USERID      end the waits and locks of a user id's wrong passwords and\n"
        "                       the administrator's lock, then exit\n"
        "  -h, --help           this text\n"
        "\n"
        "Configuration file:\n"
        "  [service]   address, port, threads, queue, maxbody, maxconnections, peraddress,\n"
        "              requesttimeout, reportthreads, log, logmaxmb, sessionidle, saveidle,\n"
        "              signindelay, signinlock, proxies (comma-separated)\n"
        "  [database]  data, prefix, central, username, password, attachments\n"
        "  [access]    token1, email1, token2, email2, ... (accepted pairs)\n");
}

} // namespace service
