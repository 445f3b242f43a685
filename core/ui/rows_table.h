#pragma once
// Fills an in-memory table with rows a query read, so that a report lists them.
#include <vector>

#include <QVariant>

#include "core/db/database.h"
#include "mem_table.h"

namespace ui {

// A column value as a table field takes it: null, text, whole number, floating amount or a
// date-time as its day count.
QVariant variantOf(const core::db::Value& value);

// Empties the table (close and open) and appends the rows; field i takes column i. The
// first row is current afterwards.
void fillFromRows(MemTable& table, const std::vector<core::db::Row>& rows);

} // namespace ui
