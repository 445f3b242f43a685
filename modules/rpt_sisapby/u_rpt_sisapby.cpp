/*
 * Builds the outstanding report window: a Filter button, the in-memory table the layout prints and
 * a one-row heading source. The heading row is read on the first show. A run reads the accounts in
 * readData only while the table is closed. The Filter button stores the confirmed choice, closes
 * the table and clicks run, so the next read applies it.
 */
#include "u_rpt_sisapby.h"

#include <QListWidget>
#include <QToolButton>

#include "core/ui/guard.h"
#include "outstanding_data.h"
#include "outstanding_layout.h"
#include "u_Filter.h"
#include "u_dm.h"

using namespace rpt_sisapby;

Tfrm_rpt_sisapby::Tfrm_rpt_sisapby(QWidget* parent)
    : Tfrm_report({"Laporan Outstanding Pembiayaan", "frSpeedButton12", "sbTutup", 27}, parent) {
    setObjectName("frm_rpt_sisapby");
    // A long report reads beside entry and authorisation without holding them up.
    if (frm_dm)
        frm_dm->IBTransaction.setOptions(core::db::TransactionOptions::readOnlyReadCommitted());

    sbFilter = new QToolButton;
    sbFilter->setObjectName("sbFilter");
    sbFilter->setAutoRaise(true);
    sbFilter->setFocusPolicy(Qt::NoFocus);
    sbFilter->setFixedSize(24, 24);
    sbFilter->setToolTip("Preview");
    sbFilter->setAccessibleName("Filter");
    sbFilter->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    addToolbarControl(sbFilter);
    connect(sbFilter, &QToolButton::clicked, this, [this] { sbFilterClick(); });

    cds_outstanding = new ui::MemTable(outstandingFields(), this);
    cds_outstanding->setObjectName("cds_outstanding");
    // Starts empty. FormShow assigns through this pointer, so the source already given to frReport
    // gets the heading without being registered again.
    cds_nmlemb_ = std::make_shared<report::RowsSource>(QStringList{"NMLEMB", "TGLSEK", "NMKANT"},
                                                       std::vector<core::db::Row>{});
    frReport.layout = outstandingLayout();
    frReport.setMasterData(std::make_shared<report::MemTableSource>(cds_outstanding));
    frReport.setDataSet("cds_nmlemb", cds_nmlemb_);
}

Tfrm_rpt_sisapby::~Tfrm_rpt_sisapby() = default;

void Tfrm_rpt_sisapby::showEvent(QShowEvent* event) {
    Tfrm_report::showEvent(event);
    // shown_ limits the heading read to the first show, not every reshow.
    if (!shown_) {
        shown_ = true;
        ui::guarded(this, [&] { FormShow(); });
    }
}

void Tfrm_rpt_sisapby::FormShow() {
    const core::db::Row heading = OutstandingData(frm_dm->IBTransaction).heading();
    *cds_nmlemb_ = report::RowsSource({"NMLEMB", "TGLSEK", "NMKANT"}, {heading});
}

void Tfrm_rpt_sisapby::readData() {
    // The rows read last are shown again until a filter closes the list.
    if (!cds_outstanding->isActive())
        OutstandingData(frm_dm->IBTransaction).fill(*cds_outstanding, filter_);
}

void Tfrm_rpt_sisapby::afterRun() {
    sbzoom3->click();
}

void Tfrm_rpt_sisapby::frReportGetValue(const QString& name, QVariant& value) {
    // Only userid is supplied; any other name leaves value as it was.
    if (name.compare("userid", Qt::CaseInsensitive) == 0) value = userid;
}

void Tfrm_rpt_sisapby::sbFilterClick() {
    ui::guarded(this, [&] {
        Tfrm_filter dialog(frm_dm->IBTransaction, this);
        dialog.fillLists();
        // Any result but Oke's 1 keeps both the old filter and the rows already read.
        if (dialog.exec() != 1) return;
        filter_.districts =
            idsOf(Tfrm_filter::checkedItems(dialog.lis_kecamatan), kDistrictIdWidth);
        filter_.villages = idsOf(Tfrm_filter::checkedItems(dialog.lis_desa), kVillageIdWidth);
        filter_.groups = idsOf(Tfrm_filter::checkedItems(dialog.lis_majelis), kGroupIdWidth);
        filter_.products = idsOf(Tfrm_filter::checkedItems(dialog.lis_produk), kProductIdWidth);
        // Closing the table is what makes readData read again, now with the new filter.
        cds_outstanding->close();
        runButton->click();
    });
}
