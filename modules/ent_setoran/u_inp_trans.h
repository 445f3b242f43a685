#pragma once
// The entry window: one group meeting of one village on one date, with a row of cells per
// member for deposits, withdrawals, instalments, disbursement fees, attendance and
// remarks, saved through the web service.
#include <exception>
#include <memory>

#include <QHash>
#include <QStringList>

#include "core/answer.h"
#include "core/entry_rules.h"
#include "core/web_client.h"
#include "entry_grid.h"
#include "u_master.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace ui {
class DateEdit;
class LookupCombo;
class MemTable;
} // namespace ui

class Tfrm_inp_trans : public Tfrm_master {
    Q_OBJECT
  public:
    explicit Tfrm_inp_trans(QWidget* parent = nullptr);
    ~Tfrm_inp_trans() override;

    // The panel that fills the window and holds every control.
    QFrame* Panel15 = nullptr;
    // Header.
    QLabel* Panel11 = nullptr;
    QLabel* Label16 = nullptr;
    QFrame* pnl_mast = nullptr;
    ui::LookupCombo* lk_desa = nullptr;
    ui::LookupCombo* lk_majelis = nullptr;
    QLabel* Label17 = nullptr;
    ui::LookupCombo* lk_Petugas = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* ed_notran = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* ed_norefs = nullptr;
    QLabel* Label2 = nullptr;
    ui::DateEdit* ed_tglbyr = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QFrame* Panel3 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;
    // Heading controls for every row.
    QCheckBox* ckDropAll = nullptr;
    ui::LookupCombo* lk_absens = nullptr;
    // Grid and footer.
    QScrollArea* ScrollBox = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* pnl_sum = nullptr;
    QLabel* pnl_totdrp = nullptr;
    QLabel* pnl_totpkk = nullptr;
    QLabel* pnl_totang = nullptr;
    QLabel* pnl_totskr = nullptr;
    QLabel* pnl_tot4pr = nullptr;
    QLabel* pnl_totkbj = nullptr;
    QLabel* pnl_totdpp = nullptr;
    QLabel* pnl_totbuk = nullptr;
    QLabel* pnl_totbrc = nullptr;
    QLabel* pnl_totdskr = nullptr;
    QLabel* pnl_totd4pr = nullptr;
    QLabel* pnl_totdmgo = nullptr;
    QLabel* pnl_totdpkk = nullptr;
    QLabel* pnl_totdbrc = nullptr;
    QLabel* pnl_totdmqs = nullptr;
    QLabel* pnl_totaltran = nullptr;
    QLabel* pnl_totcre = nullptr;
    QLabel* pnl_totdeb = nullptr;
    QLabel* Panel41 = nullptr;

    ui::MemTable* RxMemDesa = nullptr;
    ui::MemTable* RxMemRumpun = nullptr;
    ui::MemTable* RxMemKas = nullptr;
    ui::MemTable* RxMem_absen = nullptr;

    // "I" for a new transaction, "E" for a change; set by every "Transaksi".
    QString Mode;
    // The member rows of the last load.
    core::Answer Rows = core::Answer::parse("[]");
    ent::EntryGrid* grid() const { return grid_; }

    void loadDesa();
    void loadRumpun(const QString& village);
    void loadKas();
    void loadAbsen();
    void loadRows(const QString& iddesa, const QString& idmajelis, const QString& notran,
                  const QString& tgltra);

    bool checkHeader();
    static bool isDateText(const QString& text);
    void clearRows();
    void setTabOrders();
    void setEditMode(bool editing);
    QString rowTotal(int row) const;
    void pnl_sumClick();

    // The list window's presetting: an error (the village's groups cannot be loaded, the
    // rows cannot be loaded) reaches the caller instead of a message box.
    void presetVillage(const QString& key);
    void pressTransaksi();

    // The focus order of the window's own controls, grid cells included.
    QList<QWidget*> tabChain() const;
    // After a load the keyboard starts at the first cell that takes it.
    QWidget* firstCell() const;
    void focusFirstCell();
    // A grid cell or one of the heading controls for every row.
    bool inGrid(const QWidget* control) const;

    // The remark of each member row, as the save sends it.
    const QStringList& remarks() const { return remarks_; }

    // Handlers of the row cells and heading controls.
    void onCellChanged(int row, ent::Col col);
    void onKlikComp(int row, QWidget* sender);
    // Scrolls the grid just far enough for a cell of it to be seen whole.
    void keepInView(QWidget* cell);
    void onChageKetera(int row);
    void ckDropAllClick();
    void lk_absensChange();

    // The save; throws on a failed request (the button's handler shows it).
    void save();
    // What the save sends: the header's pairs, and a member line for every row as the
    // cells and remarks stand.
    core::QueryPairs masterPairs() const;
    std::vector<core::QueryPairs> memberLines(const QString& notran) const;

  protected:
    bool FormKeyDown(QKeyEvent* event) override;

  private:
    void buildControls();
    void buildHeading();
    void buildFooter();
    void FormCreate();
    void lk_desaChange();
    void btnAddClick();
    void transaksi();
    void btnCancelClick();
    void btnSaveClick();
    void btnCloseClick();
    QList<QLabel*> footerTotals() const;

    void writeRow(int row, const core::entry::RowValues& values);
    void showFooter(const core::entry::Footer& footer);
    QString newNotran();
    void postMaster();
    void postDetails();

    ent::EntryGrid* grid_ = nullptr;
    std::vector<core::entry::Row> rules_;
    int chainRows_ = -1; // the rows the keyboard order was set for
    QStringList remarks_;
    QHash<QString, QLabel*> footerByName_;
    QWidget* content_ = nullptr;
    bool presetting_ = false;
    std::exception_ptr presetError_;
};
