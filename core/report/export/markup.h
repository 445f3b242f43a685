#pragma once
// Pieces the HTML and rich-text exports share.
#include <QString>

#include "core/report/model/built_report.h"

namespace report {

QString htmlText(const QString& text); // escaped, line breaks as <br>
QString htmlHead(const BuiltReport& report, const QString& css);
// Font, alignment and frame of a text as CSS; `box` adds flex alignment for a
// positioned box.
QString cssOf(const BuiltReport& report, const TextItem& t, bool box);

QString rtfText(const QString& text); // escaped, non-ASCII as \uN?
QString rtfFontTable(const BuiltReport& report, QList<QString>& families);

} // namespace report
