#pragma once
// Whether a database file has forced (synchronous) writes on, as the engine reports it.
#include <QString>

#include "core/db/database.h"
#include "temp_database.h"

namespace testdb {

inline bool forcedWrites(const QString& path, const QStringList& params = sysdba()) {
    core::db::Database db(path, params);
    core::db::Transaction tr(db);
    return tr.select("select mon$forced_writes from mon$database")[0][0].toInt() == 1;
}

} // namespace testdb
