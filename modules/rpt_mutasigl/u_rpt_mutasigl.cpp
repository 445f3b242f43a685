/*
 * Builds the ledger history window on top of the shared report window. The constructor adds the
 * account lookup and the two date edits to the tool bar and binds MemData, the account list and
 * the heading source to frReport. The first show loads the heading and the account list. A run
 * then checks the choices, moves cds_noacct to the chosen account and fills MemData through
 * LedgerData, while frReportGetValue supplies the user id and the period dates.
 */
#include "u_rpt_mutasigl.h"

#include <QLabel>

#include "core/ui/date_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/rows_table.h"
#include "ledger_data.h"
#include "ledger_layout.h"
#include "sql.h"
#include "u_dm.h"

using rpt_mutasigl::LedgerData;

namespace {

// Links the label to its control and gives the control the label's text as its accessible name.
QLabel* label(const QString& text, const char* name, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
}

} // namespace

Tfrm_rpt_mutasigl::Tfrm_rpt_mutasigl(QWidget* parent)
    : Tfrm_report({"Laporan History Ledger", "frSpeedButton12", "frSpeedButton1", 27}, parent) {
    setObjectName("frm_rpt_mutasigl");
    // A long report reads beside entry and authorisation without holding them up.
    if (frm_dm)
        frm_dm->IBTransaction.setOptions(core::db::TransactionOptions::readOnlyReadCommitted());

    cds_noacct =
        new ui::MemTable({{"NOACCT", ui::FieldType::Text}, {"NMACCT", ui::FieldType::Text}}, this);
    cds_noacct->setObjectName("cds_noacct");
    MemData = new ui::MemTable(rpt_mutasigl::memDataFields(), this);
    MemData->setObjectName("MemData");

    lk_noacct = new ui::LookupCombo;
    lk_noacct->setObjectName("lk_noacct");
    lk_noacct->setTable(cds_noacct);
    lk_noacct->setKeyField("NOACCT");
    lk_noacct->setDisplayFields({"NOACCT", "NMACCT"}, "-");
    lk_noacct->setDisplayIndex(1);
    lk_noacct->setDropDownCount(8);
    lk_noacct->setFixedSize(220, 21);
    ed_tgltra1 = new ui::DateEdit;
    ed_tgltra1->setObjectName("ed_tgltra1");
    ed_tgltra1->setFixedSize(100, 21);
    ed_tgltra2 = new ui::DateEdit;
    ed_tgltra2->setObjectName("ed_tgltra2");
    ed_tgltra2->setFixedSize(100, 21);
    Label2 = label("Ledger", "Label2", lk_noacct);
    Label1 = label("Tanggal", "Label1", ed_tgltra1);
    Label4 = label("s/d", "Label4", ed_tgltra2);
    ed_tgltra1->setAccessibleName("Tanggal");
    ed_tgltra2->setAccessibleName("s/d");

    // The calls run left to right in the tool bar: account, then the two dates. The gaps of 4 and
    // 8 are added to the layout's own 4-pixel spacing.
    addToolbarControl(Label2, 4);
    addToolbarControl(lk_noacct);
    addToolbarControl(Label1, 8);
    addToolbarControl(ed_tgltra1);
    addToolbarControl(Label4);
    addToolbarControl(ed_tgltra2);
    setTabOrder(lk_noacct, ed_tgltra1);
    setTabOrder(ed_tgltra1, ed_tgltra2);

    // Starts empty. FormShow assigns into this same object, so the pointer frReport holds sees the
    // heading without being set again.
    cds_nmlemb_ = std::make_shared<report::RowsSource>(QStringList{"NOKANT", "NMKANT", "NMLEMB"},
                                                       std::vector<core::db::Row>{});
    frReport.layout = rpt_mutasigl::ledgerLayout();
    frReport.setMasterData(std::make_shared<report::MemTableSource>(MemData));
    frReport.setDataSet("cds_nmlemb", cds_nmlemb_);
    frReport.setDataSet("cds_noacct", std::make_shared<report::MemTableSource>(cds_noacct));
}

Tfrm_rpt_mutasigl::~Tfrm_rpt_mutasigl() = default;

void Tfrm_rpt_mutasigl::showEvent(QShowEvent* event) {
    Tfrm_report::showEvent(event);
    // FormShow runs only on the first show, and any error it raises goes through the guard.
    if (!shown_) {
        shown_ = true;
        ui::guarded(this, [&] { FormShow(); });
    }
}

void Tfrm_rpt_mutasigl::FormShow() {
    LedgerData data(frm_dm->IBTransaction);
    const core::db::Row heading = data.heading();
    *cds_nmlemb_ = report::RowsSource({"NOKANT", "NMKANT", "NMLEMB"}, {heading});
    ui::fillFromRows(*cds_noacct, data.accounts());
    // An empty account list leaves the lookup without a key, so checkRun then refuses the run.
    if (cds_noacct->rowCount() > 0) lk_noacct->setKeyValue(cds_noacct->textAt(0, 0));
}

// Returns false so that checkRun can return its result directly.
bool Tfrm_rpt_mutasigl::refuse(const QString& message, QWidget* control) {
    ui::messageBox(this, message, "perhatian", ui::Icon::Exclamation, ui::Ok);
    control->setFocus();
    return false;
}

std::optional<core::DateTimeValue> Tfrm_rpt_mutasigl::firstDate() const {
    return ed_tgltra1->date();
}

std::optional<core::DateTimeValue> Tfrm_rpt_mutasigl::lastDate() const {
    return ed_tgltra2->date();
}

bool Tfrm_rpt_mutasigl::checkRun() {
    if (lk_noacct->keyValue().isEmpty()) return refuse("tentukan nama akun !!!", lk_noacct);
    if (!firstDate()) return refuse("tentukan tanggal awal !!!", ed_tgltra1);
    if (!lastDate()) return refuse("tentukan tanggal akhir !!!", ed_tgltra2);
    // Equal dates pass, so a period of a single day is allowed.
    if (*firstDate() > *lastDate())
        return refuse("tanggal akhir lebih kecil dari tanggal awal !!!", ed_tgltra2);
    return true;
}

void Tfrm_rpt_mutasigl::readData() {
    const QString account = lk_noacct->keyValue();
    // Moves cds_noacct to the chosen account, whose row the title reads for NOACCT and NMACCT.
    cds_noacct->locate("NOACCT", account);
    LedgerData(frm_dm->IBTransaction).run(*MemData, account, *firstDate(), *lastDate());
}

// Names are compared without regard to case. tgl1 and tgl2 give only the date part, and only while
// their edit holds a date. Otherwise `value` stays untouched, as it does for any other name.
void Tfrm_rpt_mutasigl::frReportGetValue(const QString& name, QVariant& value) {
    if (name.compare("userid", Qt::CaseInsensitive) == 0)
        value = userid;
    else if (name.compare("tgl1", Qt::CaseInsensitive) == 0 && firstDate())
        value = core::dateOf(*firstDate());
    else if (name.compare("tgl2", Qt::CaseInsensitive) == 0 && lastDate())
        value = core::dateOf(*lastDate());
}
