#pragma once
// Account search: financing accounts whose member name and group name contain the typed
// texts, as the web service lists them.
#include "search_dialog.h"

namespace ui {
class MemTable;
class MemTableModel;
} // namespace ui

class Tfrm_cariNompyd : public modbase::SearchDialog {
    Q_OBJECT
  public:
    Tfrm_cariNompyd();

    QLineEdit* ed_cariNama = nullptr;
    QLineEdit* ed_carirumpun = nullptr;
    ui::MemTable* RxMemCariNompyd = nullptr;

    void sbCariClick();
    // Requests the accounts and lists them in answer order.
    void searchAccounts(const QString& namadb, const QString& name, const QString& group);

  private:
    ui::MemTableModel* model_ = nullptr;
};
