#pragma once
// A lookup combo over an in-memory table: the key field's value of the chosen row is the
// combo's value. The drop-down shows the display fields joined by a delimiter; the
// closed box shows the display field at displayIndex. Setting a key that no row has
// leaves the key empty and the box blank. `changed` is raised whenever the key value
// changes, also when code sets it.
#include <QComboBox>
#include <QStringList>

#include "mem_table.h"

namespace ui {

class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);

    void setTable(MemTable* table);
    void setKeyField(const QString& field);
    void setDisplayFields(const QStringList& fields, const QString& delimiter = "-");
    void setDisplayIndex(int index);
    void setEmptyText(const QString& text);
    void setDropDownCount(int rows);

    QString keyValue() const { return key_; }
    void setKeyValue(const QString& key);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();
    MemTable* table_ = nullptr;
    QString keyField_;
    QStringList displayFields_;
    QString delimiter_ = "-";
    int displayIndex_ = 0;
    QString emptyText_;
    QString key_;
    bool loading_ = false;
};

} // namespace ui
