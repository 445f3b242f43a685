#pragma once
// The outstanding report's filter dialog: check lists of districts, villages, groups and
// products. Checking districts fills the villages with theirs, checking villages fills
// the groups; each list has a select-all box. The dialog only collects the choice: the
// report reads the check marks after "Oke".
#include <QStringList>

#include "core/db/database.h"
#include "outstanding_data.h"
#include "u_master.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QFrame;
class QToolButton;

class Tfrm_filter : public Tfrm_master {
    Q_OBJECT
  public:
    // The lists are read on `tr` (the module's transaction).
    explicit Tfrm_filter(core::db::Transaction& tr, QWidget* parent = nullptr);

    // What the report does right after creating the dialog: the districts and the products.
    void fillLists();

    // The texts of the checked items of a list, in list order.
    static QStringList checkedItems(const QListWidget* list);

    QFrame* Panel1;
    QLabel* Label1;
    QFrame *Panel2, *Panel3, *Panel4, *Panel7;
    QCheckBox *ck_kecamatan, *ck_desa, *ck_majelis, *cb_produk;
    QListWidget *lis_kecamatan, *lis_desa, *lis_majelis, *lis_produk;
    QToolButton *SpeedButton1, *sbOk;

  private:
    void sbOkClick();
    void SpeedButton1Click();
    void lis_kecamatanClickCheck();
    void lis_desaClickCheck();
    void ck_kecamatanClick();
    void ck_desaClick();
    void ck_majelisClick();
    void cb_produkClick();

    // Replaces a list's items, all unchecked; the user's check changes raise `onUserCheck`.
    void setItems(QListWidget* list, const std::vector<rpt_sisapby::ListItem>& items, int idWidth);
    // Sets every item's check mark from code, which counts as no change of the user's.
    void checkAll(QListWidget* list, bool checked);
    void rebuildVillages();
    void rebuildGroups();

    rpt_sisapby::OutstandingData data_;
    bool settingChecks_ = false;
};
