// wivsar-demodata: writes demo or bench branch databases.
//   wivsar-demodata --size demo|bench|tiny --out DIR [--seed N] [--date yyyy-mm-dd]
//   wivsar-demodata --grant-desktop --out DIR   (the files brought up to date and the
//                                                desktops' database user granted)
//   wivsar-demodata --print-grants --out DIR    (its grants as SQL, for a server)
//   wivsar-demodata --print-upgrade             (bringing a file up to date, as SQL)
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QStringList>

#include "core/db/database.h"
#include "db/branch_schema.h"
#include "db/desktop_user.h"
#include "tools/demodata/generator.h"

namespace {
int usage() {
    std::fprintf(
        stderr,
        "usage: wivsar-demodata --size demo|bench|tiny --out DIR [--seed N] [--date yyyy-mm-dd]\n"
        "       wivsar-demodata --grant-desktop --out DIR\n"
        "       wivsar-demodata --print-grants --out DIR\n"
        "       wivsar-demodata --print-upgrade\n");
    return 2;
}

// The branch databases under DIR: Cabang/*.fdb and Cabanglalu/YEAR/*.fdb.
QStringList branchDatabases(const QString& dir) {
    QStringList paths;
    QDirIterator it(dir, {"*.fdb", "*.FDB"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        if (relative.startsWith("Cabang/") || relative.startsWith("Cabanglalu/")) paths << path;
    }
    paths.sort();
    return paths;
}

// The desktops reach the branch databases as their own user, never as SYSDBA: the user
// is created (where the engine has a security database to hold it) and granted on each.
// `grant`: false for files the generator wrote, which have the grants already; files of
// an earlier release are brought up to date first (procedures, guards of authorised
// transactions), so that the grants cover what the procedures use now.
void desktopUser(const QStringList& paths, const QStringList& params, bool grant) {
    bool created = false;
    for (const QString& path : paths) {
        core::db::Database db(path, params);
        if (!created) {
            try {
                branchdb::createDesktopUser(db, branchdb::kDesktopUser, branchdb::kDesktopPassword);
                created = true;
            } catch (const core::db::DbError&) {
                // the embedded engine checks no password: the grants are what counts
            }
        }
        if (grant) {
            branchdb::upgradeBranchDatabase(db);
            branchdb::grantDesktopUser(db, branchdb::kDesktopUser);
        }
    }
    std::printf("desktop database user %s (password %s) granted on %lld databases%s\n",
                branchdb::kDesktopUser, branchdb::kDesktopPassword,
                static_cast<long long>(paths.size()),
                created ? "" : "; not created: no security database to hold it");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    demodata::Options options;
    const QStringList args = app.arguments();
    try {
        bool grantOnly = false;
        bool printOnly = false;
        for (int i = 1; i < args.size(); ++i) {
            const QString& arg = args[i];
            if (arg == "--help" || arg == "-h") return usage();
            if (arg == "--grant-desktop") {
                grantOnly = true;
                continue;
            }
            if (arg == "--print-grants") {
                printOnly = true;
                continue;
            }
            if (arg == "--print-upgrade") {
                for (const branchdb::Script& script : branchdb::upgradeScripts())
                    std::printf("-- %s\n%s\ncommit;\n", qPrintable(script.name),
                                script.text.toUtf8().constData());
                return 0;
            }
            if (i + 1 >= args.size()) return usage();
            const QString value = args[++i];
            if (arg == "--size")
                options.size = demodata::sizeFromText(value);
            else if (arg == "--out")
                options.outDir = value;
            else if (arg == "--seed")
                options.seed = value.toULongLong();
            else if (arg == "--date") {
                options.systemDate = QDate::fromString(value, Qt::ISODate);
                if (!options.systemDate.isValid()) return usage();
            } else
                return usage();
        }
        if (options.outDir.isEmpty()) return usage();
        options.progress = [](const QString& line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        };
        QElapsedTimer timer;
        timer.start();
        if (printOnly) {
            // The statements for a database on a server, to run there with isql.
            const QStringList paths = branchDatabases(options.outDir);
            if (paths.isEmpty()) return usage();
            core::db::Database db(paths.first(), options.params);
            for (const QString& statement : branchdb::desktopGrants(db, branchdb::kDesktopUser))
                std::printf("%s;\n", qPrintable(statement));
            return 0;
        }
        if (grantOnly) {
            desktopUser(branchDatabases(options.outDir), options.params, true);
            return 0;
        }
        QStringList paths;
        for (const auto& office : demodata::generate(options)) {
            std::printf("%s %s: %d members, %ld transactions (%ld pending)\n  %s\n  %s\n",
                        qPrintable(office.spec.nokant), qPrintable(office.spec.nmkant),
                        office.members, office.transactions, office.pending,
                        qPrintable(office.runningPath), qPrintable(office.closedPath));
            paths << office.runningPath << office.closedPath;
        }
        desktopUser(paths, options.params, false);
        std::printf("done in %.1f s\n", timer.elapsed() / 1000.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-demodata: %s\n", e.what());
        return 1;
    }
}
