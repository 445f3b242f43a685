#pragma once
// The financing card window: one financing account fetched from the web service, shown
// in twenty panels and printed onto pre-printed card stock.
#include <QString>

#include "u_master.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace ui {
class ButtonEdit;
} // namespace ui

class Tfrm_prn_kartupby : public Tfrm_master {
    Q_OBJECT
  public:
    Tfrm_prn_kartupby();

    QLabel* Panel11 = nullptr;
    QFrame* pnl_komp = nullptr;
    ui::ButtonEdit* ed_nompyd = nullptr;
    QLabel* pnl_idanggota = nullptr;
    QLabel* pnl_nama = nullptr;
    QLabel* pnl_rumpun = nullptr;
    QLabel* pnl_desa = nullptr;
    QLabel* pnl_kantor = nullptr;
    QLabel* pnl_tglreg = nullptr;
    QLabel* pnl_tglcair = nullptr;
    QLabel* pnl_tglang = nullptr;
    QLabel* pnl_tgjtmp = nullptr;
    QLabel* pnl_tujuan = nullptr;
    QLabel* pnl_pydke = nullptr;
    QLabel* pnl_jwaktu = nullptr;
    QLabel* lb_jwaktu = nullptr;
    QLabel* pnl_plafond = nullptr;
    QLabel* pnl_margin = nullptr;
    QLabel* pnl_tothut = nullptr;
    QLabel* pnl_angpkk = nullptr;
    QLabel* pnl_angmgn = nullptr;
    QLabel* pnl_angmgo = nullptr;
    QLabel* pnl_totang = nullptr;
    QLabel* pnl_nmprod = nullptr;
    QLabel* Label19 = nullptr;
    QComboBox* cb_printer = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;

    // Handlers
    void FormShow();
    void ed_nompydKeyPress(int key);
    void ed_nompydButtonClick();
    void btnCancelClick();
    void btnAddClick();
    void btnCloseClick();

    // Fills the twenty panels from the first element of the card's answer. On any failure
    // the panels are emptied and no account counts as loaded.
    void loadCard(const QString& namadb, const QString& nompyd);

    // The account whose card the panels show; empty when none.
    const QString& loadedAccount() const { return loaded_; }

  protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void clearPanels();
    QList<QLabel*> panels() const;
    QString loaded_;
};
