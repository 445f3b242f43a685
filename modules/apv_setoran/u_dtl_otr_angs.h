#pragma once
// The member lines of one pending transaction with the column totals under them.
#include "core/ui/mem_table.h"
#include "core/ui/tick_grid.h"
#include "u_master.h"

class QLabel;
class QPushButton;
class QToolButton;
class Tfrm_dm;
namespace ui {
class ColumnBand;
}

class Tfrm_dtl_otr_angs : public Tfrm_master {
    Q_OBJECT
  public:
    Tfrm_dtl_otr_angs();
    ~Tfrm_dtl_otr_angs() override;

    // Reads the lines of `notran` and sums every amount column into its footer panel;
    // the last line stays current.
    void fill(const QString& notran);

    ui::MemTable* cds_input = nullptr;
    ui::MemTableModel* ds_input = nullptr;
    ui::TickGrid* SMDBGridMultiSelect = nullptr;
    ui::ColumnBand* heading = nullptr;
    ui::ColumnBand* footer = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* btnClose = nullptr;

    // The footer panel of an amount field (pnl_crebrc for CREBRC).
    QLabel* footerOf(const QString& field) const;

    void SpeedButton1Click();
    void btnCloseClick();

  private:
    void buildGrid();
    Tfrm_dm* dm_;
};
