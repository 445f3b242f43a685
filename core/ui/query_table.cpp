/*
 * Reads a whole query result into a table with one assign, matching query columns to fields by
 * name.
 */
#include "query_table.h"

#include "rows_table.h"

namespace ui {

int fillFromQuery(MemTable& table, core::db::Query& query) {
    // The table is closed first, so an exception from the query leaves it closed and empty.
    table.close();
    query.open();
    const QStringList columns = query.columnNames();
    std::vector<int> target(columns.size());
    for (int c = 0; c < columns.size(); ++c)
        target[c] = table.fieldIndex(columns[c]);
    std::vector<std::vector<QVariant>> rows;
    const auto fieldCount = table.fields().size();
    while (query.fetch()) {
        std::vector<QVariant> row(fieldCount);
        for (int c = 0; c < columns.size(); ++c)
            if (target[c] >= 0) row[target[c]] = variantOf(query.value(c));
        rows.push_back(std::move(row));
    }
    query.close();
    table.assign(std::move(rows));
    return table.rowCount();
}

} // namespace ui
