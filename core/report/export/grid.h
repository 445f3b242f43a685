#pragma once
// The built report as a grid, for the exports that write rows and columns (CSV, plain
// text, spreadsheet, HTML and rich-text tables): each distinct left edge of a text on
// any page is a column, each distinct top of a text on a page is a row.
#include <vector>

#include "core/report/model/built_report.h"

namespace report {

struct GridCell {
    int row = 0;    // over the whole report, pages one after the other
    int column = 0; // first column
    int span = 1;   // columns the text covers
    const TextItem* item = nullptr;
};

struct Grid {
    std::vector<double> columnEdges; // left edges, ascending; plus the right edge at the end
    std::vector<double> rowHeights;  // per row
    std::vector<int> pageFirstRow;   // first row of each page
    std::vector<GridCell> cells;     // by row, then column
    int rowCount() const { return int(rowHeights.size()); }
    int columnCount() const { return int(columnEdges.size()) - 1; }
};

// `skipEmpty`: leave out texts that print nothing (frames only).
Grid buildGrid(const BuiltReport& report, bool skipEmpty = true);

} // namespace report
