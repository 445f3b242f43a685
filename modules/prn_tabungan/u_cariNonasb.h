#pragma once
// Member search: active and registered members whose name and group name begin with the
// typed texts.
#include "search_dialog.h"

namespace ui {
class MemTable;
class MemTableModel;
} // namespace ui

class Tfrm_cariNonasb : public modbase::SearchDialog {
    Q_OBJECT
  public:
    Tfrm_cariNonasb();

    QLineEdit* ed_cariNonasb = nullptr;
    QLineEdit* edrembug = nullptr;
    ui::MemTable* cds_carinoNasb = nullptr;

    void sbCariClick();

    // A pattern that matches values beginning with `text`; a box filled to its 30
    // characters is matched as it stands.
    static QString beginsWith(const QString& text);

  private:
    ui::MemTableModel* model_ = nullptr;
};
