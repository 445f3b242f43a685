#include "core/report/data/data_source.h"

#include "core/ui/mem_table.h"

namespace report {

int DataSource::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

MemTableSource::MemTableSource(const ui::MemTable* table) : table_(table) {}

int MemTableSource::rowCount() const {
    return table_->isActive() ? table_->rowCount() : 0;
}
int MemTableSource::columnCount() const {
    return int(table_->fields().size());
}
QString MemTableSource::columnName(int column) const {
    return table_->fields().value(column).name;
}

Value MemTableSource::value(int row, int column) const {
    const QVariant v = table_->valueAt(row, column);
    if (!v.isValid() || v.isNull()) return {};
    switch (table_->fields()[column].type) {
    case ui::FieldType::Text:
        return v.toString();
    case ui::FieldType::DateTime:
        return Value::date(v.toDouble());
    case ui::FieldType::Float:
    case ui::FieldType::Integer:
        return v.toDouble();
    }
    return {};
}

int MemTableSource::currentRow() const {
    return std::max(0, table_->currentRow());
}

Value fromDb(const core::db::Value& v) {
    using T = core::db::Value::Type;
    switch (v.type()) {
    case T::Null:
        return {};
    case T::Text:
        return v.toText();
    case T::Integer:
        return double(v.toInt());
    case T::Double:
        return v.toDouble();
    case T::DateTime:
        return Value::date(v.toDateTime());
    }
    return {};
}

RowsSource::RowsSource(QStringList columns, std::vector<core::db::Row> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

Value RowsSource::value(int row, int column) const {
    if (row < 0 || row >= int(rows_.size())) return {};
    const core::db::Row& r = rows_[size_t(row)];
    if (column < 0 || column >= int(r.size())) return {};
    return fromDb(r[size_t(column)]);
}

ValuesSource::ValuesSource(QStringList columns, std::vector<std::vector<Value>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

Value ValuesSource::value(int row, int column) const {
    if (row < 0 || row >= int(rows_.size())) return {};
    const auto& r = rows_[size_t(row)];
    if (column < 0 || column >= int(r.size())) return {};
    return r[size_t(column)];
}

} // namespace report
