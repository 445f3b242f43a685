/*
 * Shows the rows of a MemTable as a drop-down list that holds a key. Items are an optional
 * empty-text item, then one item per table row in order, each with the joined display fields as
 * text and the row's key as item data. key_ is the chosen key, empty for none. reload rebuilds
 * every item, while rowAppended and valueChanged patch single items when the item count still
 * matches the table. loading_ keeps these programmatic changes from counting as the user's choice.
 * The closed box paints one display field of the current row instead.
 */
#include "lookup_combo.h"

#include <QAbstractItemView>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "accessible.h"

namespace ui {

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setMaxVisibleItems(8);
    connect(this, &QComboBox::currentIndexChanged, this, &LookupCombo::userChose);
    describeAnew(this); // read by its name, not by the value it shows
}

void LookupCombo::setTable(MemTable* table) {
    // Drops every connection from the old table, so its signals no longer reach this box.
    if (table_) disconnect(table_, nullptr, this, nullptr);
    table_ = table;
    if (table_) {
        connect(table_, &MemTable::reset, this, &LookupCombo::reload);
        connect(table_, &MemTable::rowAppended, this, &LookupCombo::rowAppended);
        connect(table_, &MemTable::valueChanged, this, &LookupCombo::valueChanged);
        // A destroyed table leaves an empty list, which keeps only the empty-text item if there is
        // one.
        connect(table_, &QObject::destroyed, this, [this] {
            table_ = nullptr;
            reload();
        });
    }
    reload();
}

void LookupCombo::setKeyField(const QString& field) {
    keyField_ = field;
    reload();
}

void LookupCombo::setDisplayFields(const QStringList& fields, const QString& delimiter) {
    displayFields_ = fields;
    delimiter_ = delimiter;
    reload();
}

void LookupCombo::setDisplayIndex(int index) {
    displayIndex_ = index;
    update();
}

void LookupCombo::setEmptyText(const QString& text) {
    emptyText_ = text;
    reload();
}

void LookupCombo::showPopup() {
    // The drop-down is a list of dropDownCount rows under the box; without this the
    // Fusion style shows every row over the box and ignores the count. Set when it first
    // opens: a grid holds a hundred boxes, and a style sheet each is slow to build.
    if (styleSheet().isEmpty()) setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    // A width set by the caller can make the list wider than the box.
    if (dropDownWidth_ > 0) view()->setMinimumWidth(dropDownWidth_);
    QComboBox::showPopup();
    if (dropDownRight_) {
        QWidget* popup = view()->window();
        // Kept on the screen where the box sits near its left edge.
        const int right = mapToGlobal(QPoint(width(), 0)).x();
        const int left = screen() ? screen()->availableGeometry().left() : right - popup->width();
        // With the box's right edge at 1000 and a popup 400 wide, the popup starts at 600. With
        // the right edge at 300, it would start at -100 and is held at the screen's left edge.
        popup->move(qMax(left, right - popup->width()), popup->y());
    }
}

void LookupCombo::setDropDownCount(int rows) {
    setMaxVisibleItems(rows);
}

int LookupCombo::keyColumn() const {
    return table_ ? table_->fieldIndex(keyField_) : -1;
}

QList<int> LookupCombo::displayColumns() const {
    QList<int> columns;
    if (!table_) return columns;
    for (const QString& name : displayFields_) {
        int column = table_->fieldIndex(name.trimmed());
        if (column >= 0) columns.append(column);
    }
    // Without a display field that the table knows, the key column is shown instead.
    if (columns.isEmpty() && keyColumn() >= 0) columns.append(keyColumn());
    return columns;
}

void LookupCombo::fillItem(int item, int row) {
    QStringList parts;
    for (int column : displayColumns())
        parts.append(table_->textAt(row, column));
    setItemText(item, parts.join(delimiter_));
    setItemData(item, table_->textAt(row, keyColumn()));
}

void LookupCombo::reload() {
    {
        // Clearing and refilling change the current index; loading_ keeps userChose from treating
        // that as a new key.
        QScopedValueRollback quiet(loading_, true);
        clear();
        // The empty item's data is an empty key, so choosing it clears key_.
        if (!emptyText_.isEmpty()) addItem(emptyText_, QString());
        int rows = table_ ? table_->rowCount() : 0;
        for (int row = 0; row < rows; ++row) {
            addItem(QString());
            fillItem(count() - 1, row);
        }
    }
    positionOnKey();
}

void LookupCombo::positionOnKey() {
    QScopedValueRollback quiet(loading_, true);
    int item = -1;
    // An empty key selects the empty item, or nothing when there is none. A key that no item holds
    // gives -1, which also selects nothing.
    if (key_.isEmpty())
        item = emptyText_.isEmpty() ? -1 : 0;
    else
        item = findData(key_);
    setCurrentIndex(item);
    update();
}

void LookupCombo::rowAppended(int row) {
    // The new item lands at the matching index only if the items ended at the previous row;
    // otherwise everything is rebuilt.
    if (count() != firstRowItem() + row) return reload();
    QScopedValueRollback quiet(loading_, true);
    int current = currentIndex();
    addItem(QString());
    fillItem(count() - 1, row);
    setCurrentIndex(current); // an empty combo would select its first item by itself
}

void LookupCombo::valueChanged(int row, int column) {
    // A change to a column that neither shows nor keys anything leaves the items as they are.
    if (column != keyColumn() && !displayColumns().contains(column)) return;
    int item = firstRowItem() + row;
    // A row beyond the items means the items are out of step with the table, so a full rebuild
    // follows.
    if (item >= count()) return reload();
    {
        QScopedValueRollback quiet(loading_, true);
        fillItem(item, row);
    }
    if (column == keyColumn() && !key_.isEmpty()) {
        int current = currentIndex();
        bool currentHasKey = current >= firstRowItem() && itemData(current).toString() == key_;
        bool itemHasKey = itemData(item).toString() == key_;
        // Re-selects when the changed row now holds the key ahead of the current item, or took the
        // key away from the current item. For example, items 2 and 5 both holding key "A" leave
        // item 2 current.
        if ((itemHasKey && (!currentHasKey || item < current)) || (!itemHasKey && current == item))
            positionOnKey();
    }
    update();
}

void LookupCombo::setKeyValue(const QString& key) {
    // A key that no item holds is taken as no key. changed fires only when key_ actually differs.
    QString newKey = key.isEmpty() || findData(key) < 0 ? QString() : key;
    bool differs = newKey != key_;
    key_ = newKey;
    positionOnKey();
    if (differs) emit changed();
}

void LookupCombo::userChose(int index) {
    if (loading_) return;
    // The item's data is its key; -1 (nothing selected) gives the empty key.
    QString newKey = index >= 0 ? itemData(index).toString() : QString();
    update();
    if (newKey == key_) return;
    key_ = newKey;
    emit changed();
}

QString LookupCombo::displayText() const {
    if (key_.isEmpty()) return emptyText_;
    int item = currentIndex();
    // Shows nothing when the current item no longer holds key_, for example after its row's key
    // was edited.
    if (!table_ || item < firstRowItem() || itemData(item).toString() != key_) return {};
    QList<int> columns = displayColumns();
    if (columns.isEmpty()) return {};
    // The index is clamped to the columns: with two display columns, an index of 5 shows the
    // second and -1 the first.
    int shown = columns[qBound(0, displayIndex_, int(columns.size()) - 1)];
    return table_->textAt(item - firstRowItem(), shown);
}

// The closed box shows one field of the row, not the drop-down's joined text.
void LookupCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The icon is cleared as well, so only this one field appears in the closed box.
    option.currentText = displayText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace ui
