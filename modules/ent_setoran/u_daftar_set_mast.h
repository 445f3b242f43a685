#pragma once
// The entry module's main window: the transactions the user entered that still wait on
// the web service, for one village or all, with their totals; adds, changes and deletes.
#include <QSet>
#include <QString>

#include "u_master.h"

class QLabel;
class QPushButton;
class QTableView;
class Tfrm_inp_trans;

namespace ui {
class LookupCombo;
class MemTable;
class MemTableModel;
} // namespace ui

// The user on whose behalf transactions are listed and saved (argument 5 of the module,
// TOLVEK when that is empty at showing).
extern QString inputUser;

class Tfrm_daftar_set_mast : public Tfrm_master {
    Q_OBJECT
  public:
    explicit Tfrm_daftar_set_mast(QWidget* parent = nullptr);

    QLabel* Panel11 = nullptr;
    QLabel* Label4 = nullptr;
    ui::LookupCombo* lk_iddesa = nullptr;
    QLabel* pnl_totdrop = nullptr;
    QLabel* pnl_totdebM = nullptr;
    QLabel* pnl_totcreM = nullptr;
    QTableView* grid = nullptr;
    QPushButton* BrowbtnMAdd = nullptr;
    QPushButton* BrowbtnMChg = nullptr;
    QPushButton* btnMDelete = nullptr;
    QPushButton* btnClose = nullptr;
    ui::MemTable* RxMemDesa = nullptr;
    ui::MemTable* RxMem_setMast = nullptr;

    void loadDesa();
    // Fills the list and the three totals for a village key ("%" for all); the drafts
    // among the rows are marked.
    void loadList(const QString& village);
    // The listed transactions whose save did not complete (by number).
    const QSet<QString>& drafts() const { return drafts_; }
    bool isClosed();
    void deleteMaster(const QString& notran);
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void FormShow();
    void lk_iddesaChange();
    void BrowbtnMAddClick(QPushButton* sender);
    void btnMDeleteClick();
    void gridDblClick();
    void btnCloseClick();
    ui::MemTableModel* model_ = nullptr;
    QSet<QString> drafts_;
    bool shown_ = false;
};
