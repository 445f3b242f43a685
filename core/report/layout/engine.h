#pragma once
// The engine: a layout, the list's data, named header data sets and a variable
// callback give a built report. No widgets here.
//
//   report::Report rep;
//   rep.layout = myLayout();
//   rep.setMasterData(std::make_shared<report::MemTableSource>(MemData));
//   rep.setDataSet("cds_nmlemb", headerSource);
//   rep.setVariables([this](const QString& name, QVariant& value) { ... });
//   report::BuiltReportPtr built = rep.build();
#include <functional>
#include <memory>

#include <QDateTime>
#include <QHash>
#include <QVariant>

#include "core/report/data/data_source.h"
#include "core/report/model/built_report.h"
#include "core/report/model/error.h"
#include "core/report/model/layout.h"

namespace report {

// Called for each variable name of the layout; sets `value` for a name it knows and
// leaves it invalid otherwise (then a field of the list by that name, else nothing).
// QString, numbers, QDate, QDateTime are understood.
using VariableCallback = std::function<void(const QString& name, QVariant& value)>;

class Report {
  public:
    Layout layout;

    // The list (the data set behind the master data band); may be null: no rows.
    void setMasterData(std::shared_ptr<const DataSource> source) { master_ = std::move(source); }
    const DataSource* masterData() const { return master_.get(); }
    // A data set addressed by name in Field parts (names compared without case).
    void setDataSet(const QString& name, std::shared_ptr<const DataSource> source);
    void setVariables(VariableCallback callback) { variables_ = std::move(callback); }

    // Lays out every page. `moment` is the build date and time (now when invalid).
    // Throws ReportError for a layout that names a field no data set has.
    BuiltReportPtr build(QDateTime moment = {}) const;

  private:
    std::shared_ptr<const DataSource> master_;
    QHash<QString, std::shared_ptr<const DataSource>> dataSets_; // upper-case names
    VariableCallback variables_;
};

// The number and date texts of the report formats, with the report's separators.
class ValueFormatter {
  public:
    // decimal: null gives the report rule ("," unless the thousands separator is ",").
    explicit ValueFormatter(QChar decimal = {});
    QChar decimalSeparator() const { return decimal_; }
    QChar thousandSeparator() const { return thousand_; }
    QString format(const Value& value, const QString& pattern) const;

  private:
    QChar decimal_, thousand_;
};

// "dd/mm/yyyy" of a day count without building a date-time (the cheap path).
QString dateText(double days, QChar separator = '/');

} // namespace report
