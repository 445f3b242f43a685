/*
 * Writes a built report as one HTML file in two forms. HtmlExporter lays the report on the shared
 * grid from buildGrid and emits one fixed-layout table per page. Its cells are read from one
 * cursor that runs across all pages. HtmlPagesExporter skips the grid. It places each text and
 * line as an absolutely positioned box inside a page-sized div, with an optional page-link bar
 * above or below. Both start from htmlHead and style texts with cssOf. Both write the whole
 * document at once with writeWholeFile.
 */
#include "core/report/export/exporters_p.h"
#include "core/report/export/grid.h"
#include "core/report/export/markup.h"
#include "core/report/store/file_output.h"

namespace report {

// A table per page: the columns of the grid with their widths, one table row per row of
// texts (horizontal and vertical scale 1.0).
QStringList HtmlExporter::write(const BuiltReport& report, const QString& path) const {
    const Grid g = buildGrid(report);
    QString out = htmlHead(
        report,
        QStringLiteral(
            "table{border-collapse:collapse;table-layout:fixed;background:#fff;margin-bottom:24px}"
            "td{padding:0 2px;overflow:hidden;white-space:nowrap}"));
    // The cursor into g.cells is shared by every page and row and is never reset. Rows are visited
    // in increasing order, and each row consumes only the cells that come next in g.cells with
    // that row.
    size_t next = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        const int first = g.pageFirstRow[size_t(p)];
        // A page's rows run from its first row up to the next page's first row; the last page runs
        // to the end of the grid.
        const int end = p + 1 < report.pageCount() ? g.pageFirstRow[size_t(p) + 1] : g.rowCount();
        out += QStringLiteral("<table id=\"page%1\">\n<colgroup>").arg(p + 1);
        for (int c = 0; c < g.columnCount(); ++c)
            out += QStringLiteral("<col style=\"width:%1px\">")
                       .arg(qRound(g.columnEdges[size_t(c) + 1] - g.columnEdges[size_t(c)]));
        out += "</colgroup>\n";
        for (int r = first; r < end; ++r) {
            out +=
                QStringLiteral("<tr style=\"height:%1px\">").arg(qRound(g.rowHeights[size_t(r)]));
            int col = 0;
            // Stops at the first cell that belongs to a later row, leaving it for that row's pass.
            for (; next < g.cells.size() && g.cells[next].row == r; ++next) {
                const GridCell& c = g.cells[next];
                // A cell that starts inside a column already covered by an earlier span in this
                // row is dropped.
                if (c.column < col) continue;
                // A gap before the cell becomes one empty cell spanning the missing columns, so
                // later cells keep their column positions.
                if (c.column > col)
                    out += QStringLiteral("<td colspan=\"%1\"></td>").arg(c.column - col);
                // The span is clipped to the columns that are left. For example, with 5 columns, a
                // cell at column 3 with span 4 gets span 2.
                const int span = std::min(c.span, g.columnCount() - c.column);
                out += QStringLiteral("<td%1 style=\"%2\">%3</td>")
                           .arg(span > 1 ? QStringLiteral(" colspan=\"%1\"").arg(span) : QString(),
                                cssOf(report, *c.item, false), htmlText(c.item->text));
                // The next expected column is the first one past this cell's span.
                col = c.column + span;
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    out += "</body>\n</html>\n";
    // The whole page set is built in memory and written in one call as UTF-8, matching the charset
    // the head declares.
    writeWholeFile(path, out.toUtf8());
    return {path};
}

// Every page as printed: each text in a box at its place, frames as borders, lines as
// thin boxes. The navigator, when placed, links the pages.
QStringList HtmlPagesExporter::write(const BuiltReport& report, const QString& path) const {
    // The page size is rounded to whole pixels once and reused for every page div.
    const int pw = qRound(report.pageWidth()), ph = qRound(report.pageHeight());
    QString out = htmlHead(
        report,
        QStringLiteral(
            ".page{position:relative;background:#fff;margin:0 auto 24px auto;overflow:hidden}"
            ".page div{position:absolute;box-sizing:border-box;padding:0 "
            "2px;overflow:hidden;display:flex}"
            ".nav{font:8pt 'MS Sans "
            "Serif',sans-serif;color:WindowText;text-align:center;margin:4px}"));
    QString nav;
    // The link bar is built once and inserted above or below the pages; with Navigator::None it
    // stays empty and is never added.
    if (navigator_ != Navigator::None) {
        nav = "<div class=\"nav\">";
        for (int p = 0; p < report.pageCount(); ++p)
            nav += QStringLiteral("<a href=\"#page%1\">%1</a> ").arg(p + 1);
        nav += "</div>\n";
    }
    if (navigator_ == Navigator::Top) out += nav;
    for (int p = 0; p < report.pageCount(); ++p) {
        out +=
            QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2px;height:%3px\">\n")
                .arg(p + 1)
                .arg(pw)
                .arg(ph);
        for (const TextItem& t : report.pages[size_t(p)].texts)
            out += QStringLiteral(
                       "<div style=\"left:%1px;top:%2px;width:%3px;height:%4px;%5\">%6</div>\n")
                       .arg(double(t.x))
                       .arg(double(t.y))
                       .arg(double(t.width))
                       .arg(double(t.height))
                       .arg(cssOf(report, t, true), htmlText(t.text));
        for (const LineItem& l : report.pages[size_t(p)].lines) {
            // The box starts at the smaller coordinate of each axis, so a line drawn right-to-left
            // or bottom-to-top lands in the same place.
            const double x = std::min(l.x1, l.x2), y = std::min(l.y1, l.y2);
            // Each side is at least the stroke width. A horizontal line from x 10 to 110 with
            // width 2 gives a 100 by 2 box.
            const double w = std::max(double(l.width), double(std::abs(l.x2 - l.x1)));
            const double h = std::max(double(l.width), double(std::abs(l.y2 - l.y1)));
            // When the height is just the stroke width, as for a horizontal line, the box moves up
            // by half the width so it straddles y. In the example above, y 50 gives top 49.
            out += QStringLiteral("<div style=\"left:%1px;top:%2px;width:%3px;height:%4px;"
                                  "background:#000;padding:0\"></div>\n")
                       .arg(x)
                       .arg(y - (h == l.width ? l.width / 2 : 0))
                       .arg(w)
                       .arg(h);
        }
        out += "</div>\n";
    }
    if (navigator_ == Navigator::Bottom) out += nav;
    out += "</body>\n</html>\n";
    writeWholeFile(path, out.toUtf8());
    return {path};
}

} // namespace report
