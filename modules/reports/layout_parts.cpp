/*
 * Shared layout pieces for reports: a centred bold title cell placed by the caller, and a page
 * footer showing the print date, time, user id and page number.
 */
#include "layout_parts.h"

using namespace report;

namespace layoutparts {

Cell titleLine(double x, double y, double points, std::vector<Part> content,
               const QString& format) {
    // Every title cell is 433 wide and 20 high; only its position, point size, content and format
    // vary.
    return Cell{x, y, 433, 20}
        .withFont({"Bookman Old Style", points, true})
        .aligned(HAlign::Center)
        .formatted(format)
        .with(std::move(content));
}

void addPrintFooter(Band& pageFooter, double pageNumberX) {
    const Font arial6{"Arial", 6};
    // The 36-high cell holds two lines, split by the newline: the print date and time, then the
    // user id.
    pageFooter.cells.push_back(Cell{38, 0, 188, 36}
                                   .withFont(arial6)
                                   .aligned(HAlign::Left, VAlign::Top)
                                   .with({text("Tgl Print : "), buildDate(), text(" "), buildTime(),
                                          text("\nUser ID  : "), variable("userid")}));
    // Only the page number's x comes from the caller; its y is fixed at 1.
    pageFooter.cells.push_back(Cell{pageNumberX, 1, 96, 20}
                                   .withFont(arial6)
                                   .aligned(HAlign::Center, VAlign::Top)
                                   .with({text("- "), pageNumber(), text(" -")}));
}

} // namespace layoutparts
