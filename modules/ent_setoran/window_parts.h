#pragma once
// Small builders for the controls the entry module's windows share.
#include <QColor>
#include <QLabel>
#include <QRect>

namespace ui {
class MemTable;
}

namespace ent::parts {

// RxMemDesa, the villages both windows list: iddesa (6), namadesa (50).
ui::MemTable* villageTable(QObject* parent);

// A panel with a caption: a label with a single border line and a filled background,
// whose text always shows whole (ui::keepWhole).
QLabel* panel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
              const QColor& background, const QColor& text,
              Qt::Alignment alignment = Qt::AlignCenter);

// Gives a widget's background, base and button roles one colour (a plain widget or label
// also needs autoFillBackground to paint it).
void setFill(QWidget* widget, const QColor& colour);

} // namespace ent::parts
