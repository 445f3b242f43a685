/*
 * Implements the report data sources: the column lookup and snapshot shared by every source, a
 * live view over an in-memory table with its frozen copy, and sources over query rows or plain
 * values. Table cells and database values become report values by field type or value type, and a
 * null or invalid cell becomes an empty value.
 */
#include "core/report/data/data_source.h"

#include "core/ui/mem_table.h"

namespace report {

// Linear scan over the columns; the first case-insensitive match wins, so of two names differing
// only in case the lower index is returned.
int DataSource::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Default snapshot: reads every cell through value(), so the copy holds already converted values
// in a ValuesSource with the same column names and current row; a 3-row, 2-column source makes 6
// value() calls.
std::shared_ptr<const DataSource> DataSource::frozen() const {
    QStringList columns;
    const int n = columnCount();
    for (int c = 0; c < n; ++c)
        columns << columnName(c);
    std::vector<std::vector<Value>> rows(static_cast<size_t>(rowCount()));
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r].reserve(size_t(n));
        for (int c = 0; c < n; ++c)
            rows[r].push_back(value(int(r), c));
    }
    auto copy = std::make_shared<ValuesSource>(std::move(columns), std::move(rows));
    copy->setCurrentRow(currentRow());
    return copy;
}

MemTableSource::MemTableSource(const ui::MemTable* table) : table_(table) {}

int MemTableSource::rowCount() const {
    // An inactive table reads as having no rows, while its columns still count.
    return table_->isActive() ? table_->rowCount() : 0;
}
int MemTableSource::columnCount() const {
    return int(table_->fields().size());
}
QString MemTableSource::columnName(int column) const {
    return table_->fields().value(column).name;
}

namespace {

// DateTime cells are read as doubles and marked as dates; Integer and Float both become plain
// doubles. A type outside the switch falls through to an empty value.
Value valueOf(const QVariant& v, ui::FieldType type) {
    if (!v.isValid() || v.isNull()) return {};
    switch (type) {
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

// The rows of an in-memory table as they were when it was frozen.
class FrozenTable : public DataSource {
  public:
    // Copies the field list and, only when the table is active, its rows; a negative current row
    // is raised to 0.
    explicit FrozenTable(const ui::MemTable& table)
        : fields_(table.fields()),
          rows_(table.isActive() ? table.rows() : std::vector<std::vector<QVariant>>()),
          current_(std::max(0, table.currentRow())) {}
    int rowCount() const override { return int(rows_.size()); }
    int columnCount() const override { return int(fields_.size()); }
    QString columnName(int column) const override { return fields_.value(column).name; }
    Value value(int row, int column) const override {
        // Out-of-range reads give an empty value rather than indexing past the stored rows.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
        return valueOf(rows_[size_t(row)][size_t(column)], fields_[column].type);
    }
    int currentRow() const override { return current_; }
    std::shared_ptr<const DataSource> frozen() const override {
        return std::make_shared<FrozenTable>(*this);
    }

  private:
    QList<ui::FieldDef> fields_;
    std::vector<std::vector<QVariant>> rows_;
    int current_;
};

} // namespace

// column must index an existing field, since fields()[column] is taken directly to pick the
// conversion.
Value MemTableSource::value(int row, int column) const {
    return valueOf(table_->valueAt(row, column), table_->fields()[column].type);
}

int MemTableSource::currentRow() const {
    return std::max(0, table_->currentRow());
}

std::shared_ptr<const DataSource> MemTableSource::frozen() const {
    return std::make_shared<FrozenTable>(*table_);
}

// Integers are widened to double, so numbers reach the report as one numeric kind.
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
    // A row shorter than the column list reads as empty in the columns it lacks.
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
