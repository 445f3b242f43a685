#pragma once
// The authorisation window: the transactions an inputter entered that still wait for
// authorisation, ticked with running totals, then authorised or deleted as one batch in
// the data module's one transaction.
#include <exception>

#include <QProgressBar>

#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "core/ui/tick_grid.h"
#include "u_master.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class Tfrm_dm;
namespace ui {
class ColumnBand;
}

// A progress bar whose maximum may be 0 without turning into a busy indicator.
class ProgressBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class Tfrm_otr_angs : public Tfrm_master {
    Q_OBJECT
  public:
    Tfrm_otr_angs();
    ~Tfrm_otr_angs() override;

    QLabel* Panel11 = nullptr;
    QLabel* Label6 = nullptr;
    ui::LookupCombo* lk_gl_teller = nullptr;
    ProgressBar* ProgressOtor = nullptr;
    ProgressBar* Progress = nullptr;
    ui::ColumnBand* totalBand = nullptr;
    QLabel* pnl_droping = nullptr;
    QLabel* pnl_debet = nullptr;
    QLabel* pnl_kredit = nullptr;
    ui::ColumnBand* titleBand = nullptr;
    QLabel* Panel8 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* Panel5 = nullptr;
    QLabel* Panel9 = nullptr;
    QLabel* Panel6 = nullptr;
    QLabel* Panel7 = nullptr;
    QCheckBox* cb_cekall = nullptr;
    ui::TickGrid* SMDBGridMultiSelect = nullptr;
    QMenu* popup = nullptr;
    QAction* Selek = nullptr;
    QAction* PilihSemua = nullptr;
    QAction* N1 = nullptr;
    QAction* BatalPilih = nullptr;
    QAction* BatalPilihSemua = nullptr;
    QToolButton* sb_Detail = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ed_cariMajelis = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnBatal = nullptr;
    QPushButton* btnClose = nullptr;
    QListWidget* lis_notran = nullptr;

    ui::MemTable* cds_userid = nullptr;
    ui::MemTable* CDS_set_mast = nullptr;
    ui::MemTableModel* ds_set_mast = nullptr;

    // Running totals of the ticked rows.
    double totDroping = 0;
    double totDebet = 0;
    double totKredit = 0;

    // Handlers; the controls call them through the event-handler guard.
    void FormShow();
    void lk_gl_tellerChange();
    void SMDBGridMultiSelectChangeSelection();
    void SelekClick(QAction* sender);
    void cb_cekallClick();
    void ed_cariMajelisChange();
    void btnSaveClick();
    void btnBatalClick();
    void sb_DetailClick();
    void btnCloseClick();
    // Walks from the last row to the first, moving every ticked transaction into
    // lis_notran and unticking it; true when at least one was collected.
    bool collectTicked();

  protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    enum class Batch { Authorise, Delete };
    void buildControls();
    void buildGrid();
    void showTotals();
    void runBatch(Batch batch);
    // Why a batch failed, for the failure message: which transaction (`notran`, while
    // one was being processed) and the database's reason; `committed`: the batch stands.
    static QString failureReason(std::exception_ptr failure, const QString& notran, bool committed);
    Tfrm_dm* dm_;
    bool shown_ = false;
};
