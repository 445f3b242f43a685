/*
 * Packs rows into a buffer laid out as the engine lays out records of an external table, then
 * moves them into a real table with one statement per file. The constructor reads each column's
 * type and nullability from the system tables and fixes every field's offset and the record
 * length. The value methods fill the current row's columns in the given order through next(),
 * which starts records and checks types. spill() writes whole rows to a numbered file. insert()
 * and update() spill the rest, declare a staging external table over each file, run the statement,
 * check the row count and drop the table.
 */
#include "tools/demodata/bulk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <QFile>

namespace demodata {

using core::db::Query;
using core::db::Transaction;

namespace {
// rdb$field_type codes of the types the branch schema uses
constexpr int kSmallint = 7, kInteger = 8, kDouble = 27, kTimestamp = 35, kChar = 14, kVarchar = 37;

// How the engine aligns a field inside a record (and so inside an external file's record).
int alignmentOf(int fbType) {
    // Each alignment equals the field's size, except TIMESTAMP's two halves. CHAR and any other
    // code fall to byte alignment.
    switch (fbType) {
    case kDouble:
    case kTimestamp: // two 4-byte halves, yet aligned as a whole
        return 8;
    case kInteger:
        return 4;
    case kSmallint:
    case kVarchar:
        return 2;
    default:
        return 1;
    }
}

// Days between 17 November 1858, the engine's day zero, and the Julian day count.
constexpr std::int64_t kEngineDayZero = 2400001;
} // namespace

// One prepared query is reopened with new parameters for each column. A name the table lacks, or a
// type outside the six handled, aborts construction with core::Error.
BulkRows::BulkRows(Transaction& tr, const QString& table, const QStringList& columns,
                   const QString& file)
    : table_(table), file_(file), staging_("BULK_" + table.toUpper()) {
    // Nullability comes from the column, else from its domain, else 0 (nullable).
    Query q(tr, "select f.rdb$field_type, f.rdb$field_length, f.rdb$character_length, "
                "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
                "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                "rf.rdb$field_source "
                "where rf.rdb$relation_name = :t and rf.rdb$field_name = :c");
    for (const QString& name : columns) {
        q.setParam("t", table.toUpper());
        q.setParam("c", name.toUpper());
        q.open();
        if (!q.fetch()) throw core::Error(QString("Table %1 has no column %2").arg(table, name));
        Column c;
        c.name = name;
        c.fbType = int(q.value(0).toInt());
        c.length = int(q.value(1).toInt());
        c.characters = int(q.value(2).toInt());
        // Texts travel as one byte a character (character set NONE, taken over as they
        // are): a quarter of the file a UTF8 field's four bytes a character would need.
        switch (c.fbType) {
        case kChar:
            c.type = QString("char(%1) character set none").arg(c.characters);
            // rdb$field_length counts bytes in the column's own character set. It is replaced by
            // the character count, the bytes a character set NONE field needs.
            c.length = c.characters;
            break;
        case kVarchar:
            c.type = QString("varchar(%1) character set none").arg(c.characters);
            c.length = c.characters + 2; // the length word
            break;
        case kDouble:
            c.type = "double precision";
            break;
        case kInteger:
            c.type = "integer";
            break;
        case kSmallint:
            c.type = "smallint";
            break;
        case kTimestamp:
            c.type = "date"; // dialect 1: date and time
            break;
        default:
            throw core::Error(QString("Column %1.%2: type %3 cannot be loaded in bulk")
                                  .arg(table, name)
                                  .arg(c.fbType));
        }
        // -1 marks a NOT NULL column. 0 is only a placeholder that the layout below replaces with
        // the offset of the column's null indicator.
        c.nullFlag = q.value(3).toInt() ? -1 : 0;
        q.close();
        columns_.push_back(c);
    }
    // Fields sorted by alignment (largest first) need no padding between them, whatever
    // the offset of the record's first field; the null indicators (smallints) go
    // between the fields aligned on two bytes and those on one.
    std::vector<Column*> order;
    for (Column& c : columns_)
        order.push_back(&c);
    // stable_sort keeps the caller's order among columns of equal alignment. For example,
    // char(10), integer, double and a nullable varchar(5) sort to double, integer, varchar, char.
    std::stable_sort(order.begin(), order.end(), [](const Column* a, const Column* b) {
        return alignmentOf(a->fbType) > alignmentOf(b->fbType);
    });
    int offset = 0;
    // Rounds offset up to a multiple of alignment, returns it as the field's start and moves past
    // the field. Offset 19 with alignment 2 gives 20 and moves on to 22.
    auto place = [&](int alignment, int length) {
        offset = (offset + alignment - 1) / alignment * alignment;
        const int at = offset;
        offset += length;
        return at;
    };
    bool indicatorsPlaced = false;
    for (Column* c : order) {
        // Indicators go just before the first byte-aligned field, so they start on a two-byte
        // boundary. Continuing the example: double at 0–8, integer at 8–12, varchar at 12–19, its
        // indicator at 20–22, char at 22–32.
        if (!indicatorsPlaced && alignmentOf(c->fbType) < 2) {
            for (Column& n : columns_)
                if (n.nullFlag >= 0) n.nullFlag = place(2, 2);
            indicatorsPlaced = true;
        }
        c->offset = place(alignmentOf(c->fbType), c->length);
    }
    // When no column is byte-aligned, the indicators follow all the fields.
    if (!indicatorsPlaced)
        for (Column& n : columns_)
            if (n.nullFlag >= 0) n.nullFlag = place(2, 2);
    // The record ends where the last field or indicator ends: 32 bytes in the example.
    recordLength_ = offset;
}

// Returns the column the next value belongs to and advances the cursor. At a row's first column it
// appends a zeroed record, so unset numbers read 0 and indicators read 0 (not null), and it fills
// CHAR fields with spaces. fbType 0 (null) fits any column. An integer may also go into DOUBLE or
// SMALLINT, and a text into VARCHAR.
BulkRows::Column& BulkRows::next(int fbType) {
    if (current_ == 0) {
        rowStart_ = data_.size();
        data_.resize(rowStart_ + std::size_t(recordLength_), '\0');
        for (const Column& c : columns_)
            if (c.fbType == kChar) std::memset(&data_[rowStart_ + c.offset], ' ', c.length);
    }
    Column& c = columns_[std::size_t(current_)];
    const bool fits = fbType == 0 || c.fbType == fbType ||
                      (fbType == kInteger && (c.fbType == kDouble || c.fbType == kSmallint)) ||
                      (fbType == kChar && c.fbType == kVarchar);
    if (!fits)
        throw core::Error(QString("Column %1.%2: a value of another type").arg(table_, c.name));
    // The row counts as complete once its last column is handed out, before the caller writes that
    // value; rowStart_ still points at it.
    if (++current_ == int(columns_.size())) {
        current_ = 0;
        ++rows_;
    }
    return c;
}

// The limit is in UTF-8 bytes: varchar(10) takes ten ASCII letters but only five two-byte letters.
// CHAR values keep the spaces next() put after them. A VARCHAR gets its byte count first, in the
// machine's byte order.
BulkRows& BulkRows::text(const QString& value) {
    Column& c = next(kChar);
    char* at = &data_[rowStart_ + std::size_t(c.offset)];
    const QByteArray bytes = value.toUtf8();
    const int length = c.fbType == kVarchar ? c.length - 2 : c.length;
    if (bytes.size() > length)
        throw core::Error(QString("Column %1.%2: \"%3\" does not fit in %4 bytes")
                              .arg(table_, c.name, value)
                              .arg(length));
    if (c.fbType == kVarchar) {
        const std::uint16_t size = std::uint16_t(bytes.size());
        std::memcpy(at, &size, 2);
        at += 2;
    }
    std::memcpy(at, bytes.constData(), std::size_t(bytes.size()));
    return *this;
}

// Converts to the column's type: a double for DOUBLE, a 16-bit value for SMALLINT, otherwise 32
// bits.
BulkRows& BulkRows::integer(int value) {
    Column& c = next(kInteger);
    char* at = &data_[rowStart_ + std::size_t(c.offset)];
    if (c.fbType == kDouble) {
        const double d = value;
        std::memcpy(at, &d, 8);
    } else if (c.fbType == kSmallint) {
        const std::int16_t s = std::int16_t(value);
        std::memcpy(at, &s, 2);
    } else {
        const std::int32_t i = value;
        std::memcpy(at, &i, 4);
    }
    return *this;
}

BulkRows& BulkRows::number(double value) {
    Column& c = next(kDouble);
    std::memcpy(&data_[rowStart_ + std::size_t(c.offset)], &value, 8);
    return *this;
}

BulkRows& BulkRows::date(const QDate& value) {
    // An invalid date is written as null, so its column must be nullable.
    if (!value.isValid()) return null();
    Column& c = next(kTimestamp);
    // The first half counts days from the engine's day zero, the second is the time of day, here
    // 0. Julian day 2400011 is stored as 10.
    const std::int32_t parts[2] = {std::int32_t(value.toJulianDay() - kEngineDayZero), 0};
    std::memcpy(&data_[rowStart_ + std::size_t(c.offset)], parts, 8);
    return *this;
}

// Sets the indicator to 1. The field itself keeps what next() left there (zeros or spaces).
BulkRows& BulkRows::null() {
    Column& c = next(0);
    if (c.nullFlag < 0)
        throw core::Error(QString("Column %1.%2 cannot be null").arg(table_, c.name));
    const std::int16_t one = 1;
    std::memcpy(&data_[rowStart_ + std::size_t(c.nullFlag)], &one, 2);
    return *this;
}

// Writes the whole buffer in binary mode, replacing the file. A failed open, a short write or a
// failed close all raise core::Error.
void BulkRows::write(const QString& path) const {
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out || std::fwrite(data_.data(), 1, data_.size(), out) != data_.size() ||
        std::fclose(out) != 0)
        throw core::Error(QString("Cannot write %1").arg(path));
}

// Only whole rows can be spilled. Files are numbered in order (file_ + ".0", ".1", ...), so a
// later spill never overwrites one that run() has not moved yet.
void BulkRows::spill() {
    if (current_ != 0)
        throw core::Error(QString("Rows for %1: the last row is incomplete").arg(table_));
    if (rows_ == 0) return;
    const QString path = file_ + QString(".%1").arg(spilled_.size());
    write(path);
    spilled_.emplace_back(path, rows_);
    // current_ is already 0 here, so the next value starts a fresh record at offset 0.
    data_.clear();
    rows_ = 0;
}

// Files are moved in the order they were written, each with its own staging table and commits.
void BulkRows::run(Transaction& tr, const QString& statement) {
    spill();
    for (const auto& [path, rows] : spilled_)
        move(tr, statement, path, rows);
    spilled_.clear();
}

// Every field, including the null indicators declared as <name>_null smallint, is declared in
// ascending offset order, so the engine's own alignment reproduces the offsets the constructor
// computed.
void BulkRows::move(Transaction& tr, const QString& statement, const QString& path, long rows) {
    // declared in record order, the order the engine lays the fields out in
    std::vector<std::pair<int, QString>> fields;
    for (const Column& c : columns_) {
        fields.emplace_back(c.offset, c.name + " " + c.type);
        if (c.nullFlag >= 0) fields.emplace_back(c.nullFlag, c.name + "_null smallint");
    }
    std::sort(fields.begin(), fields.end());
    QStringList declared;
    for (const auto& [offset, field] : fields)
        declared << field;
    // Single quotes in the path are doubled for the SQL literal. The table is committed before the
    // statement uses it.
    tr.execute(QString("create table %1 external file '%2' (%3)")
                   .arg(staging_, QString(path).replace("'", "''"), declared.join(", ")));
    tr.commit();
    long moved = 0;
    {
        Query move(tr, statement); // freed before the staging table is dropped
        move.execute();
        moved = move.rowsAffected();
    }
    // a record layout the engine reads differently would show as another row count
    if (moved != rows)
        throw core::Error(QString("Rows for %1: %2 of %3 moved").arg(table_).arg(moved).arg(rows));
    tr.commit();
    // The file is removed only after the drop is committed.
    tr.execute("drop table " + staging_);
    tr.commit();
    QFile::remove(path);
}

namespace {
// A nullable column reads its indicator, as in iif(s.price_null = 1, null, s.price) for a column
// named price. Other columns are taken as they are.
QString valueOf(const QString& column, bool nullable) {
    return nullable ? QString("iif(s.%1_null = 1, null, s.%1)").arg(column) : "s." + column;
}
} // namespace

// Builds insert into <table> (a, b) select s.a, ... from <staging> s, run once per file.
void BulkRows::insert(Transaction& tr) {
    QStringList names, values;
    for (const Column& c : columns_) {
        names << c.name;
        values << valueOf(c.name, c.nullFlag >= 0);
    }
    run(tr, QString("insert into %1 (%2) select %3 from %4 s")
                .arg(table_, names.join(", "), values.join(", "), staging_));
}

// Key columns form the on clause, joined with and; every other column is assigned.
// QStringList::contains compares names case-sensitively, so keys must be spelt as the columns were
// given.
void BulkRows::update(Transaction& tr, const QStringList& keys) {
    QStringList match, set;
    for (const Column& c : columns_)
        if (keys.contains(c.name))
            match << QString("t.%1 = s.%1").arg(c.name);
        else
            set << QString("%1 = %2").arg(c.name, valueOf(c.name, c.nullFlag >= 0));
    run(tr, QString("merge into %1 t using %2 s on %3 when matched then update set %4")
                .arg(table_, staging_, match.join(" and "), set.join(", ")));
}

} // namespace demodata
