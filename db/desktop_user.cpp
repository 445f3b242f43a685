/*
 * Grants a desktop database user the rights its modules need, and creates that user. Every user
 * name passes identifier(), because it is spliced unquoted into statement text. desktopGrants
 * reads rdb$dependencies inside one transaction. It follows the two procedures, and whatever
 * procedures they call, down to the tables, exceptions and generators they use. grantDesktopUser
 * then runs each grant in its own committed transaction.
 */
#include "desktop_user.h"

#include <set>

namespace branchdb {

using core::db::Transaction;

namespace {

// What the database modules' queries read.
const char* const kReadTables[] = {
    "pas_dper", "pas_kant",      "pas_hprs",     "pas_kolegrup", "pap_prpb", "peruntukan",
    "anggota",  "anggota_saldo", "anggota_htrn", "majelis",      "desa",     "kecamatan",
    "pyd_mast", "pyd_saldo",     "pyd_tabang",   "gl_chart",     "gl_hstrn", "gl_teler",
    "tra_mast", "tra_detl",      "sec_user",
};
// The procedures the modules call.
const char* const kProcedures[] = {"otrtra_mast", "pgl_salawl"};

// A name as Firebird stores it in the system tables.
QString stored(const QString& name) {
    return name.trimmed().toUpper();
}

// A user name may only be an identifier: it goes into the statements' text.
QString identifier(const QString& user) {
    // Example: " desk_1 " becomes "DESK_1". "1desk", "desk-1" or a 32-character name give an empty
    // result, which every caller turns into a DbError.
    const QString name = stored(user);
    if (name.isEmpty() || name.size() > 31 || !name.at(0).isLetter()) return {};
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_' && c != '$') return {};
    return name;
}

} // namespace

QStringList desktopGrants(core::db::Database& db, const QString& user) {
    const QString name = identifier(user);
    if (name.isEmpty())
        throw core::db::DbError(QStringLiteral("Not a database user name: \"%1\"").arg(user));
    QStringList statements;
    for (const char* table : kReadTables)
        statements << QStringLiteral("grant select on %1 to %2").arg(table, name);
    statements << QStringLiteral("grant delete on tra_mast to %1").arg(name);

    Transaction tr(db);
    std::set<QString> seen;
    std::vector<QString> pending;
    for (const char* procedure : kProcedures) {
        statements << QStringLiteral("grant execute on procedure %1 to %2").arg(procedure, name);
        // Names are pushed upper-cased to match the way rdb$dependencies stores them.
        pending.push_back(stored(procedure));
    }
    // Procedures (type 5) and what they depend on: tables (0), procedures (5),
    // exceptions (7) and generators (14).
    while (!pending.empty()) {
        const QString procedure = pending.back();
        pending.pop_back();
        // The seen set stops a procedure that is reached twice, or that calls itself, from being
        // walked again; taking from the back of pending makes the walk depth-first.
        if (!seen.insert(procedure).second) continue;
        for (const auto& row :
             tr.select("select distinct rdb$depended_on_name, rdb$depended_on_type"
                       " from rdb$dependencies where rdb$dependent_name = :name"
                       " and rdb$dependent_type = 5 and rdb$depended_on_type in (0, 5, 7, 14)"
                       " and rdb$depended_on_name not starting with 'RDB$'",
                       {{"name", procedure}})) {
            // Names in the system tables are padded with blanks, hence the trim before they go
            // into grant text.
            const QString target = row[0].toText().trimmed();
            const auto type = row[1].toInt();
            if (type == 5) {
                statements << QStringLiteral("grant execute on procedure %1 to procedure %2")
                                  .arg(target, procedure);
                // A called procedure needs rights of its own on what it uses, so it is walked in
                // turn.
                pending.push_back(target);
            } else if (type == 7 || type == 14) {
                statements << QStringLiteral("grant usage on %1 %2 to procedure %3")
                                  .arg(type == 7 ? "exception" : "generator", target, procedure);
            } else {
                // Type 0 rows (tables and views) get all four data rights, covering whatever the
                // procedure does with them.
                statements << QStringLiteral(
                                  "grant select, insert, update, delete on %1 to procedure %2")
                                  .arg(target, procedure);
            }
        }
    }
    tr.commit();
    return statements;
}

void grantDesktopUser(core::db::Database& db, const QString& user) {
    // A failing grant stops the loop, and the grants before it stay committed.
    for (const QString& statement : desktopGrants(db, user)) {
        Transaction tr(db);
        tr.execute(statement);
        tr.commit();
    }
}

void createDesktopUser(core::db::Database& db, const QString& user, const QString& password) {
    const QString name = identifier(user);
    if (name.isEmpty())
        throw core::db::DbError(QStringLiteral("Not a database user name: \"%1\"").arg(user));
    QString quoted = password;
    // Single quotes are doubled for the SQL literal: it's becomes 'it''s'.
    quoted.replace('\'', QLatin1String("''"));
    Transaction tr(db);
    tr.execute(QStringLiteral("create or alter user %1 password '%2'").arg(name, quoted));
    tr.commit();
}

} // namespace branchdb
