#pragma once
// Creating a branch database: the schema scripts of db/schema, run in order.
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace branchdb {

struct Script {
    QString name; // file name, e.g. "01_tables.sql"
    QString text;
};

// The schema scripts compiled into the program, in the order they run.
std::vector<Script> schemaScripts();

// Splits a script into statements the way isql does: ";" ends a statement unless
// "set term" chose another terminator; comments and quoted texts are respected.
QStringList splitStatements(const QString& script);

// Runs every statement of the script, each data-definition statement committed on
// its own (Firebird uses new metadata only after commit). Throws core::db::DbError.
void runScript(core::db::Database& db, const QString& script);

// The scripts named "*_keys.sql" hold the keys of the tables that grow with every
// meeting. Keys::Later leaves them out, for a program that fills the new file in bulk
// and then adds them with addKeys() (each index built once, not row by row).
enum class Keys { Now, Later };

// Creates a new dialect-1 database file at `path` (its folder must exist) with the
// whole schema (but the keys' scripts with Keys::Later) and returns it connected.
// `params`: "user_name=", "password=" lines.
std::unique_ptr<core::db::Database>
createBranchDatabase(const QString& path, const QStringList& params, Keys keys = Keys::Now);

// Runs the keys' scripts on a file created with Keys::Later.
void addKeys(core::db::Database& db);

// Brings a branch database created by an earlier release up to date: runs again the
// scripts written to be run again (procedures, the guards and change log of entered
// transactions), which create what is missing and replace what changed. The desktops'
// grants must be run again afterwards (grantDesktopUser), for what the new procedures use.
void upgradeBranchDatabase(core::db::Database& db);
// Those scripts, in order, as isql runs them (for a database behind a server).
std::vector<Script> upgradeScripts();

} // namespace branchdb
