#pragma once
// The passbook stock: the cover and the transaction lines, drawn at fixed positions in
// the printer's device units.
#include "core/ui/direct_print.h"
#include "core/ui/mem_table.h"

namespace tabungan {

// Points of the passbook's texts.
inline constexpr double kPassbookPoints = 8;

// The cover of the member in the current row of `member`.
void drawCover(ui::TextCanvas& canvas, const ui::MemTable& member);

// Passbook line n of a page has its top at this y.
inline constexpr int lineTop(int line) {
    return 85 + 30 * line;
}

// The start line as typed: the value truncated to a whole line. A number too large for
// any passbook stays beyond the last row instead of wrapping round to a small one.
int startLineOf(double value);

// How many lines the page holds below the first: the file's setting for the printer,
// else as many as fit on the device's page.
int linesPerPage(const ui::TextCanvas& canvas, int configured);

// Row n of the movements lands on the passbook line of the same number, counted on across
// the pages: with 64 lines a page, row 64 on the last line of the first page, row 65 on
// the first line of the next.
inline constexpr int lineOfRow(int row, int pageLines) {
    return (row - 1) % pageLines + 1;
}

// Which rows a job prints: from `startLine` on, up to the last line of the page the start
// line falls on. The rows after it wait for the next page.
struct LineRange {
    int first = 0;     // first row drawn (1-based); 0 when none
    int last = 0;      // last row drawn; 0 when none
    int pageLines = 1; // lines of a page
    int nextRow = 0;   // first row left for the next page; 0 when none is left
};
LineRange linesToPrint(int rows, int startLine, int pageLines);

// Draws the rows of `range`, each on its own line of the page and ending at the right
// edges of the line.
void drawLines(ui::TextCanvas& canvas, ui::MemTable& movements, const LineRange& range);

} // namespace tabungan
