#pragma once
// Built-report files: a built report saved and loaded back as it was.
// The file starts with a magic and a format version; its contents carry a checksum, so
// a damaged or foreign file is refused with a clear error.
#include <QByteArray>
#include <QString>

#include "core/report/model/built_report.h"
#include "core/report/model/error.h"

namespace report {

inline constexpr char kReportFileExtension[] = "wvr";

QByteArray serializeReport(const BuiltReport& report);
// Throws ReportError naming `what` (a file name) when the bytes are no built report.
BuiltReport deserializeReport(const QByteArray& bytes, const QString& what = {});

// Writes the whole file or nothing (a failed write leaves no file behind and keeps an
// earlier file of that name). Throws ReportError naming the file.
void saveReport(const BuiltReport& report, const QString& path);
BuiltReport loadReport(const QString& path);

} // namespace report
