/*
 * Runs the purpose recap window. The constructor gives the report its layout, an in-memory list
 * table as master data, and a one-row heading source named cds_nmlemb. The first show reads the
 * heading and keeps the divisors. Each later run refills the list through readData() with those
 * kept divisors.
 */
#include "u_rpt_pbyguna.h"

#include "core/ui/guard.h"
#include "recap_layout.h"
#include "u_dm.h"

using namespace rpt_pbyguna;

namespace {
// The same names in the same order as qrl_nmlemb selects them, so the heading row maps cell by
// cell.
const QStringList kHeadingColumns = {"NOKANT",    "NMKANT",    "NMLEMB",    "TGLSEK",
                                     "TOTANGPRO", "TOTOUTPRO", "TOTANGINV", "TOTOUTINV"};
}

Tfrm_rpt_pbyguna::Tfrm_rpt_pbyguna(QWidget* parent)
    : Tfrm_report(
          {"Laporan Rekap Outstanding Tujuan Pembiayaan", "sbPreview", "frSpeedButton1", 29},
          parent) {
    setObjectName("frm_rpt_pbyguna");
    // A long report reads beside entry and authorisation without holding them up.
    if (frm_dm)
        frm_dm->IBTransaction.setOptions(core::db::TransactionOptions::readOnlyReadCommitted());

    CDS_rektuju = new ui::MemTable(rektujuFields(), this);
    CDS_rektuju->setObjectName("CDS_rektuju");
    // Starts empty. FormShow() replaces the pointed-to object in place, so the pointer handed to
    // setDataSet needs no second registration.
    cds_nmlemb_ =
        std::make_shared<report::RowsSource>(kHeadingColumns, std::vector<core::db::Row>{});
    frReport.layout = recapLayout();
    frReport.setMasterData(std::make_shared<report::MemTableSource>(CDS_rektuju));
    frReport.setDataSet("cds_nmlemb", cds_nmlemb_);
}

Tfrm_rpt_pbyguna::~Tfrm_rpt_pbyguna() = default;

void Tfrm_rpt_pbyguna::showEvent(QShowEvent* event) {
    Tfrm_report::showEvent(event);
    if (!shown_) {
        shown_ = true;
        ui::guarded(this, [&] { FormShow(); });
    }
}

// The heading and the divisors are read once: later runs divide by these totals.
void Tfrm_rpt_pbyguna::FormShow() {
    const core::db::Row heading = RecapData(frm_dm->IBTransaction).heading();
    divisors_ = RecapData::divisorsOf(heading);
    *cds_nmlemb_ = report::RowsSource(kHeadingColumns, {heading});
}

void Tfrm_rpt_pbyguna::readData() {
    RecapData(frm_dm->IBTransaction).fill(*CDS_rektuju, divisors_);
}

void Tfrm_rpt_pbyguna::frReportGetValue(const QString& name, QVariant& value) {
    // Only the userid variable is answered, matched case-insensitively; other names leave value
    // untouched.
    if (name.compare("userid", Qt::CaseInsensitive) == 0) value = userid;
}
