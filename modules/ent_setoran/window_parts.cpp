/*
 * Builds the controls the entry module's windows share: the village table, captioned panels filled
 * with one colour, and palette fills. It also paces a progress bar so that a long pass repaints it
 * only a few times.
 */
#include "window_parts.h"

#include <QProgressBar>

#include "core/ui/fit_text.h"
#include "core/ui/mem_table.h"

namespace ent::parts {

ui::MemTable* villageTable(QObject* parent) {
    auto* table = new ui::MemTable({{QStringLiteral("iddesa"), ui::FieldType::Text, 6},
                                    {QStringLiteral("namadesa"), ui::FieldType::Text, 50}},
                                   parent);
    table->setObjectName("RxMemDesa");
    return table;
}

void setFill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

QLabel* panel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
              const QColor& background, const QColor& text, Qt::Alignment alignment) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    ui::keepWhole(label);
    return label;
}

ProgressSteps::ProgressSteps(QProgressBar* bar, int maximum) : bar_(bar), maximum_(maximum) {
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    since_.start();
}

// The step is painted only when it has advanced at least a tenth of the pass since the last
// painting and at least kGap has passed. For example, with maximum 1000, shown_ 0 and done 150,
// 1500 is not below 1000, so after 50 ms it paints. The step done == maximum always paints.
void ProgressSteps::reach(int done) {
    if (done < maximum_ &&
        ((done - shown_) * kPaints < maximum_ || since_.elapsed() < kGap.count()))
        return;
    stopAt(done);
}

// Restarting the timer makes the next reach wait a full kGap again, whether this painting came
// from reach or from an early stop.
void ProgressSteps::stopAt(int done) {
    bar_->setValue(done);
    shown_ = done;
    since_.restart();
}

} // namespace ent::parts
