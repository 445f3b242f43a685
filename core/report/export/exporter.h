#pragma once
// Exports of a built report, one class per format behind this small interface.
// Every export writes its whole file(s) or nothing: a failed write (missing folder,
// full disk, no permission) throws ReportError naming the file and leaves no
// half-written file behind.
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/report/model/built_report.h"
#include "core/report/model/error.h"

namespace report {

class Exporter {
  public:
    virtual ~Exporter() = default;
    virtual QString name() const = 0;      // component name: "frCSVExport1" ...
    virtual QString fileType() const = 0;  // save dialog's file type: "CSV file (*.csv)"
    virtual QString extension() const = 0; // "csv"
    // Writes the report; returns the files written (pictures: one per page).
    virtual QStringList write(const BuiltReport& report, const QString& path) const = 0;
};

// The ten exports, in the order of the save dialog.
const std::vector<std::unique_ptr<Exporter>>& exporters();
const Exporter* exporterNamed(const QString& name);

} // namespace report
