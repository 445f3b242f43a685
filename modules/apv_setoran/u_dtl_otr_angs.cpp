/*
 * Lists the member lines of one pending transaction in a tick grid, with a two-row heading above
 * it and a one-row footer of column totals below it. The constructor defines the fields of the
 * in-memory table first, because buildGrid builds the grid model, the heading and the footer from
 * kColumns over that table. fill reloads the table for one transaction number and writes each
 * amount column's sum into the footer panel that kColumns names for it; footerOf finds such a
 * panel by field name. The info button shows the current line's remark in a small dialog.
 */
#include "u_dtl_otr_angs.h"

#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/formats.h"
#include "core/ui/accessible.h"
#include "core/ui/column_band.h"
#include "core/ui/guard.h"
#include "core/ui/query_table.h"
#include "sql.h"
#include "u_dm.h"
#include "u_dtl_otr_angsKet.h"

namespace {

// One grid column, with its field in cds_input and its pixel width; a non-empty footer both names
// the footer panel and marks the column as an amount, which is right aligned, formatted with
// kAmount and summed by fill.
struct Column {
    const char* field;
    int width;
    const char* title;  // lower row; the upper row comes from the group
    const char* footer; // empty: no total
};

// Left to right. Columns 2 to 11 stand under "PENYETORAN", 12 to 16 under "PENARIKAN".
const Column kColumns[] = {
    {"IDANGGOTA", 70, "ID.Anggota", ""},      {"NAMA", 119, "Nama", ""},
    {"DEBDRP", 53, "Droping", "pnl_debdrp"},  {"CRELWK", 43, "S.Pkk", "pnl_crepkk"},
    {"BAYANG", 64, "Angs", "pnl_totang"},     {"CRESKR", 43, "SKR", "pnl_creskr"},
    {"CRE4PR", 43, "4%", "pnl_cre4pr"},       {"CREKBJ", 43, "KBJ", "pnl_crekbj"},
    {"CREDPP", 43, "Asuransi", "pnl_credpp"}, {"CREMGO", 43, "MGO", "pnl_cremgo"},
    {"CREBUK", 43, "Buku", "pnl_crebuk"},     {"CREBRC", 43, "BRC", "pnl_crebrc"},
    {"DEBLWK", 43, "PKK", "pnl_debpkk"},      {"DEBSKR", 43, "SKR", "pnl_debskr"},
    {"DEB4PR", 43, "4%", "pnl_deb4pr"},       {"DEBMGO", 43, "MGO", "pnl_debmgo"},
    {"DEBBRC", 43, "BRC", "pnl_debbrc"},      {"DEBMQS", 43, "Muqasah", "pnl_debmqs"},
    {"TOTTRAN", 61, "TOTAL", "pnl_totran"},   {"ABSENS", 38, "Absen", ""},
};
// Indices into kColumns, used for the heading groups and for the " setor"/" tarik" suffix; they
// must move with any change in the table's order. Columns 0, 1 and 17 to 19 stand outside both
// groups.
constexpr int kDepositFirst = 2, kDepositLast = 11, kWithdrawalFirst = 12, kWithdrawalLast = 16;

// One format for amount cells and footer totals, so a total reads like the cells above it.
const QString kAmount = ",0.##";

} // namespace

Tfrm_dtl_otr_angs::Tfrm_dtl_otr_angs() : dm_(frm_dm) {
    setObjectName("frm_dtl_otr_angs");
    setWindowTitle("Detail Transaksi");
    setFixedSize(1062, 324);

    // Grid columns bind to these fields by name, not by position; NOTRAN, NOURUT, NOMPYD and
    // KETERA are loaded but not shown, and SpeedButton1Click reads KETERA.
    QList<ui::FieldDef> fields = {
        {"NOTRAN", ui::FieldType::Text, 15},    {"NOURUT", ui::FieldType::Integer},
        {"IDANGGOTA", ui::FieldType::Text, 10}, {"NAMA", ui::FieldType::Text, 30},
        {"NOMPYD", ui::FieldType::Text, 12},    {"ABSENS", ui::FieldType::Text, 1},
        {"KETERA", ui::FieldType::Text, 50}};
    // Every amount column in kColumns must be a Float here, because fill reads each one with
    // number().
    for (const char* amount :
         {"DEBDRP", "CRELWK", "CRESKR", "CRE4PR", "CREKBJ", "BAYANG", "CREMGO", "CREBUK", "DEBLWK",
          "DEBSKR", "DEB4PR", "DEBMGO", "DEBMQS", "TOTTRAN", "CREDPP", "CREBRC", "DEBBRC"})
        fields.append({amount, ui::FieldType::Float});
    cds_input = new ui::MemTable(fields, this);
    cds_input->setObjectName("cds_input");

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    SpeedButton1->setAccessibleName("Keterangan");
    SpeedButton1->setGeometry(1028, 4, 28, 26);

    // Needs cds_input to exist already, since the grid model is built over it.
    buildGrid();

    btnClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Tutup", this);
    btnClose->setObjectName("btnClose");
    btnClose->setToolTip("keluar dari modul registrasi pembiayaan");
    btnClose->setGeometry(954, 290, 102, 29);

    // Clicks reach the handlers only through ui::guarded, like the other handlers of these
    // windows.
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guarded(this, [this] { SpeedButton1Click(); }); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { btnCloseClick(); }); });
}

Tfrm_dtl_otr_angs::~Tfrm_dtl_otr_angs() = default;

void Tfrm_dtl_otr_angs::buildGrid() {
    QList<ui::MemTableModel::Column> columns;
    QList<int> widths;
    for (const Column& c : kColumns) {
        const bool amount = *c.footer;
        columns.append(
            {c.field, c.title, amount ? kAmount : QString(),
             amount ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter});
        widths.append(c.width);
    }
    // The model's columns follow kColumns in order, so grid column c is kColumns[c]; the heading
    // and footer panels rely on that index.
    ds_input = new ui::MemTableModel(cds_input, columns, this);
    ds_input->setObjectName("ds_input");

    SMDBGridMultiSelect = new ui::TickGrid(this);
    SMDBGridMultiSelect->setObjectName("SMDBGridMultiSelect");
    SMDBGridMultiSelect->setGeometry(6, 74, 1050, 190);
    SMDBGridMultiSelect->setAccessibleName("Detail transaksi");
    SMDBGridMultiSelect->setTableModel(ds_input);
    // The grid's own titles are hidden because the heading band draws them.
    SMDBGridMultiSelect->setTitlesShown(false);
    SMDBGridMultiSelect->setIndicatorShown(false);
    SMDBGridMultiSelect->setColumnWidths(widths);
    SMDBGridMultiSelect->setToolTip("Doble Klik Untuk Melihat Detail");

    // Two rows of 20 pixels. Each grouped column's title takes the lower row under its group:
    // column 4, "Angs", sits below PENYETORAN. Every other column spans both rows: column 0,
    // "ID.Anggota", fills rows 0 and 1.
    heading = new ui::ColumnBand(SMDBGridMultiSelect, 2, 20, this);
    heading->setObjectName("heading");
    heading->setGeometry(6, 34, 1050, 40);
    heading->addPanel({"", "PENYETORAN", kDepositFirst, kDepositLast, 0});
    heading->addPanel({"", "PENARIKAN", kWithdrawalFirst, kWithdrawalLast, 0});
    const int count = int(std::size(kColumns));
    for (int c = 0; c < count; ++c) {
        const bool grouped = c >= kDepositFirst && c <= kWithdrawalLast;
        heading->addPanel({"", kColumns[c].title, c, c, grouped ? 1 : 0, grouped ? 1 : 2});
    }

    // Only amount columns get a footer panel. Each is named after its footer entry so fill and
    // footerOf can find it, and it starts at "0".
    footer = new ui::ColumnBand(SMDBGridMultiSelect, 1, 20, this);
    footer->setObjectName("footer");
    footer->setGeometry(6, 264, 1050, 20);
    for (int c = 0; c < count; ++c) {
        if (!*kColumns[c].footer) continue;
        QLabel* total = footer->addPanel(
            {kColumns[c].footer, "0", c, c, 0, 1, Qt::AlignRight | Qt::AlignVCenter});
        // "SKR" stands under both groups: a reader says which.
        const char* side = c >= kDepositFirst && c <= kDepositLast         ? " setor"
                           : c >= kWithdrawalFirst && c <= kWithdrawalLast ? " tarik"
                                                                           : "";
        // Accessible names tell apart the two "SKR" and "4%" columns: column 5 gives "Total SKR
        // setor", column 13 "Total SKR tarik", DEBMQS "Total Muqasah", TOTTRAN just "TOTAL".
        const QString title = QString::fromLatin1(kColumns[c].title);
        ui::showsValue(total, title == QStringLiteral("TOTAL")
                                  ? title
                                  : QStringLiteral("Total %1%2").arg(title, side));
    }
}

// The field name is matched without case, so "crebrc" finds pnl_crebrc; a field with no footer
// (IDANGGOTA, NAMA, ABSENS) or an unknown one gives nullptr.
QLabel* Tfrm_dtl_otr_angs::footerOf(const QString& field) const {
    for (const Column& c : kColumns)
        if (field.compare(c.field, Qt::CaseInsensitive) == 0 && *c.footer)
            return footer->panel(c.footer);
    return nullptr;
}

void Tfrm_dtl_otr_angs::fill(const QString& notran) {
    cds_input->close();
    {
        core::db::Query query(dm_->IBTransaction, apv_setoran::sqlText(apv_setoran::qry_input));
        query.setParam("notran", notran.trimmed());
        ui::fillFromQuery(*cds_input, query);
    }
    // totals[i] holds the sum of summed[i]; both lists are built together, in kColumns order.
    QList<double> totals;
    QList<const Column*> summed;
    for (const Column& c : kColumns)
        if (*c.footer) {
            summed.append(&c);
            totals.append(0);
        }
    for (int row = 0; row < cds_input->rowCount(); ++row) {
        // number() reads the current row, so each row is made current in turn. With no rows every
        // total stays 0.
        cds_input->setCurrentRow(row);
        for (int i = 0; i < summed.size(); ++i)
            totals[i] += cds_input->number(summed[i]->field);
    }
    for (int i = 0; i < summed.size(); ++i)
        footer->panel(summed[i]->footer)->setText(core::formatFloat(kAmount, totals[i]));
}

// The remark shown is that of cds_input's current row, which after fill is the last line; the
// dialog is freed when exec returns.
void Tfrm_dtl_otr_angs::SpeedButton1Click() {
    auto box = std::make_unique<Tfrm_dtl_otr_angsKet>();
    box->lb_ketera->setText(cds_input->text("KETERA").trimmed());
    box->exec();
}

void Tfrm_dtl_otr_angs::btnCloseClick() {
    close();
}
