/*
 * The aging report window: readData posts to the agingreport address and loads the answer into
 * heading_ and RxMemData, which the layout prints. frReportGetValue gives the title lines their
 * values from heading_ and the runner's userid.
 */
#include "u_rpt_umurtgk.h"

#include <QToolButton>

#include "aging_layout.h"
#include "core/web_client.h"
#include "requests.h"

using namespace rpt_umurtgk;

Tfrm_rpt_umurtgk::Tfrm_rpt_umurtgk(QWidget* parent)
    : Tfrm_report({"Laporan Aging Report", "sbPreview", "sbTutup", 27}, parent) {
    setObjectName("frm_rpt_umurtgk");
    RxMemData = new ui::MemTable(rxMemDataFields(), this);
    RxMemData->setObjectName("RxMemData");
    frReport.layout = agingLayout();
    frReport.setMasterData(std::make_shared<report::MemTableSource>(RxMemData));
}

std::string Tfrm_rpt_umurtgk::fetchJson(const QString& path) {
    return core::postText(path, {}, true);
}

// Everything is read before anything is replaced: a failed request or an unreadable answer
// leaves the previous values, rows and report.
void Tfrm_rpt_umurtgk::readData() {
    loadAgingData(fetchJson(requests::agingreport), heading_, *RxMemData);
}

void Tfrm_rpt_umurtgk::afterRun() {
    sbzoom1->click();
}

void Tfrm_rpt_umurtgk::frReportGetValue(const QString& name, QVariant& value) {
    // Names match case-insensitively. tglsek goes out as a date so the layout's dd/mm/yyyy format
    // applies, and unknown names leave value unchanged.
    if (name.compare("userid", Qt::CaseInsensitive) == 0)
        value = userid;
    else if (name.compare("tglsek", Qt::CaseInsensitive) == 0)
        value = core::dateOf(heading_.tglsek);
    else if (name.compare("nmkant", Qt::CaseInsensitive) == 0)
        value = heading_.nmkant;
    else if (name.compare("nmlemb", Qt::CaseInsensitive) == 0)
        value = heading_.nmlemb;
}
