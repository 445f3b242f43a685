/*
 * Converts database values to QVariant and fills a table row by row through append and setValueAt,
 * so views see one insert per row and one change per value.
 */
#include "rows_table.h"

namespace ui {

QVariant variantOf(const core::db::Value& value) {
    using Type = core::db::Value::Type;
    switch (value.type()) {
    case Type::Null:
        return {};
    case Type::Text:
        return value.toText();
    case Type::Integer:
        return qlonglong(value.toInt());
    case Type::Double:
        return value.toDouble();
    case Type::DateTime:
        // The QDateTime becomes a day count only when coerce stores it in a DateTime field.
        return value.toDateTime();
    }
    return {};
}

void fillFromRows(MemTable& table, const std::vector<core::db::Row>& rows) {
    table.close();
    table.open();
    const int columns = int(table.fields().size());
    for (const core::db::Row& row : rows) {
        table.append();
        for (int c = 0; c < columns && c < int(row.size()); ++c)
            table.setValueAt(table.currentRow(), c, variantOf(row[c]));
    }
    // Each append left the last row current, so the first row is chosen again.
    if (table.rowCount() > 0) table.setCurrentRow(0);
}

} // namespace ui
