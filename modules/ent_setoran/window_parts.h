#pragma once
// Small builders for the controls the entry module's windows share.
#include <chrono>

#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QRect>

class QProgressBar;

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

// A progress bar stepped through a pass of `maximum` steps (its range becomes 0 to
// `maximum`, at 0). A shown bar paints itself at once for every new value, so the value
// moves at most kPaints times in a pass, at most once per kGap, and always at its last
// step: a pass quicker than kGap paints it once, at its end.
class ProgressSteps {
  public:
    static constexpr int kPaints = 10;
    static constexpr std::chrono::milliseconds kGap{40};
    ProgressSteps(QProgressBar* bar, int maximum);
    // `done` steps are done.
    void reach(int done);
    // The pass ended early: the bar shows exactly `done`.
    void stopAt(int done);

  private:
    QProgressBar* bar_;
    int maximum_;
    int shown_ = 0;
    QElapsedTimer since_; // the last painting
};

} // namespace ent::parts
