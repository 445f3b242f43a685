/*
 * Account search dialog. SearchDialog supplies the name and group boxes, the grid and the search
 * button. This class adds a three-column in-memory table bound to that grid and fills it from the
 * web service's search answer. After exec, a caller reads the chosen account from the table's
 * current row.
 */
#include "u_cariNompyd.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "core/answer.h"
#include "core/ui/guard.h"
#include "core/ui/mem_table.h"
#include "requests.h"

Tfrm_cariNompyd::Tfrm_cariNompyd()
    : SearchDialog(QStringLiteral("Cari Nomor Rekening"),
                   {QStringLiteral("No.Rekening"), QStringLiteral("  Atas Nama"),
                    QStringLiteral("  Rumpun")},
                   "ed_cariNama", "ed_carirumpun") {
    setObjectName("frm_cariNompyd");
    ed_cariNama = nameBox;
    ed_carirumpun = groupBox;
    RxMemCariNompyd = new ui::MemTable({{QStringLiteral("nompyd"), ui::FieldType::Text, 12},
                                        {QStringLiteral("nama"), ui::FieldType::Text, 50},
                                        {QStringLiteral("rumpun"), ui::FieldType::Text, 50}},
                                       this);
    RxMemCariNompyd->setObjectName("RxMemCariNompyd");
    RxMemCariNompyd->open();
    model_ = new ui::MemTableModel(RxMemCariNompyd,
                                   {{QStringLiteral("nompyd"), QStringLiteral("nompyd")},
                                    {QStringLiteral("nama"), QStringLiteral("nama")},
                                    {QStringLiteral("rumpun"), QStringLiteral("rumpun")}},
                                   this);
    // Ties the grid's selection to the table's current row, so the row picked on screen is the one
    // text() reads.
    ui::bindCurrentRow(SMDBGridMultiSelect, model_);
    for (int c = 0; c < 3; ++c)
        SMDBGridMultiSelect->setColumnWidth(c, kColumnWidths[c]);
    connect(sbCari, &QToolButton::clicked, this,
            [this] { ui::guarded(this, [&] { sbCariClick(); }); });
}

void Tfrm_cariNompyd::sbCariClick() {
    // namadb is read again on every click, so a change to the ini file takes effect on the next
    // search.
    const QString namadb = kartupby::namadbFromIni();
    // Each box is wrapped for a contains match. "SITI" becomes "%SITI%", and an empty box becomes
    // "%%", which lists every account.
    searchAccounts(namadb, kartupby::containsPattern(ed_cariNama->text()),
                   kartupby::containsPattern(ed_carirumpun->text()));
}

void Tfrm_cariNompyd::searchAccounts(const QString& namadb, const QString& name,
                                     const QString& group) {
    const core::Answer answer =
        kartupby::request(kartupby::kSearchPath, kartupby::searchPairs(namadb, name, group));
    // The old rows are cleared only after the answer has been fetched and parsed.
    RxMemCariNompyd->clear();
    for (int i = 0; i < answer.count(); ++i) {
        const core::Answer row = answer.child(i);
        // Read whole before it is listed, so a broken element adds no half row.
        const QString nompyd = row.field(QStringLiteral("NOMPYD")).text();
        const QString nama = row.field(QStringLiteral("NAMA")).text();
        const QString rumpun = row.field(QStringLiteral("RUMPUN")).text();
        RxMemCariNompyd->append();
        RxMemCariNompyd->setValue(QStringLiteral("nompyd"), nompyd);
        RxMemCariNompyd->setValue(QStringLiteral("nama"), nama);
        RxMemCariNompyd->setValue(QStringLiteral("rumpun"), rumpun);
    }
    // Puts the first listed account under the cursor, so accepting the dialog at once picks it.
    RxMemCariNompyd->setCurrentRow(0);
}
