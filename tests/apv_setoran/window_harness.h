#pragma once
// One authorisation window on a branch copy, with its own data module, and the message
// boxes it shows recorded and answered.
#include <memory>
#include <vector>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "core/ui/dialogs.h"
#include "demo_branch.h"
#include "u_apv_setoran.h"
#include "u_dm.h"

namespace apvtest {

// Records every box; answers questions with `answer` and everything else with OK.
class Boxes {
  public:
    Boxes() {
        ui::setResponder([this](const ui::MessageRequest& request) {
            shown.push_back(request);
            return request.buttons & ui::Yes ? answer : int(ui::Ok);
        });
    }
    ~Boxes() { ui::setResponder({}); }
    QStringList texts() const {
        QStringList list;
        for (const auto& box : shown)
            list << box.text;
        return list;
    }
    int answer = ui::Yes;
    std::vector<ui::MessageRequest> shown;
};

// The window as the module runner shows it, for the signed-in user TOLVEK.
class Window {
  public:
    explicit Window(const QString& databasePath, const QString& user = "TOLVEK") {
        dm = std::make_unique<Tfrm_dm>();
        frm_dm = dm.get();
        userid = user;
        dm->masterdb.setDatabaseName(databasePath);
        for (const QString& line : sysdba())
            dm->masterdb.addParam(line);
        window = std::make_unique<Tfrm_otr_angs>();
        window->show();
    }
    ~Window() {
        window.reset();
        if (frm_dm == dm.get()) frm_dm = nullptr;
        dm.reset();
    }
    Tfrm_otr_angs* operator->() const { return window.get(); }

    void choose(const QString& inputter) { window->lk_gl_teller->setKeyValue(inputter); }
    ui::TickGrid* grid() const { return window->SMDBGridMultiSelect; }
    // A click on the row's check box in the indicator column.
    void clickTick(int row) {
        QWidget* indicator = grid()->verticalHeader()->viewport();
        QTest::mouseClick(indicator, Qt::LeftButton, {},
                          QPoint(ui::TickGrid::kIndicatorWidth / 2,
                                 grid()->rowViewportPosition(row) + grid()->rowHeight(row) / 2));
    }
    // A plain click on a cell of the row.
    void clickCell(int row, int column = 1) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList listed() const {
        QStringList numbers;
        const ui::MemTable* table = window->CDS_set_mast;
        for (int row = 0; row < table->rowCount(); ++row)
            numbers << table->textAt(row, table->fieldIndex("NOTRAN"));
        return numbers;
    }
    QStringList totals() const {
        return {window->pnl_droping->text(), window->pnl_debet->text(), window->pnl_kredit->text()};
    }
    QStringList workList() const {
        QStringList items;
        for (int i = 0; i < window->lis_notran->count(); ++i)
            items << window->lis_notran->item(i)->text();
        return items;
    }

    std::unique_ptr<Tfrm_dm> dm;
    std::unique_ptr<Tfrm_otr_angs> window;
};

// A branch copy with `count` pending transactions of KASIR, listed in a window.
struct Listed {
    explicit Listed(int count) : numbers(branch.enterPending(count)), w(branch.path) {
        w.choose("KASIR");
    }
    BranchCopy branch;
    QStringList numbers;
    Boxes boxes;
    Window w;
};

} // namespace apvtest
