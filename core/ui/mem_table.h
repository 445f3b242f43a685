#pragma once
// In-memory tables: named, typed fields and rows appended one by one, with a current
// row. Windows fill them from the web service or from code and show them in grids
// through MemTableModel.
#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QAbstractItemView;

namespace ui {

enum class FieldType { Text, DateTime, Float, Integer };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // Text: at most this many characters are kept (0: no limit)
};

class MemTable : public QObject {
    Q_OBJECT
  public:
    explicit MemTable(QList<FieldDef> fields, QObject* parent = nullptr);

    const QList<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when unknown (names match without case)

    // Open holds rows; close drops them. Reopening starts empty.
    void open();
    void close();
    bool isActive() const { return active_; }
    void clear(); // drops every row, stays open
    // Throws the data layer's closed-data-set error unless the table is open.
    void requireActive() const;
    // Replaces every row at once (values in field order, converted as setValueAt does),
    // opens the table and makes the first row current. One reset instead of a signal per
    // value, for fillers of whole lists.
    void assign(std::vector<std::vector<QVariant>> rows);

    // Appends an empty row (null values) and makes it current. Opens the table if needed.
    void append();
    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return current_; } // -1 when empty
    void setCurrentRow(int row);                // a row outside the table is ignored
    // Makes the first row whose field equals value current; false when none.
    bool locate(const QString& field, const QVariant& value);

    // Current row. Text is cut to the field's width; DateTime is a day-count double.
    // Texts are converted for number and date fields (formats.h). An unknown field, a
    // write without a current row or an unconvertible value throws core::Error.
    // Reading a null value (or with no current row) gives an invalid QVariant, "" and 0.
    void setValue(const QString& field, const QVariant& value);
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    double number(const QString& field) const;

    // Any row; reading outside the table gives a null value.
    QVariant valueAt(int row, int column) const;
    // Every row, values in field order (a copy of them keeps what the table holds now).
    const std::vector<std::vector<QVariant>>& rows() const { return rows_; }
    void setValueAt(int row, int column, const QVariant& value);
    QString textAt(int row, int column) const;

  signals:
    void reset(); // opened, closed or cleared
    void rowAppended(int row);
    void valueChanged(int row, int column);
    void currentRowChanged(int row);

  private:
    int column(const QString& field) const; // throws for an unknown field
    QVariant coerce(int column, const QVariant& value) const;
    QString describe() const;
    QList<FieldDef> fields_;
    std::vector<std::vector<QVariant>> rows_;
    int current_ = -1;
    bool active_ = false;
};

// A grid model over a table: one column per shown field, with titles.
class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title{};
        QString format{}; // number or date pattern (formats.h); empty: value text
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    MemTableModel(MemTable* table, QList<Column> columns, QObject* parent = nullptr);
    MemTable* table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows that can be ticked (a grid with row ticks): every cell of a row reports the
    // row's tick as its check state, so that a screen reader tells the ticked rows. An
    // empty function: no ticks.
    void setRowTicks(std::function<bool(int row)> ticked);
    // Tells the views that a row's tick changed.
    void rowTickChanged(int row);

  private:
    void tableReset();
    void rowAppended(int row);
    void valueChanged(int row, int column);
    MemTable* table_;
    QList<Column> columns_;
    QList<int> fieldOf_;
    std::function<bool(int)> ticked_;
    int rows_ = 0; // rows the views know of; the table may be a signal ahead
};

// Shows the model in the grid and keeps the grid's current row and its table's current
// row the same, both ways: a row the
// user moves to becomes the table's current row, and appending or locating in the table
// moves the grid. The grid's selection follows its own selection mode.
void bindCurrentRow(QAbstractItemView* view, MemTableModel* model);

} // namespace ui
