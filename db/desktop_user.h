#pragma once
// The database user of the desktops: the shell hands it to the database modules, which
// read the branch, authorise and delete pending transactions through it. It gets what
// their queries and the two procedures they call need, and nothing more; SYSDBA stays
// with the web service and the tools.
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace branchdb {

inline constexpr const char* kDesktopUser = "WIVSAR_DESKTOP";
inline constexpr const char* kDesktopPassword = "desktop";

// The statements that grant `user` its rights on the branch database `db`: select on
// the tables the modules read, delete on tra_mast (the authorisation deletes a header,
// its lines go with it), execute on otrtra_mast and pgl_salawl; and to those
// procedures, and to what they call in turn, the rights on what they use (read from
// the database's dependencies, so a changed procedure is covered).
QStringList desktopGrants(core::db::Database& db, const QString& user);

// Runs desktopGrants, each statement committed.
void grantDesktopUser(core::db::Database& db, const QString& user);

// Creates the Firebird user, or sets its password when it exists. Needs a server
// whose security database the connection may change (SYSDBA on a Firebird server).
void createDesktopUser(core::db::Database& db, const QString& user, const QString& password);

} // namespace branchdb
