#include "query_table.h"

namespace ui {

QVariant fieldValue(const core::db::Value& value) {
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
        return value.toDateTime();
    }
    return {};
}

int fillFromQuery(MemTable& table, core::db::Query& query) {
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
            if (target[c] >= 0) row[target[c]] = fieldValue(query.value(c));
        rows.push_back(std::move(row));
    }
    query.close();
    table.assign(std::move(rows));
    return table.rowCount();
}

} // namespace ui
