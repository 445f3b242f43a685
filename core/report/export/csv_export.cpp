/*
 * Writes a built report as CSV: the grid's cells are laid row by row into fields, quoted where
 * needed, and the whole text goes to the file at once as UTF-8.
 */
#include "core/report/export/exporters_p.h"
#include "core/report/export/grid.h"
#include "core/report/store/file_output.h"

namespace report {

namespace {
// Quotes a field only when it holds the delimiter, a quote or a line break, doubling inner quotes:
// a"b becomes "a""b".
QString csvField(const QString& text, QChar delimiter) {
    if (!text.contains(delimiter) && !text.contains('"') && !text.contains('\n') &&
        !text.contains('\r'))
        return text;
    QString q = text;
    q.replace("\"", "\"\"");
    return "\"" + q + "\"";
}
} // namespace

// One line per row of the grid, one field per column, as the texts are printed.
QStringList CsvExporter::write(const BuiltReport& report, const QString& path) const {
    const Grid g = buildGrid(report);
    QString out;
    out.reserve(int(g.cells.size()) * 12);
    size_t next = 0;
    std::vector<QString> fields(size_t(std::max(0, g.columnCount())));
    for (int r = 0; r < g.rowCount(); ++r) {
        std::fill(fields.begin(), fields.end(), QString());
        int used = 0;
        // Cells come sorted by row, so one cursor passes through them once; a row without cells
        // writes just the line end.
        for (; next < g.cells.size() && g.cells[next].row == r; ++next) {
            const GridCell& c = g.cells[next];
            if (c.column >= int(fields.size())) continue;
            fields[size_t(c.column)] = c.item->text;
            used = std::max(used, c.column + 1);
        }
        // Fields stop after the rightmost filled column, so trailing empty columns are not
        // written.
        for (int c = 0; c < used; ++c) {
            if (c) out += delimiter_;
            out += csvField(fields[size_t(c)], delimiter_);
        }
        out += "\r\n";
    }
    writeWholeFile(path, out.toUtf8());
    return {path};
}

} // namespace report
