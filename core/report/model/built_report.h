#pragma once
// A built report: pages of positioned primitives, ready to paint, save or export.
// Coordinates are layout units (1/96 inch) from the top left corner of the page.
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "core/report/model/layout.h"

namespace report {

struct TextItem {
    float x = 0, y = 0, width = 0, height = 0;
    QString text;
    quint16 font = 0;  // index into BuiltReport::fonts
    quint8 hAlign = 0; // HAlign
    quint8 vAlign = 1; // VAlign
    quint8 frame = 0;  // Frame sides
    bool wordWrap = false;
    bool hasNumber = false; // the cell holds one number (or date): exports keep it as such
    bool isDate = false;
    float frameWidth = 1;
    quint16 format = 0; // index into BuiltReport::formats ("" is index 0)
    double number = 0;  // the number, or the day count of a date
    bool operator==(const TextItem&) const = default;
};

struct LineItem {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float width = 1;
    bool operator==(const LineItem&) const = default;
};

struct BuiltPage {
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    bool operator==(const BuiltPage&) const = default;
};

struct BuiltReport {
    Page page;
    QDateTime builtAt;
    std::vector<Font> fonts;
    std::vector<QString> formats{QString()};
    std::vector<BuiltPage> pages;

    int pageCount() const { return int(pages.size()); }
    double pageWidth() const { return page.width(); }
    double pageHeight() const { return page.height(); }
    bool operator==(const BuiltReport& o) const {
        return page.paper == o.page.paper && page.orientation == o.page.orientation &&
               builtAt == o.builtAt && fonts == o.fonts && formats == o.formats && pages == o.pages;
    }
};

using BuiltReportPtr = std::shared_ptr<const BuiltReport>;

} // namespace report
