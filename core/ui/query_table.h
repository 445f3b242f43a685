#pragma once
// Fills an in-memory table from a query of the branch database, the way a client data
// set opens over its provider: the whole result is fetched at once.
#include "core/db/database.h"
#include "mem_table.h"

namespace ui {

// Closes the table, opens the query and fetches every row into it; each column goes into
// the field of the same name (letter case aside), a field the query lacks stays null and
// a column the table lacks is left out. The first row is current afterwards. Returns the
// number of rows. On an error the table stays closed.
int fillFromQuery(MemTable& table, core::db::Query& query);

} // namespace ui
