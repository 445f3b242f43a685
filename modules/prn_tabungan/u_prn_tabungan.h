#pragma once
// The passbook window: a member looked up by id or found by name, the savings movements
// of a date range previewed with their opening and running balances, and the passbook's
// cover or transaction lines printed onto pre-printed stock.
#include "core/report/report.h"
#include "u_master.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ui {
class ButtonEdit;
class DateEdit;
class MemTable;
class NumberEdit;
} // namespace ui

class Tfrm_prn_tabungan : public Tfrm_master {
    Q_OBJECT
  public:
    Tfrm_prn_tabungan();

    QFrame* Panel1 = nullptr;
    QLabel* Panel11 = nullptr;
    QFrame* pnl_komp = nullptr;
    ui::ButtonEdit* ed_nonasb = nullptr;
    QLabel* pnl_nama = nullptr;
    QLabel* pnl_tglreg = nullptr;
    QLabel* pnl_salskr = nullptr;
    QLabel* pnl_salwjb = nullptr;
    QRadioButton* rbCover = nullptr;
    QRadioButton* rbTrans = nullptr;
    QFrame* pnlTgl = nullptr;
    ui::DateEdit* ed_tgl1 = nullptr;
    ui::DateEdit* ed_tgl2 = nullptr;
    QPushButton* btnPreview = nullptr;
    QFrame* pnlBaris = nullptr;
    ui::NumberEdit* ed_baris = nullptr;
    QComboBox* cb_printer = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;
    report::PreviewWidget* frPreview1 = nullptr;
    // The preview's report over cds_htrn.
    report::Report frReport;

    ui::MemTable* CDS_idanggota = nullptr;
    ui::MemTable* cds_htrn = nullptr;

    // Handlers
    void FormShow();
    void ed_nonasbKeyPress(int key);
    void ed_nonasbButtonClick();
    void rbCoverClick();
    void sbPreviewClick();
    void btnCancelClick();
    void btnAddClick();
    void btnCloseClick();

  protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void lookupMember();
    void showMember();
    // The checks before a job, each with its message; false stops the print.
    bool passesPrintChecks();
    void printCover(const QString& printer, const QString& pdfFile);
    void printLines(const QString& printer, const QString& pdfFile);
    void showPreview();
    void clearPreview();
};
