#pragma once
// The ledger account history report: an account and a date range on the tool bar; a run
// lists the account's lines with an opening row and a running balance.
#include <memory>
#include <optional>

#include "core/formats.h"
#include "core/ui/mem_table.h"
#include "u_report.h"

class QLabel;
namespace report {
class RowsSource;
}
namespace ui {
class DateEdit;
class LookupCombo;
} // namespace ui

class Tfrm_rpt_mutasigl : public Tfrm_report {
    Q_OBJECT
  public:
    explicit Tfrm_rpt_mutasigl(QWidget* parent = nullptr);
    ~Tfrm_rpt_mutasigl() override;

    QLabel* Label2;
    ui::LookupCombo* lk_noacct;
    QLabel* Label1;
    ui::DateEdit* ed_tgltra1;
    QLabel* Label4;
    ui::DateEdit* ed_tgltra2;

    ui::MemTable* cds_noacct; // the selectable accounts, behind the account box
    ui::MemTable* MemData;    // the printed lines

    void frSpeedButton12Click() { runReport(); }

  protected:
    void showEvent(QShowEvent* event) override;
    bool checkRun() override;
    void readData() override;
    void frReportGetValue(const QString& name, QVariant& value) override;

  private:
    void FormShow();
    // The dates of the two boxes, when their texts are days written dd/mm/yyyy.
    std::optional<core::DateTimeValue> firstDate() const;
    std::optional<core::DateTimeValue> lastDate() const;
    // "perhatian" with the exclamation icon, then the focus on the control at fault.
    bool refuse(const QString& message, QWidget* control);
    std::shared_ptr<report::RowsSource> cds_nmlemb_;
    bool shown_ = false;
};
