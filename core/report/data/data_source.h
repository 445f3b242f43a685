#pragma once
// Rows of typed values that a report lists: the report's view of a module's data set.
#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/report/model/value.h"

namespace ui {
class MemTable;
}

namespace report {

class DataSource {
  public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual Value value(int row, int column) const = 0;
    // The row a band outside the list reads (a header data set's current row).
    virtual int currentRow() const { return 0; }

    // -1 when unknown; names compared without regard to case.
    int columnIndex(const QString& name) const;

    // The rows and current row as they are now, in a source of their own: a report laid
    // out lazily reads them while it makes its pages, when a live source (an in-memory
    // table) may have been refilled meanwhile.
    virtual std::shared_ptr<const DataSource> frozen() const;
};

// A live view of an in-memory table: rebuilding the report after the table was
// refilled reads the new rows. The table must outlive the source.
class MemTableSource : public DataSource {
  public:
    explicit MemTableSource(const ui::MemTable* table);
    int rowCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Value value(int row, int column) const override;
    int currentRow() const override;
    // A copy of the table's rows (shared texts): no value is turned before it is read.
    std::shared_ptr<const DataSource> frozen() const override;

  private:
    const ui::MemTable* table_;
};

// The rows of a query result, owned by the source.
class RowsSource : public DataSource {
  public:
    RowsSource(QStringList columns, std::vector<core::db::Row> rows);
    int rowCount() const override { return int(rows_.size()); }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.value(column); }
    Value value(int row, int column) const override;
    int currentRow() const override { return current_; }
    void setCurrentRow(int row) { current_ = row; }
    // New rows in place (a header query read again); the current row goes back to 0.
    void reset(QStringList columns, std::vector<core::db::Row> rows) {
        columns_ = std::move(columns);
        rows_ = std::move(rows);
        current_ = 0;
    }

  private:
    QStringList columns_;
    std::vector<core::db::Row> rows_;
    int current_ = 0;
};

// Plain values, for tests and small lists built in code.
class ValuesSource : public DataSource {
  public:
    ValuesSource(QStringList columns, std::vector<std::vector<Value>> rows = {});
    void append(std::vector<Value> row) { rows_.push_back(std::move(row)); }
    int rowCount() const override { return int(rows_.size()); }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_.value(column); }
    Value value(int row, int column) const override;
    int currentRow() const override { return current_; }
    void setCurrentRow(int row) { current_ = row; }

  private:
    QStringList columns_;
    std::vector<std::vector<Value>> rows_;
    int current_ = 0;
};

Value fromDb(const core::db::Value& value);

} // namespace report
