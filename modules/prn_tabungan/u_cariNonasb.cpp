/*
 * Member search dialog on top of SearchDialog. It adopts the dialog's name and group boxes, fills
 * an in-memory table from PassbookData::searchMembers when the search button is pressed, and shows
 * the result through a three-column model bound to the grid. The caller reads the chosen member
 * from cds_carinoNasb after exec.
 */
#include "u_cariNonasb.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "core/ui/guard.h"
#include "core/ui/mem_table.h"
#include "passbook.h"
#include "u_dm.h"

Tfrm_cariNonasb::Tfrm_cariNonasb()
    : SearchDialog(
          QStringLiteral("Nomor Nasabah"),
          {QStringLiteral("ID Anggota"), QStringLiteral("  Atas Nama"), QStringLiteral("  Rembug")},
          "ed_cariNonasb", "edrembug") {
    setObjectName("frm_cariNonasb");
    ed_cariNonasb = nameBox;
    edrembug = groupBox;
    cds_carinoNasb = new ui::MemTable(tabungan::searchFields(), this);
    cds_carinoNasb->setObjectName("cds_carinoNasb");
    // The model shows the table's NONASB, NMNASB and REMBUG fields in that order, matching the
    // three headings given to SearchDialog.
    model_ = new ui::MemTableModel(cds_carinoNasb,
                                   {{QStringLiteral("NONASB"), QStringLiteral("NONASB")},
                                    {QStringLiteral("NMNASB"), QStringLiteral("NMNASB")},
                                    {QStringLiteral("REMBUG"), QStringLiteral("REMBUG")}},
                                   this);
    model_->setObjectName("ds_cariNonasb");
    ui::bindCurrentRow(SMDBGridMultiSelect, model_);
    for (int c = 0; c < 3; ++c)
        SMDBGridMultiSelect->setColumnWidth(c, kColumnWidths[c]);
    connect(sbCari, &QToolButton::clicked, this,
            [this] { ui::guarded(this, [&] { sbCariClick(); }); });
}

QString Tfrm_cariNonasb::beginsWith(const QString& text) {
    // "Ali" becomes "Ali%"; a text of 30 or more characters is passed on without the wildcard.
    return text.size() < 30 ? text + QStringLiteral("%") : text;
}

void Tfrm_cariNonasb::sbCariClick() {
    // The table is closed before each search and searchMembers fills it again, so each press shows
    // only the latest results.
    cds_carinoNasb->close();
    tabungan::PassbookData(frm_dm->IBTransaction)
        .searchMembers(*cds_carinoNasb, beginsWith(ed_cariNonasb->text()),
                       beginsWith(edrembug->text()));
}
