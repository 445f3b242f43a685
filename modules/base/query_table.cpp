/*
 * Copies a query's rows into a MemTable, matching each table field to a query column by name.
 */
#include "query_table.h"

namespace modbase {

int fillTable(ui::MemTable& table, core::db::Query& query) {
    table.close();
    table.open();
    // For each table field its column in the query, negative when the query lacks it; such a field
    // is left untouched in every row.
    QList<int> columnOf;
    for (const ui::FieldDef& field : table.fields())
        columnOf << query.columnIndex(field.name);
    for (query.open(); query.fetch();) {
        table.append();
        for (int f = 0; f < table.fields().size(); ++f) {
            if (columnOf[f] < 0) continue;
            const core::db::Value& v = query.value(columnOf[f]);
            // A null value is skipped, so the cell keeps what append gave it.
            if (v.isNull()) continue;
            switch (table.fields()[f].type) {
            case ui::FieldType::Text:
                table.setValueAt(table.currentRow(), f, v.toText());
                break;
            case ui::FieldType::DateTime:
                table.setValueAt(table.currentRow(), f, v.toDateTime());
                break;
            case ui::FieldType::Float:
                table.setValueAt(table.currentRow(), f, v.toDouble());
                break;
            case ui::FieldType::Integer:
                // Integers are stored as qlonglong.
                table.setValueAt(table.currentRow(), f, qlonglong(v.toInt()));
                break;
            }
        }
    }
    query.close();
    table.setCurrentRow(0);
    return table.rowCount();
}

} // namespace modbase
