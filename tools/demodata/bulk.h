#pragma once
// Rows moved into a table in bulk: collected in the engine's own record layout in an
// external file and inserted (or merged) with one statement, instead of one statement
// execution per row. The database must be attached with a "config=ExternalFileAccess =
// Restrict <dir>" line naming the folder of the file given here. The values reach the table
// unchanged: texts as the same bytes, doubles to the bit. A text may take as many
// bytes (UTF-8) as its column has characters, so texts of one byte a character only
// fill their columns.
#include <QDate>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "core/db/database.h"

namespace demodata {

class BulkRows {
  public:
    // `columns` of `table` the rows carry, in the order the values are given; their
    // types are read from the table. `file`: the external file to use (replaced).
    BulkRows(core::db::Transaction& tr, const QString& table, const QStringList& columns,
             const QString& file);

    // One value for the next column; after the last column the next row starts.
    BulkRows& text(const QString& value);
    BulkRows& integer(int value);
    BulkRows& number(double value);
    BulkRows& date(const QDate& value); // whole days; invalid: null
    BulkRows& null();

    long rows() const { return rows_; }
    // Enough rows collected to move them now (a chunk of some megabytes).
    bool full() const { return data_.size() >= kChunk; }
    // The rows collected so far go to a file of their own, to be moved with the others.
    void spill();
    // insert into table (columns) select ... : the rows collected so far, then none.
    // Commits the transaction (the staging table is created and dropped around it).
    void insert(core::db::Transaction& tr);
    // Rows matched on `keys` (columns of this set) get the other columns' values; every
    // row must match one. Commits the transaction as insert() does.
    void update(core::db::Transaction& tr, const QStringList& keys);

  private:
    static constexpr std::size_t kChunk = 32 << 20;
    struct Column {
        QString name, type; // type as DDL, e.g. "char(10) character set none"
        int fbType = 0;     // rdb$field_type
        int offset = 0, length = 0, characters = 0;
        int nullFlag = -1; // offset of its null indicator (a smallint), -1: not nullable
    };
    Column& next(int fbType);
    void run(core::db::Transaction& tr, const QString& statement);
    void write(const QString& path) const;
    void move(core::db::Transaction& tr, const QString& statement, const QString& path, long rows);

    QString table_, file_, staging_;
    std::vector<Column> columns_;
    int recordLength_ = 0;
    int current_ = 0;          // the column the next value is for
    std::size_t rowStart_ = 0; // where the row being filled starts in data_
    long rows_ = 0;
    std::string data_;
    std::vector<std::pair<QString, long>> spilled_; // files written by spill(), their rows
};

} // namespace demodata
