/*
 * Builds the content of a new central database from a data folder. forEachBranch opens each file
 * under Cabang/ through a pool of its own; findOffices reads each branch's office header, and
 * findBranchUsers gathers the distinct users of each sec_user table. findClosedYears lists the
 * four-digit folders under Cabanglalu. createCentralIfMissing first tries to connect to the
 * central database; only when that fails with a database error does it merge the branch users into
 * the demo users and hand all three lists to Central::create.
 */
#include "demo_setup.h"

#include <algorithm>
#include <set>

#include <QDir>
#include <QRegularExpression>

#include "branch_info.h"
#include "core/error.h"

namespace service {
namespace {

// Calls `visit` with the file name of every branch database under Cabang/ and an
// attachment to it.
template <typename Visit> void forEachBranch(const Config& config, Visit visit) {
    QDir dir(config.dataFolder + QStringLiteral("/Cabang"));
    for (const QString& fileName : dir.entryList(QDir::Files, QDir::Name)) {
        // The pool lives for one pass of the loop (at most one idle attachment), so each branch's
        // attachment is closed before the next file is opened; the name is the prefix, then
        // "Cabang/", then the file name.
        DbPool pool(config.prefix + QStringLiteral("Cabang/") + fileName, config.databaseParams(),
                    1);
        visit(fileName, pool);
    }
}

} // namespace

std::vector<Office> findOffices(const Config& config) {
    std::vector<Office> offices;
    forEachBranch(config, [&](const QString& fileName, DbPool& pool) {
        OfficeHeader header = officeHeader(pool);
        offices.push_back({header.nokant, header.nmkant, fileName});
    });
    // Sorted by office code, so the order does not depend on the file names.
    std::sort(offices.begin(), offices.end(),
              [](const Office& a, const Office& b) { return a.nokant < b.nokant; });
    return offices;
}

std::vector<QString> findClosedYears(const Config& config) {
    std::vector<QString> years;
    // Only names of exactly four digits count: a name with a letter in it, or with five digits, is
    // skipped.
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    QDir dir(config.dataFolder + QStringLiteral("/Cabanglalu"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (year.match(name).hasMatch()) years.push_back(name);
    return years;
}

std::vector<DemoUser> findBranchUsers(const Config& config) {
    std::vector<DemoUser> users;
    std::set<QString> seen;
    forEachBranch(config, [&](const QString&, DbPool& pool) {
        // Because `seen` lives outside the work, a rerun of the work after a lock conflict adds no
        // user twice.
        inTransaction(pool, [&](core::db::Transaction& tr) {
            for (const auto& row :
                 tr.select("select userid, nmuser, stuser from sec_user order by userid")) {
                // Ids are trimmed and upper-cased before the duplicate check, so " abc" in one
                // branch and "ABC" in a later one give one user; the first branch in file-name
                // order supplies the name and status.
                const QString id = row[0].toText().trimmed().toUpper();
                if (id.isEmpty() || !seen.insert(id).second) continue;
                // A trimmed stuser of "1" stays "1"; any other value becomes "0".
                users.push_back({id, row[1].toText().trimmed(), QStringLiteral("demo"),
                                 row[2].toText().trimmed() == QLatin1String("1") ? "1" : "0",
                                 true});
            }
        });
    });
    return users;
}

bool createCentralIfMissing(const Config& config) {
    // Checked first: the offices and years are read from this folder.
    if (config.dataFolder.isEmpty())
        throw core::Error(QStringLiteral("--create-central needs the data folder (--data)"));
    // The central database may live behind a server ("host:path"), so ask Firebird.
    try {
        core::db::Database existing(config.central, config.databaseParams());
        // A successful connect means the database exists, and it is left untouched; any DbError is
        // taken to mean it is missing.
        existing.connect();
        return false;
    } catch (const core::db::DbError&) {
    }
    QDir().mkpath(config.dataFolder + QStringLiteral("/Pusat"));
    std::vector<DemoUser> users = Central::demoUsers();
    // Demo users come first: a branch user whose id equals a demo user's id is dropped.
    for (const DemoUser& user : findBranchUsers(config)) {
        const bool known = std::any_of(users.begin(), users.end(),
                                       [&](const DemoUser& u) { return u.userid == user.userid; });
        if (!known) users.push_back(user);
    }
    // findOffices opens every branch database again, after findBranchUsers has already done so.
    Central::create(config.central, config.databaseParams(), findOffices(config),
                    findClosedYears(config), users);
    return true;
}

} // namespace service
