#pragma once
// The arrears aging report: financing accounts by collectibility class as the web service
// answers them, with totals per class and in all.
#include "aging_data.h"
#include "core/answer.h"
#include "core/ui/mem_table.h"
#include "u_report.h"

class Tfrm_rpt_umurtgk : public Tfrm_report {
    Q_OBJECT
  public:
    explicit Tfrm_rpt_umurtgk(QWidget* parent = nullptr);

    // Set by the runner before the window is shown.
    QString userid;
    // The last answer's heading, for the report's title lines.
    const rpt_umurtgk::AgingHeading& heading() const { return heading_; }
    ui::MemTable* RxMemData;

    void sbPreviewClick() { runReport(); }
    // The request: a form post of the session's access values; the answer's text, which
    // loadAgingData reads straight rather than as a tree.
    std::string fetchJson(const QString& path);

  protected:
    void readData() override;
    void frReportGetValue(const QString& name, QVariant& value) override;
    void afterRun() override;

  private:
    rpt_umurtgk::AgingHeading heading_;
};
