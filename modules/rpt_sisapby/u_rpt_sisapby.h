#pragma once
// The outstanding financing report: every running financing with its balances, arrears and
// class, narrowed by the filter dialog's choice, which stays for the window's life.
#include <memory>

#include "core/ui/mem_table.h"
#include "filter.h"
#include "u_report.h"

namespace report {
class RowsSource;
}

class Tfrm_rpt_sisapby : public Tfrm_report {
    Q_OBJECT
  public:
    explicit Tfrm_rpt_sisapby(QWidget* parent = nullptr);
    ~Tfrm_rpt_sisapby() override;

    QToolButton* sbFilter;
    // The list the report shows; closed until a run reads it, closed again by a filter.
    ui::MemTable* cds_outstanding;

    void frSpeedButton12Click() { runReport(); }
    void sbFilterClick();

    // The filter in force: the ids of the last confirmed dialog.
    const rpt_sisapby::OutstandingFilter& filter() const { return filter_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void readData() override;
    void frReportGetValue(const QString& name, QVariant& value) override;
    void afterRun() override;

  private:
    void FormShow();
    std::shared_ptr<report::RowsSource> cds_nmlemb_;
    rpt_sisapby::OutstandingFilter filter_;
    bool shown_ = false;
};
