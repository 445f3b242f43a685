/*
 * Turns the positioned texts of a built report into a grid: columns from the left edges of all
 * pages together, rows from the tops of each page in turn. Each text becomes a cell at its nearest
 * edges, spanning the columns its width reaches, and each row takes the tallest height among its
 * texts.
 */
#include "core/report/export/grid.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {
// Positions closer than this are one edge (cells that abut share an edge).
constexpr double kTolerance = 0.5;

// Index of the first edge not below v - 0.5, so a value within 0.5 of an edge finds that edge:
// edges {10, 40} and v 39.7 give 1.
int indexOf(const std::vector<double>& edges, double v) {
    auto it = std::lower_bound(edges.begin(), edges.end(), v - kTolerance);
    return int(it - edges.begin());
}

// Sorted, then merged where a value lies 0.5 or less above the last kept one: {10, 10.3, 10.6}
// gives {10, 10.6}.
std::vector<double> distinct(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double x : v)
        if (out.empty() || x - out.back() > kTolerance) out.push_back(x);
    return out;
}
} // namespace

Grid buildGrid(const BuiltReport& report, bool skipEmpty) {
    Grid g;
    std::vector<double> lefts;
    double right = 0;
    for (const BuiltPage& p : report.pages)
        for (const TextItem& t : p.texts) {
            if (skipEmpty && t.text.isEmpty()) continue;
            lefts.push_back(t.x);
            right = std::max(right, double(t.x + t.width));
        }
    g.columnEdges = distinct(std::move(lefts));
    if (g.columnEdges.empty()) return g;
    // The closing right edge is at least one past the last left edge, so the last column never has
    // zero width.
    g.columnEdges.push_back(std::max(right, g.columnEdges.back() + 1));

    for (const BuiltPage& p : report.pages) {
        g.pageFirstRow.push_back(g.rowCount());
        std::vector<double> tops;
        for (const TextItem& t : p.texts)
            if (!(skipEmpty && t.text.isEmpty())) tops.push_back(t.y);
        const std::vector<double> rows = distinct(std::move(tops));
        const int first = g.rowCount();
        for (size_t i = 0; i < rows.size(); ++i)
            g.rowHeights.push_back(0);
        std::vector<GridCell> pageCells;
        for (const TextItem& t : p.texts) {
            if (skipEmpty && t.text.isEmpty()) continue;
            GridCell c;
            c.row = first + indexOf(rows, t.y);
            c.column = indexOf(g.columnEdges, t.x);
            int end = c.column + 1;
            // Later edges below the text's right end, less the tolerance, widen the span: a text
            // at 10 with width 40 and edges {10, 30, 50, 80} covers columns 0 and 1.
            while (end < g.columnCount() && g.columnEdges[size_t(end)] < t.x + t.width - kTolerance)
                ++end;
            c.span = std::max(1, end - c.column);
            c.item = &t;
            double& h = g.rowHeights[size_t(c.row)];
            h = std::max(h, double(t.height));
            pageCells.push_back(c);
        }
        std::stable_sort(pageCells.begin(), pageCells.end(),
                         [](const GridCell& a, const GridCell& b) {
                             return a.row != b.row ? a.row < b.row : a.column < b.column;
                         });
        // Two texts on one spot: the later one moves one column on, if it can.
        for (size_t i = 1; i < pageCells.size(); ++i)
            if (pageCells[i].row == pageCells[i - 1].row &&
                pageCells[i].column <= pageCells[i - 1].column)
                pageCells[i].column = pageCells[i - 1].column + 1;
        g.cells.insert(g.cells.end(), pageCells.begin(), pageCells.end());
    }
    return g;
}

} // namespace report
