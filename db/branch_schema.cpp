/*
 * Turns the compiled schema scripts into a branch database. splitStatements cuts a script into
 * statements, runScript executes and commits them one at a time, and run adds the script's name to
 * any database error. createBranchDatabase creates the file and runs the scripts in
 * schemaScripts() order. With Keys::Later it skips the *_keys.sql scripts, so addKeys can run them
 * afterwards. upgradeBranchDatabase reruns only the scripts upgradeScripts() picks.
 */
#include "db/branch_schema.h"

#include <QRegularExpression>

#include "core/db/sql_params.h"

namespace branchdb {

// Example: with ";" as terminator, "set term ^;" ends as "set term ^", which only switches the
// terminator to "^". A procedure body with inner semicolons then runs up to its "^", and "set term
// ;^" switches back. Set-term lines never reach the result.
QStringList splitStatements(const QString& script) {
    static const QRegularExpression setTerm(R"(^\s*set\s+term\s+(\S+)\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = ";";
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty()) return;
        const auto match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements << statement;
    };
    while (i < n) {
        const QChar c = script[i];
        // A quoted text is copied whole, so a terminator inside a string or comment never ends a
        // statement.
        if (const qsizetype stop = core::db::skipCommentOrText(script, i); stop >= 0) {
            // A comment alone before a statement is dropped; inside one it stays.
            const bool comment = c == '-' || c == '/';
            if (!comment || !current.trimmed().isEmpty()) current += script.mid(i, stop - i);
            i = stop;
        } else if (script.mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may have no terminator; it is still kept.
    finish();
    return statements;
}

void runScript(core::db::Database& db, const QString& script) {
    core::db::Transaction tr(db);
    for (const QString& statement : splitStatements(script)) {
        tr.execute(statement);
        // Committing after each statement lets the next one see the metadata that this one
        // created.
        tr.commit();
    }
}

namespace {
bool holdsKeys(const Script& script) {
    return script.name.endsWith("_keys.sql");
}

void run(core::db::Database& db, const Script& script) {
    try {
        runScript(db, script.text);
    } catch (const core::db::DbError& e) {
        // The script's name goes on a new line after the status; the statement line, SQL code and
        // GDS code pass through unchanged.
        throw core::db::DbError(e.status() + "\n" + script.name, e.statementLine(), e.sqlCode(),
                                e.gdsCode());
    }
}
} // namespace

std::unique_ptr<core::db::Database> createBranchDatabase(const QString& path,
                                                         const QStringList& params, Keys keys) {
    auto db = std::make_unique<core::db::Database>(path, params);
    db->create();
    for (const Script& script : schemaScripts())
        if (keys == Keys::Now || !holdsKeys(script)) run(*db, script);
    return db;
}

void addKeys(core::db::Database& db) {
    for (const Script& script : schemaScripts())
        if (holdsKeys(script)) run(db, script);
}

// The result keeps schemaScripts() order; a listed name with no matching script adds nothing.
std::vector<Script> upgradeScripts() {
    // Only "create or alter" and checked creations: running them on an up-to-date file
    // changes nothing.
    static const QStringList kRerunnable = {"02_procedures.sql", "05_transaction_guards.sql",
                                            "06_save_lease.sql"};
    std::vector<Script> scripts;
    for (const Script& script : schemaScripts())
        if (kRerunnable.contains(script.name)) scripts.push_back(script);
    return scripts;
}

void upgradeBranchDatabase(core::db::Database& db) {
    for (const Script& script : upgradeScripts())
        run(db, script);
}

} // namespace branchdb
