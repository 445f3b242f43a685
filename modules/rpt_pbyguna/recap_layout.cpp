/*
 * Describes the recap page as data for the report engine. It has an A4 title band fed from
 * cds_nmlemb, a page header of two-tier column headings, and a group band that starts a new group
 * whenever JNUNTUK changes. After those come the detail rows, the per-group sub-totals and a grand
 * total. Every cell goes through cell(), and the bands share one x grid: 15, 46, 398, 500, 548 and
 * 693, ending at 741.
 */
#include "recap_layout.h"

#include "recap_data.h"

#include "layout_parts.h"

using namespace report;

namespace rpt_pbyguna {

namespace {

const Font kArial7{"Arial", 7};
const Font kArial7Bold{"Arial", 7, true};

Cell cell(double x, double y, double width, double height, const Font& font, int frame,
          HAlign align, std::vector<Part> content = {}, const QString& format = {}) {
    // Chains the builder steps, so each cell states its font, frame sides, alignment, format and
    // content in a single call.
    return Cell{x, y, width, height}
        .withFont(font)
        .framed(frame)
        .aligned(align)
        .formatted(format)
        .with(std::move(content));
}

} // namespace

Layout recapLayout() {
    Layout l;
    l.page = {PaperSize::A4, Orientation::Portrait};

    Band& title = l.addBand(BandKind::Title, 111);
    title.cells.push_back(
        layoutparts::titleLine(162, 27, 12, {field("cds_nmlemb", "NMLEMB").trim()}));
    title.cells.push_back(
        layoutparts::titleLine(162, 48, 10, {field("cds_nmlemb", "NMKANT").trim()}));
    title.cells.push_back(
        layoutparts::titleLine(162, 68, 10, {text("REKAP OUTSTANDING TUJUAN PEMBIAYAAN")}));
    title.cells.push_back(
        layoutparts::titleLine(162, 89, 8, {field("cds_nmlemb", "TGLSEK")}, "dd/mm/yyyy"));

    const int tlr = Frame::Top | Frame::Left | Frame::Right;
    Band& header = l.addBand(BandKind::PageHeader, 44);
    auto& h = header.cells;
    h.push_back(cell(15, 11, 31, 34, kArial7Bold, tlr, HAlign::Center, {text("KODE")}));
    h.push_back(cell(46, 11, 352, 34, kArial7Bold, tlr, HAlign::Center, {text("KETERANGAN")}));
    // Each upper "ANGGOTA" heading spans the two cells below it: 102 + 48 = 150 starting at 398,
    // and 145 + 48 = 193 starting at 548.
    h.push_back(cell(398, 11, 150, 18, kArial7Bold, tlr, HAlign::Center, {text("ANGGOTA")}));
    h.push_back(cell(398, 29, 102, 16, kArial7Bold, tlr, HAlign::Center, {text("JUMLAH")}));
    h.push_back(cell(500, 29, 48, 16, kArial7Bold, tlr, HAlign::Center, {text("%")}));
    h.push_back(cell(548, 11, 193, 18, kArial7Bold, tlr, HAlign::Center, {text("ANGGOTA")}));
    h.push_back(cell(548, 29, 145, 16, kArial7Bold, tlr, HAlign::Center, {text("JUMLAH")}));
    h.push_back(cell(693, 29, 48, 16, kArial7Bold, tlr, HAlign::Center, {text("%")}));

    Band& group = l.addBand(BandKind::GroupHeader, 18);
    group.groupField = "JNUNTUK";
    // Width 726 from x 15 reaches 741, the right edge of the data columns; the text reads, for
    // example, "  01 - PEMBIAYAAN PRODUKTIF".
    group.cells.push_back(cell(15, 1, 726, 17, kArial7Bold, Frame::All, HAlign::Left,
                               {text("  "), field("JNUNTUK"), text(" - "), field("JNTUJUAN")}));

    const int lr = Frame::Left | Frame::Right;
    Band& data = l.addBand(BandKind::MasterData, 17);
    auto& d = data.cells;
    d.push_back(cell(15, 0, 31, 17, kArial7, Frame::Left, HAlign::Center, {field("KODE")}));
    d.push_back(cell(46, 0, 352, 17, kArial7, Frame::Left, HAlign::Left, {field("KETERA")}));
    d.push_back(
        cell(398, 0, 102, 17, kArial7, Frame::Left, HAlign::Center, {field("JMLANG")}, ",0.##"));
    // Each row's share of its own kind's total, as computed by fill() in recap_data.cpp.
    d.push_back(cell(500, 0, 48, 17, kArial7, Frame::Left, HAlign::Right, {field(kMembersPercent)},
                     ",0.##"));
    d.push_back(
        cell(548, 0, 145, 17, kArial7, Frame::Left, HAlign::Right, {field("NOMPKK")}, ",0.##"));
    // Only the last detail cell frames its right side, which closes the row at 741; the other
    // cells draw only their left line.
    d.push_back(cell(693, 0, 48, 17, kArial7, lr, HAlign::Right, {field(kAmountPercent)}, ",0.##"));

    const int tl = Frame::Top | Frame::Left;
    Band& groupFooter = l.addBand(BandKind::GroupFooter, 16);
    auto& g = groupFooter.cells;
    g.push_back(cell(15, 0, 383, 17, kArial7Bold, tl, HAlign::Center, {text("SUB TOTAL")}));
    g.push_back(cell(398, 0, 102, 17, kArial7Bold, tl, HAlign::Center, {total("JMLANG")}, ",0.##"));
    // Adding the row percentages of one kind gives that kind's share of its own totals.
    g.push_back(
        cell(500, 0, 48, 17, kArial7Bold, tl, HAlign::Right, {total(kMembersPercent)}, ",0.##"));
    g.push_back(cell(548, 0, 145, 17, kArial7Bold, tl, HAlign::Right, {total("NOMPKK")}, ",0.##"));
    g.push_back(
        cell(693, 0, 48, 17, kArial7Bold, tlr, HAlign::Right, {total(kAmountPercent)}, ",0.##"));

    const int tlb = Frame::Top | Frame::Left | Frame::Bottom;
    Band& footer = l.addBand(BandKind::MasterFooter, 18);
    auto& f = footer.cells;
    f.push_back(cell(15, 1, 383, 17, kArial7Bold, tlb, HAlign::Center, {text("TOTAL")}));
    f.push_back(
        cell(398, 1, 102, 17, kArial7Bold, tlb, HAlign::Center, {total("JMLANG")}, ",0.##"));
    // The percentage cells of the grand total are framed but left empty, because the rows' shares
    // are of two different kind totals.
    f.push_back(cell(500, 1, 48, 17, kArial7Bold, tlb, HAlign::Right));
    f.push_back(cell(548, 1, 145, 17, kArial7Bold, tlb, HAlign::Right, {total("NOMPKK")}, ",0.##"));
    f.push_back(cell(693, 1, 48, 17, kArial7Bold, Frame::All, HAlign::Right));

    // An empty band of height 128 that only reserves space at the foot of the page.
    l.addBand(BandKind::PageFooter, 128);
    return l;
}

} // namespace rpt_pbyguna
