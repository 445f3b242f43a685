/*
 * Draws onto passbook stock through a text canvas at fixed device positions: the member's cover,
 * and transaction lines placed by row number. For a lines job, startLineOf turns the typed start
 * into a whole line and linesPerPage gives the page's capacity. linesToPrint then picks the rows
 * that fit on the start line's page, and drawLines places each of them at lineTop of its line
 * within the page.
 */
#include "passbook_print.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/formats.h"
#include "u_master.h"

namespace tabungan {

void drawCover(ui::TextCanvas& canvas, const ui::MemTable& member) {
    canvas.setFont(kPassbookPoints);
    const QString name = member.text("nmnasb").trimmed();
    const QStringList texts{
        member.text("nmkant").trimmed(),
        member.text("nonasb").trimmed(),
        name + QStringLiteral(" (") + member.text("rumpun").trimmed() + QStringLiteral(")"),
        core::formatDateTime(ShortDateFormat(), member.number("tglreg")),
    };
    // The four cover texts stack at x 330 from y 170, 40 units apart: 170, 210, 250 and 290. The
    // name is then repeated in bold at 800, 520.
    int y = 170;
    for (const QString& text : texts) {
        canvas.textOut(330, y, text);
        y += 40;
    }
    canvas.setFont(kPassbookPoints, true);
    canvas.textOut(800, 520, name);
}

int startLineOf(double value) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    const double line = std::trunc(value);
    // NaN and values at or above INT_MAX map to the highest int, so linesToPrint sees a start
    // beyond every row and selects nothing.
    if (std::isnan(line) || line >= double(highest)) return highest;
    if (line <= double(lowest)) return lowest;
    return int(line);
}

int linesPerPage(const ui::TextCanvas& canvas, int configured) {
    if (configured > 0) return configured;
    // With, say, a page height of 2000 and a line height of 30: (2000 − 30 − 85) / 30 = 62 lines.
    // The max keeps a page too small for one line at 0 instead of negative.
    return std::max(0, (canvas.pageHeight() - canvas.lineHeight() - lineTop(0)) / 30);
}

LineRange linesToPrint(int rows, int startLine, int pageLines) {
    LineRange range;
    // At least 1, so lineOfRow never takes a modulo by zero.
    range.pageLines = std::max(pageLines, 1);
    const int first = std::max(startLine, 1);
    // A start past the last row leaves first and last at 0, which drawLines treats as nothing to
    // draw.
    if (first > rows) return range;
    // The last row of the start line's page, without overflowing for the last pages.
    const int pageEnd = first + (range.pageLines - lineOfRow(first, range.pageLines));
    range.first = first;
    // With 100 rows, a start of 60 and 64 lines a page: lineOfRow(60, 64) = 60, so pageEnd = 60 +
    // 4 = 64. The job draws rows 60 to 64, and nextRow becomes 65.
    range.last = std::min(rows, pageEnd);
    if (range.last < rows) range.nextRow = range.last + 1;
    return range;
}

void drawLines(ui::TextCanvas& canvas, ui::MemTable& movements, const LineRange& range) {
    canvas.setFont(kPassbookPoints);
    // The font is set even for an empty range, so the canvas is left in the same state either way.
    if (range.first == 0) return;
    const QString amount = QStringLiteral(",0.##");
    for (int row = range.first; row <= range.last; ++row) {
        // Rows are 1-based here, while the table's rows are 0-based.
        movements.setCurrentRow(row - 1);
        const int y = lineTop(lineOfRow(row, range.pageLines));
        canvas.textRight(30, y, movements.text("nomor").trimmed());
        canvas.textRight(155, y,
                         core::formatDateTime(ShortDateFormat(), movements.number("tglbyr")));
        canvas.textRight(200, y, movements.text("kode").trimmed());
        canvas.textRight(350, y, core::formatFloat(amount, movements.number("jtrawjb")));
        canvas.textRight(520, y, core::formatFloat(amount, movements.number("salwjb")));
        canvas.textRight(660, y, core::formatFloat(amount, movements.number("jtraskr")));
    }
}

} // namespace tabungan
