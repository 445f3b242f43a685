#pragma once
// A lookup combo over an in-memory table: the key field's value of the chosen row is the
// combo's value. The drop-down shows the display fields joined by a delimiter; the
// closed box shows the display field at displayIndex. Setting a key that no row has
// leaves the key empty and the box blank. `changed` is raised whenever the key value
// changes, also when code sets it.
// With an empty text set, the drop-down starts with an empty row showing it; choosing
// that row empties the key. When the table is refilled the key stays what it was: the
// box shows its row again once the table has one, and is blank meanwhile.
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
    // The drop-down's least width, applied when it opens (the list is created only then,
    // which keeps a grid of many boxes quick to build).
    void setDropDownWidth(int width) { dropDownWidth_ = width; }
    // The drop-down's right edge under the box's right edge instead of its left edges.
    void setDropDownAlignRight(bool right) { dropDownRight_ = right; }
    void showPopup() override;

    QString keyValue() const { return key_; }
    void setKeyValue(const QString& key);

    // What the closed box shows: the display field at displayIndex of the chosen row,
    // the empty text when there is no key, nothing when no row has the key.
    QString displayText() const;

  signals:
    void changed();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void reload();
    void rowAppended(int row);
    void valueChanged(int row, int column);
    void userChose(int index);
    void positionOnKey();
    void fillItem(int item, int row);
    int firstRowItem() const { return emptyText_.isEmpty() ? 0 : 1; }
    int keyColumn() const;
    QList<int> displayColumns() const;
    MemTable* table_ = nullptr;
    QString keyField_;
    QStringList displayFields_;
    QString delimiter_ = "-";
    int displayIndex_ = 0;
    QString emptyText_;
    QString key_;
    bool loading_ = false;
    int dropDownWidth_ = 0;
    bool dropDownRight_ = false;
};

} // namespace ui
