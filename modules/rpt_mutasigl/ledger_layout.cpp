/*
 * Builds the ledger report's layout from small cell helpers, all in 8-point Arial. Heading cells
 * are framed on every side. Data columns draw only their left and right edges, so the rows stack
 * into unbroken column rules, and the master footer closes them with top rules and the debit and
 * credit totals. The columns run from x 20 to 736 with widths 30, 134 (TRANS 67 plus BAYAR 67),
 * 243, then three of 103.
 */
#include "ledger_layout.h"

using namespace report;

namespace rpt_mutasigl {

namespace {

const Font kArial8{"Arial", 8};

Cell heading(double x, double y, double width, double height, const QString& text) {
    return Cell{x, y, width, height}
        .withFont(kArial8)
        .framed(Frame::All)
        .aligned(HAlign::Center)
        .with({report::text(text)});
}

// Data cells sit at y 0 and take the band's full 16-pixel height, so the vertical edges of one row
// meet those of the next.
Cell column(double x, double width, HAlign align, const QString& format, Part value) {
    return Cell{x, 0, width, 16}
        .withFont(kArial8)
        .framed(Frame::Left | Frame::Right)
        .aligned(align)
        .formatted(format)
        .with({std::move(value)});
}

// An empty cell whose top edge closes off the column rules above it.
Cell topRule(double x, double width) {
    return Cell{x, 0, width, 16}.withFont(kArial8).framed(Frame::Top);
}

// Sums `field` over every master-data row, so the opening row's amount is counted in the totals
// too.
Cell total(double x, double width, const QString& field) {
    return Cell{x, 0, width, 16}
        .withFont(kArial8)
        .framed(Frame::All)
        .aligned(HAlign::Right)
        .formatted("#,0")
        .with({report::total(field)});
}

} // namespace

Layout ledgerLayout() {
    Layout l;
    l.page = {PaperSize::A4, Orientation::Portrait};

    Band& title = l.addBand(BandKind::Title, 88);
    const Font title12{"Bookman Old Style", 12, true};
    const Font title8{"Bookman Old Style", 8, true};
    // The first two title lines take NMLEMB and NMKANT from cds_nmlemb, the heading row the window
    // loads on its first show.
    title.cells.push_back(Cell{108, 11, 540, 20}
                              .withFont(title12)
                              .aligned(HAlign::Center, VAlign::Top)
                              .with({field("cds_nmlemb", "NMLEMB").trim()}));
    title.cells.push_back(Cell{108, 33, 540, 20}
                              .withFont(title12)
                              .aligned(HAlign::Center, VAlign::Top)
                              .with({field("cds_nmlemb", "NMKANT").trim()}));
    // The account number and name come from cds_noacct, which readData moves to the chosen
    // account.
    title.cells.push_back(Cell{164, 56, 436, 14}
                              .withFont(title8)
                              .aligned(HAlign::Center, VAlign::Bottom)
                              .with({text("HISTORY "), field("cds_noacct", "NOACCT"), text(" - "),
                                     field("cds_noacct", "NMACCT").trim()}));
    // The period shows the window's tgl1 and tgl2 variables in date format.
    title.cells.push_back(
        Cell{164, 73, 436, 14}
            .withFont(title8)
            .aligned(HAlign::Center, VAlign::Bottom)
            .formatted("dd/mm/yyyy")
            .with({text("Periode "), variable("tgl1"), text(" s/d "), variable("tgl2")}));

    Band& header = l.addBand(BandKind::PageHeader, 48);
    header.lines.push_back(Line{20, 13, 736, 13, 2});
    // The 33-high cells span both heading rows, while TANGGAL takes the upper 17 above TRANS and
    // BAYAR in the lower 16.
    header.cells.push_back(heading(20, 15, 30, 33, "NO"));
    header.cells.push_back(heading(50, 15, 134, 17, "TANGGAL"));
    header.cells.push_back(heading(50, 32, 67, 16, "TRANS"));
    header.cells.push_back(heading(117, 32, 67, 16, "BAYAR"));
    header.cells.push_back(heading(184, 15, 243, 33, "KETERANGAN"));
    header.cells.push_back(heading(427, 15, 103, 33, "DEBET"));
    header.cells.push_back(heading(530, 15, 103, 33, "CREDIT"));
    header.cells.push_back(heading(633, 15, 103, 33, "SALDO"));

    Band& data = l.addBand(BandKind::MasterData, 16);
    data.cells.push_back(column(20, 30, HAlign::Center, "", rowNumber()));
    data.cells.push_back(column(50, 67, HAlign::Center, "dd/mm/yyyy", field("tgltra")));
    data.cells.push_back(column(117, 67, HAlign::Center, "dd/mm/yyyy", field("tglbyr")));
    data.cells.push_back(column(184, 243, HAlign::Left, "", field("ketera")));
    data.cells.push_back(column(427, 103, HAlign::Right, "#,0", field("debet")));
    data.cells.push_back(column(530, 103, HAlign::Right, "#,0", field("kredit")));
    data.cells.push_back(column(633, 103, HAlign::Right, "#,0", field("saldo")));

    Band& footer = l.addBand(BandKind::MasterFooter, 20);
    footer.cells.push_back(topRule(20, 30));
    footer.cells.push_back(topRule(50, 67));
    // The width 310 covers BAYAR and KETERANGAN (67 + 243) and ends where the debit total starts
    // at 427. SALDO gets a rule but no total.
    footer.cells.push_back(topRule(117, 310));
    footer.cells.push_back(total(427, 103, "debet"));
    footer.cells.push_back(total(530, 103, "kredit"));
    footer.cells.push_back(topRule(633, 103));

    Band& pageFooter = l.addBand(BandKind::PageFooter, 52);
    pageFooter.lines.push_back(Line{20, 0, 736, 0, 2});
    pageFooter.cells.push_back(
        Cell{16, 4, 250, 18}.withFont(kArial8).with({text("User ID    : "), variable("userid")}));
    pageFooter.cells.push_back(Cell{16, 24, 250, 18}.withFont(kArial8).with(
        {text("Tgl Cetak : "), buildDate(), text(" "), buildTime()}));
    return l;
}

} // namespace rpt_mutasigl
