/*
 * Writes a built report as an RTF file in two layouts. RtfExporter turns the shared grid into RTF
 * table rows, one row definition per grid row, and breaks pages between report pages.
 * RtfAdvancedExporter places every text in a frame positioned on the page and every line as a
 * drawing object. Both start with the same header: the font table, which also fills the families
 * list used to pick \f numbers, and the paper size with zero margins. Layout units are turned into
 * twips through one helper.
 */
#include <cmath>

#include "core/report/export/exporters_p.h"
#include "core/report/export/grid.h"
#include "core/report/export/markup.h"
#include "core/report/store/file_output.h"

namespace report {

namespace {
// Example: a 10-unit width becomes 150 twips.
constexpr double kTwips = 15; // twips per layout unit (1/96 inch)

int twips(double units) {
    // Rounds to the nearest twip, so 0.4 units becomes 6 twips and 0.01 units becomes 0.
    return int(std::lround(units * kTwips));
}

QString paperOf(const BuiltReport& r) {
    // Zero margins make text and frame positions count from the page's edge.
    return QStringLiteral("\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0%3\n")
        .arg(twips(r.pageWidth()))
        .arg(twips(r.pageHeight()))
        .arg(r.page.orientation == Orientation::Landscape ? "\\landscape" : "");
}

QString charFormat(const BuiltReport& r, const TextItem& t, const QList<QString>& families) {
    // A font index outside report.fonts falls back to a default Font.
    const Font& f = t.font < r.fonts.size() ? r.fonts[t.font] : Font{};
    QString s = QStringLiteral("\\f%1\\fs%2")
                    .arg(std::max<qsizetype>(0, families.indexOf(f.family)))
                    .arg(int(std::lround(f.pointSize * 2)));
    if (f.bold) s += "\\b";
    if (f.italic) s += "\\i";
    if (f.underline) s += "\\ul";
    return s + " ";
}

const char* alignOf(const TextItem& t) {
    switch (HAlign(t.hAlign)) {
    case HAlign::Center:
        return "\\qc";
    case HAlign::Right:
        return "\\qr";
    default:
        return "\\ql";
    }
}

// The prefix selects the control word family: "cl" gives cell borders (\clbrdrt) and an empty
// prefix gives paragraph frame borders (\brdrt).
QString bordersOf(const TextItem& t, const char* prefix) {
    QString s;
    // The border is at least 1 twip wide, so a frame width that rounds to zero still shows.
    const QString line = QStringLiteral("\\brdrs\\brdrw%1").arg(std::max(1, twips(t.frameWidth)));
    if (t.frame & Frame::Top) s += QStringLiteral("\\%1brdrt").arg(prefix) + line;
    if (t.frame & Frame::Left) s += QStringLiteral("\\%1brdrl").arg(prefix) + line;
    if (t.frame & Frame::Bottom) s += QStringLiteral("\\%1brdrb").arg(prefix) + line;
    if (t.frame & Frame::Right) s += QStringLiteral("\\%1brdrr").arg(prefix) + line;
    return s;
}
} // namespace

// Table rows of the grid, the columns widened by the horizontal scale; a page break
// between pages.
QStringList RtfExporter::write(const BuiltReport& report, const QString& path) const {
    const Grid g = buildGrid(report);
    QList<QString> families;
    QString out = "{\\rtf1\\ansi\\deff0\n" + rtfFontTable(report, families) + paperOf(report);
    size_t next = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        // A page break goes before every page except the first.
        if (p) out += "\\page\n";
        const int first = g.pageFirstRow[size_t(p)];
        const int end = p + 1 < report.pageCount() ? g.pageFirstRow[size_t(p) + 1] : g.rowCount();
        for (int r = first; r < end; ++r) {
            QString defs =
                QStringLiteral("\\trowd\\trgaph30\\trrh%1").arg(twips(g.rowHeights[size_t(r)]));
            QString cells;
            int col = 0;
            auto addCell = [&](int toColumn, const TextItem* t) {
                // The right edge of each cell is measured from the grid's first edge and scaled.
                // With edges 0, 100, 250 and hScale 1, the cell ending at column 2 gets
                // \cellx3750.
                const double right = (g.columnEdges[size_t(toColumn)] - g.columnEdges[0]) * hScale_;
                // Only real cells get borders; the empty cell that fills a gap has none.
                if (t) defs += bordersOf(*t, "cl");
                defs += QStringLiteral("\\cellx%1").arg(twips(right));
                cells += "\\pard\\intbl";
                if (t)
                    cells += alignOf(*t) + QStringLiteral(" {") + charFormat(report, *t, families) +
                             rtfText(t->text) + "}";
                cells += "\\cell\n";
            };
            for (; next < g.cells.size() && g.cells[next].row == r; ++next) {
                const GridCell& c = g.cells[next];
                if (c.column < col) continue;
                if (c.column > col) addCell(c.column, nullptr);
                const int span = std::min(c.span, g.columnCount() - c.column);
                addCell(c.column + span, c.item);
                col = c.column + span;
            }
            // A row that received no cells is left out, since an RTF row needs at least one
            // \cellx.
            if (col == 0) continue;
            out += defs + "\n" + cells + "\\row\n";
        }
    }
    out += "}\n";
    writeWholeFile(path, out.toLatin1());
    return {path};
}

// Every text in a frame placed on the page (\pvpg\phpg), lines as drawing objects.
QStringList RtfAdvancedExporter::write(const BuiltReport& report, const QString& path) const {
    QList<QString> families;
    QString out = "{\\rtf1\\ansi\\deff0\n" + rtfFontTable(report, families) + paperOf(report);
    for (int p = 0; p < report.pageCount(); ++p) {
        if (p) out += "\\page\n";
        for (const TextItem& t : report.pages[size_t(p)].texts) {
            // The frame is positioned against the page on both axes (\pvpg\phpg). A negative \absh
            // gives the frame an exact height instead of a minimum one.
            out += QStringLiteral("{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4%5%6 ")
                       .arg(twips(t.x))
                       .arg(twips(t.y))
                       .arg(twips(t.width))
                       .arg(twips(t.height))
                       .arg(alignOf(t))
                       .arg(bordersOf(t, ""));
            out += charFormat(report, t, families) + rtfText(t.text) + "\\par}\n";
        }
        for (const LineItem& l : report.pages[size_t(p)].lines) {
            // The line starts at 0,0 and ends at its x and y deltas, and the object is placed at
            // x1,y1 on the page. The stroke is at least 1 twip wide.
            out += QStringLiteral(
                       "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx%1\\dppty%2"
                       "\\dpx%3\\dpy%4\\dpxsize%1\\dpysize%2\\dplinew%5\\dplinesolid}\n")
                       .arg(twips(l.x2 - l.x1))
                       .arg(twips(l.y2 - l.y1))
                       .arg(twips(l.x1))
                       .arg(twips(l.y1))
                       .arg(std::max(1, twips(l.width)));
        }
        // An empty paragraph keeps the page even when it holds only frames.
        out += "\\pard\\par\n";
    }
    out += "}\n";
    writeWholeFile(path, out.toLatin1());
    return {path};
}

} // namespace report
