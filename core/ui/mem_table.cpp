/*
 * Holds each table as a vector of rows of QVariant, one slot per field, plus a current-row index
 * and an open flag. Every write goes through coerce, so a cell holds null, a QString cut to the
 * field's width, a qlonglong or a double, with dates stored as day counts. Changes are announced
 * by signals: reset for open, clear and assign, then rowAppended, valueChanged and
 * currentRowChanged. MemTableModel mirrors a table for views and keeps its own row count, so it
 * can announce appended rows after the table already holds them. bindCurrentRow ties a view's
 * current index to the table's current row in both directions.
 */
#include "mem_table.h"

#include <cmath>

#include <QAbstractItemView>

#include "core/error.h"
#include "core/formats.h"

namespace ui {
namespace {

// An invalid QVariant and a null one both count as no value. This test decides null handling in
// valueText, locate, coerce, number and the model's display text.
bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// The text of a value as the field shows it without a format of its own.
QString valueText(FieldType type, const QVariant& value) {
    if (isNull(value)) return {};
    switch (type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return core::floatToText(value.toDouble());
    // DateTime cells hold a day-count double, and a fractional part means a time of day: 10.5 is
    // shown with hh:nn:ss, while 10.0 is shown as a date only.
    case FieldType::DateTime: {
        double day = value.toDouble();
        bool hasTime = day != std::floor(day);
        return core::formatDateTime(hasTime ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy", day);
    }
    }
    // Reached only for a type value outside the enumerators.
    return {};
}

bool isText(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

} // namespace

MemTable::MemTable(QList<FieldDef> fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields)) {}

// A linear scan with a case-insensitive compare, so "Name" and "NAME" find the same field. With
// duplicate names, the first one wins.
int MemTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Builds the prefix for error messages: a table whose objectName is "orders" reports "orders:
// Field 'x' not found", and an unnamed table gets no prefix.
QString MemTable::describe() const {
    return objectName().isEmpty() ? QString() : objectName() + ": ";
}

int MemTable::column(const QString& field) const {
    int index = fieldIndex(field);
    if (index < 0) throw core::Error(QString("%1Field '%2' not found").arg(describe(), field));
    return index;
}

void MemTable::open() {
    // When the table is already open, no reset is emitted, so listeners hear only of real state
    // changes.
    if (active_) return;
    active_ = true;
    emit reset();
}

void MemTable::close() {
    // clear runs only when the table was open, so closing a closed table emits nothing.
    if (!active_) return;
    active_ = false;
    clear();
}

// Emits reset and then currentRowChanged(-1) even when there were no rows, so views and bound
// grids always drop their rows and cursor.
void MemTable::clear() {
    rows_.clear();
    current_ = -1;
    emit reset();
    emit currentRowChanged(current_);
}

void MemTable::requireActive() const {
    if (!active_)
        throw core::Error(
            QString("%1Cannot perform this operation on a closed dataset").arg(describe()));
}

void MemTable::assign(std::vector<std::vector<QVariant>> rows) {
    // Each row is padded with nulls or cut to the field count, and every value is coerced. A
    // ConvertError thrown here leaves the old rows, the open flag and the current row untouched,
    // because they are replaced only after the loop.
    for (auto& row : rows) {
        row.resize(fields_.size());
        for (int col = 0; col < fields_.size(); ++col)
            row[col] = coerce(col, row[col]);
    }
    rows_ = std::move(rows);
    active_ = true;
    current_ = rows_.empty() ? -1 : 0;
    emit reset();
    emit currentRowChanged(current_);
}

void MemTable::append() {
    // open() emits reset first if the table was closed. The new row is then announced before the
    // current-row change, so MemTableModel has inserted it by the time bound views move to it.
    open();
    rows_.emplace_back(fields_.size());
    current_ = rowCount() - 1;
    emit rowAppended(current_);
    emit currentRowChanged(current_);
}

void MemTable::setCurrentRow(int row) {
    // Setting the row that is already current emits nothing. This also stops the two connections
    // in bindCurrentRow from calling each other endlessly.
    if (row < 0 || row >= rowCount() || row == current_) return;
    current_ = row;
    emit currentRowChanged(current_);
}

bool MemTable::locate(const QString& field, const QVariant& value) {
    int col = column(field);
    FieldType type = fields_[col].type;
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant& cell = rows_[row][col];
        bool equal;
        // Text fields, and any comparison with a null on either side, compare as text: a null
        // value matches a null cell or, in a Text field, an empty string. Otherwise both sides
        // compare as numbers after coerce, so locating "42" in an Integer field finds a cell
        // holding 42. A value coerce cannot read throws ConvertError. The first matching row wins.
        if (type == FieldType::Text || isNull(value) || isNull(cell))
            equal = valueText(type, cell) == (isNull(value) ? QString() : value.toString());
        else
            equal = cell.toDouble() == coerce(col, value).toDouble();
        if (equal) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

QVariant MemTable::coerce(int col, const QVariant& value) const {
    const FieldDef& field = fields_[col];
    if (isNull(value)) return {};
    switch (field.type) {
    case FieldType::Text: {
        // A double becomes text through floatToText, so numbers written to a Text field read the
        // way the formats write them. With width 5, "ABCDEFG" is stored as "ABCDE".
        QString text = value.typeId() == QMetaType::Double ? core::floatToText(value.toDouble())
                                                           : value.toString();
        return field.width > 0 ? text.left(field.width) : text;
    }
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDate) return core::toDateValue(value.toDate());
        if (value.typeId() == QMetaType::QDateTime) return core::toDateValue(value.toDateTime());
        if (isText(value))
            return value.toString().trimmed().isEmpty() ? QVariant()
                                                        : core::textToDate(value.toString());
        break;
    case FieldType::Float:
        if (isText(value))
            return value.toString().trimmed().isEmpty() ? QVariant()
                                                        : core::textToFloat(value.toString());
        break;
    case FieldType::Integer:
        if (isText(value)) {
            QString text = value.toString().trimmed();
            if (text.isEmpty()) return {};
            bool ok = false;
            qlonglong number = text.toLongLong(&ok);
            if (!ok)
                throw core::ConvertError(QString("'%1' is not a valid integer value").arg(text));
            return number;
        }
        // Non-text values that convert to double are rounded to the nearest whole number, with
        // halves going away from zero: 2.5 is stored as 3 and -2.5 as -3.
        if (value.canConvert<double>()) return qlonglong(std::llround(value.toDouble()));
        break;
    }
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        throw core::ConvertError(QString("%1'%2' is not a valid value for field '%3'")
                                     .arg(describe(), value.toString(), field.name));
    return number;
}

void MemTable::setValue(const QString& field, const QVariant& value) {
    // The field is checked first, so an unknown field is reported before a missing current row.
    int col = column(field);
    if (current_ < 0) throw core::Error(QString("%1No current record").arg(describe()));
    setValueAt(current_, col, value);
}

QVariant MemTable::value(const QString& field) const {
    return valueAt(current_, column(field));
}

QString MemTable::text(const QString& field) const {
    return textAt(current_, column(field));
}

double MemTable::number(const QString& field) const {
    int col = column(field);
    QVariant cell = valueAt(current_, col);
    // Null reads as 0. A Text field is parsed as a number, where blank text gives 0 and any other
    // text goes through textToFloat.
    if (isNull(cell)) return 0;
    if (fields_[col].type != FieldType::Text) return cell.toDouble();
    QString text = cell.toString();
    return text.trimmed().isEmpty() ? 0 : core::textToFloat(text);
}

QVariant MemTable::valueAt(int row, int col) const {
    // Out of range on either axis gives an invalid QVariant instead of throwing, so reads with no
    // current row (-1) return null.
    if (row < 0 || row >= rowCount() || col < 0 || col >= fields_.size()) return {};
    return rows_[row][col];
}

QString MemTable::textAt(int row, int col) const {
    if (col < 0 || col >= fields_.size()) return {};
    return valueText(fields_[col].type, valueAt(row, col));
}

void MemTable::setValueAt(int row, int col, const QVariant& value) {
    if (col < 0 || col >= fields_.size())
        throw core::Error(QString("%1Field number %2 not found").arg(describe()).arg(col));
    if (row < 0 || row >= rowCount())
        throw core::Error(QString("%1Record %2 not found").arg(describe()).arg(row));
    // coerce runs before the store, so a rejected value throws and the cell keeps its old content
    // with no signal.
    rows_[row][col] = coerce(col, value);
    emit valueChanged(row, col);
}

// ---- MemTableModel

MemTableModel::MemTableModel(MemTable* table, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
    // fieldOf_ is built once with one field index per column, or -1 where the table has no such
    // field; such columns report only their alignment.
    for (const Column& column : columns_)
        fieldOf_.append(table_->fieldIndex(column.field));
    // rows_ is the count the views have been told of. It changes only inside reset or insert
    // brackets.
    rows_ = table_->rowCount();
    connect(table_, &MemTable::reset, this, &MemTableModel::tableReset);
    connect(table_, &MemTable::rowAppended, this, &MemTableModel::rowAppended);
    connect(table_, &MemTable::valueChanged, this, &MemTableModel::valueChanged);
    // If the table is deleted first, the model empties itself, and data() returns nothing from
    // then on.
    connect(table_, &QObject::destroyed, this, [this] {
        beginResetModel();
        table_ = nullptr;
        rows_ = 0;
        endResetModel();
    });
}

int MemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Column& column = columns_[index.column()];
    int field = fieldOf_[index.column()];
    // Alignment is reported even for columns with an unknown field, so their empty cells line up
    // with the header.
    if (role == Qt::TextAlignmentRole) return int(column.alignment);
    if (field < 0) return {};
    // Check state comes from the row-tick function only when one is set; without one, cells report
    // no check state.
    if (role == Qt::CheckStateRole)
        return ticked_ ? QVariant(ticked_(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    QVariant value = table_->valueAt(index.row(), field);
    if (role == Qt::EditRole) return value;
    if (role != Qt::DisplayRole) return {};
    if (isNull(value)) return QString();
    FieldType type = table_->fields()[field].type;
    // Text fields and columns without a format use the table's value text. Otherwise the column
    // format goes to formatDateTime for dates and to formatFloat for Float and Integer fields.
    if (column.format.isEmpty() || type == FieldType::Text) return valueText(type, value);
    if (type == FieldType::DateTime) return core::formatDateTime(column.format, value.toDouble());
    return core::formatFloat(column.format, value.toDouble());
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole) return int(columns_[section].alignment);
    return {};
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return ticked_ ? flags | Qt::ItemIsUserCheckable : flags;
}

void MemTableModel::setRowTicks(std::function<bool(int)> ticked) {
    ticked_ = std::move(ticked);
    // Every cell's check state may have changed, so all known rows are refreshed. With no rows,
    // there is no valid range to emit.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void MemTableModel::rowTickChanged(int row) {
    if (row < 0 || row >= rows_ || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::CheckStateRole});
}

void MemTableModel::tableReset() {
    beginResetModel();
    rows_ = table_->rowCount();
    endResetModel();
}

void MemTableModel::rowAppended(int) {
    // Rows are only ever added at the end; catch up with however many there are now.
    int count = table_->rowCount();
    // A signal for rows the views already know of is ignored, such as one arriving after a reset
    // that already took in the new count.
    if (count <= rows_) return;
    beginInsertRows({}, rows_, count - 1);
    rows_ = count;
    endInsertRows();
}

void MemTableModel::valueChanged(int row, int field) {
    // Changes to rows the views do not know yet are skipped; rowAppended brings those rows in with
    // their values.
    if (row >= rows_) return;
    // A field may be shown in several columns, and each of them gets its own dataChanged.
    for (int c = 0; c < fieldOf_.size(); ++c)
        if (fieldOf_[c] == field) emit dataChanged(index(row, c), index(row, c));
}

void bindCurrentRow(QAbstractItemView* view, MemTableModel* model) {
    view->setModel(model);
    MemTable* table = model->table();
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, table,
                     [table](const QModelIndex& current) {
                         // Invalid indexes, as when the view is cleared, leave the table's cursor
                         // where it is.
                         if (current.isValid()) table->setCurrentRow(current.row());
                     });
    QObject::connect(table, &MemTable::currentRowChanged, view, [view, model](int row) {
        // Skipping the view's own row stops the round trip back into the table. The current column
        // is kept, falling back to 0 when there is no current index (column -1).
        if (row < 0 || row >= model->rowCount() || view->currentIndex().row() == row) return;
        view->setCurrentIndex(model->index(row, qMax(0, view->currentIndex().column())));
    });
}

} // namespace ui
