#pragma once
// Client data sets of the database modules: a query's rows copied into an in-memory
// table, field by field by name (fields the query lacks stay null).
#include "core/db/database.h"
#include "core/ui/mem_table.h"

namespace modbase {

// Empties `table` and appends every row of the opened-and-fetched query; the first row
// becomes current. Returns the number of rows.
int fillTable(ui::MemTable& table, core::db::Query& query);

} // namespace modbase
