#pragma once
// The financing purpose recap: active financing per purpose, grouped by kind, with each
// row's share of its kind's totals as they stood when the window opened.
#include <memory>

#include "core/ui/mem_table.h"
#include "recap_data.h"
#include "u_report.h"

namespace report {
class RowsSource;
}

class Tfrm_rpt_pbyguna : public Tfrm_report {
    Q_OBJECT
  public:
    explicit Tfrm_rpt_pbyguna(QWidget* parent = nullptr);
    ~Tfrm_rpt_pbyguna() override;

    ui::MemTable* CDS_rektuju; // read again at every run

    void sbPreviewClick() { runReport(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void readData() override;
    void frReportGetValue(const QString& name, QVariant& value) override;

  private:
    void FormShow();
    std::shared_ptr<report::RowsSource> cds_nmlemb_;
    rpt_pbyguna::Divisors divisors_;
    bool shown_ = false;
};
