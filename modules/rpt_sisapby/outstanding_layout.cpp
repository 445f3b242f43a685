/*
 * Describes the outstanding list as data for the report engine. It lays out a Legal landscape page
 * with four title lines from cds_nmlemb, a two-tier column heading, one detail row per financing
 * and a footer of money totals. Computed columns are Expressions over the current row. The same
 * Expression objects feed both the detail cells and the footer totals, so each total adds exactly
 * the values printed above it. Cells abut, each x plus its width giving the next x, running from
 * 18 to 1264.
 */
#include "outstanding_layout.h"

#include "layout_parts.h"

using namespace report;

namespace rpt_sisapby {

namespace {

const Font kArial7{"Arial", 7};

Cell heading(double x, double y, double width, double height, const QString& text) {
    return Cell{x, y, width, height}
        .withFont(kArial7)
        .framed(Frame::All)
        .aligned(HAlign::Center)
        .wrapped(false)
        .with({report::text(text)});
}

Cell column(double x, double width, HAlign align, const QString& format, Part value) {
    return Cell{x, 0, width, 17}
        .withFont(kArial7)
        .framed(Frame::All)
        .aligned(align)
        .formatted(format)
        .with({std::move(value)});
}

// Footer totals reuse the x and width of their detail column, so each one sits under that column
// with the same "#,0" format.
Cell sum(double x, double width, Part total) {
    return Cell{x, 0, width, 17}
        .withFont(kArial7)
        .framed(Frame::All)
        .aligned(HAlign::Right)
        .formatted("#,0")
        .with({std::move(total)});
}

// Subtracts column b from column a on the row's numbers; for example, JWAKTU 50 and CONBYR 20 give
// 30 counters left.
Value difference(const RowView& row, const char* a, const char* b) {
    return row.number(a) - row.number(b);
}

// Multiplies the two columns; for example, CONTGK 3 with ANGPKK 100,000 gives 300,000.
Value product(const RowView& row, const char* a, const char* b) {
    return row.number(a) * row.number(b);
}

} // namespace

Layout outstandingLayout() {
    Layout l;
    l.page = {PaperSize::Legal, Orientation::Landscape};

    Band& title = l.addBand(BandKind::Title, 100);
    title.cells.push_back(
        layoutparts::titleLine(425, 18, 12, {field("cds_nmlemb", "NMLEMB").trim()}));
    title.cells.push_back(
        layoutparts::titleLine(425, 39, 10, {field("cds_nmlemb", "NMKANT").trim()}));
    title.cells.push_back(
        layoutparts::titleLine(425, 59, 10, {text("Daftar Outstanding Pembiayaan Anggota")}));
    title.cells.push_back(layoutparts::titleLine(
        425, 79, 10, {text("Tanggal : "), field("cds_nmlemb", "TGLSEK")}, "dd/mm/yyyy"));

    // An empty band of height 27 that only reserves space at the top of the page.
    l.addBand(BandKind::PageHeader, 27);

    Band& header = l.addBand(BandKind::MasterHeader, 35);
    auto& h = header.cells;
    h.push_back(heading(18, 0, 25, 34, "No."));
    // Two-tier headings: "Anggota" spans No.Rekening and Nama (64 + 119 = 183), "Saldo" at 679
    // spans 38 + 59 + 59 + 59 = 215, and "Tertunggak" at 894 spans 38 + 59 + 59 = 156.
    h.push_back(heading(43, 0, 183, 17, "Anggota"));
    h.push_back(heading(43, 17, 64, 17, "No.Rekening"));
    h.push_back(heading(107, 17, 119, 17, "Nama"));
    h.push_back(heading(226, 0, 119, 34, "Rembug Pusat"));
    h.push_back(heading(345, 0, 119, 34, "Desa"));
    h.push_back(heading(464, 0, 59, 34, "Tanggal Droping"));
    h.push_back(heading(523, 0, 59, 34, "Pokok"));
    h.push_back(heading(582, 0, 59, 34, "Margin"));
    h.push_back(heading(641, 0, 38, 34, "Counter bayar"));
    h.push_back(heading(679, 0, 215, 18, "Saldo"));
    h.push_back(heading(679, 18, 38, 16, "Counter"));
    h.push_back(heading(717, 18, 59, 16, "Pokok"));
    h.push_back(heading(776, 18, 59, 16, "Margin"));
    h.push_back(heading(835, 18, 59, 16, "Sim.Wajib"));
    h.push_back(heading(894, 0, 156, 18, "Tertunggak"));
    h.push_back(heading(894, 18, 38, 16, "Counter"));
    h.push_back(heading(932, 18, 59, 16, "Pokok"));
    h.push_back(heading(991, 18, 59, 16, "Margin"));
    h.push_back(heading(1050, 0, 214, 34, "Kolektibilitas"));

    const Expression counterLeft = [](const RowView& r) {
        return difference(r, "JWAKTU", "CONBYR");
    };
    // For example, PLAFON 5,000,000 with TOBANP 2,000,000 leaves 3,000,000.
    const Expression principalLeft = [](const RowView& r) {
        return difference(r, "PLAFON", "TOBANP");
    };
    const Expression marginLeft = [](const RowView& r) {
        return difference(r, "MARGIN", "TOBANM");
    };
    const Expression principalDue = [](const RowView& r) { return product(r, "CONTGK", "ANGPKK"); };
    const Expression marginDue = [](const RowView& r) { return product(r, "CONTGK", "ANGMGN"); };

    Band& data = l.addBand(BandKind::MasterData, 17);
    auto& d = data.cells;
    d.push_back(column(18, 25, HAlign::Center, "", rowNumber()));
    d.push_back(column(43, 64, HAlign::Center, "", field("NOMPYD")));
    d.push_back(column(107, 119, HAlign::Left, "", field("NAMA")));
    d.push_back(column(226, 119, HAlign::Left, "", field("NAMAMAJELIS")));
    d.push_back(column(345, 119, HAlign::Left, "", field("NAMADESA")));
    d.push_back(column(464, 59, HAlign::Right, "dd/mm/yyyy", field("TGDROP")));
    d.push_back(column(523, 59, HAlign::Right, "#,0", field("PLAFON")));
    d.push_back(column(582, 59, HAlign::Right, "#,0", field("MARGIN")));
    d.push_back(column(641, 38, HAlign::Center, "#,0", field("CONBYR")));
    d.push_back(column(679, 38, HAlign::Center, "#,0", expression(counterLeft)));
    d.push_back(column(717, 59, HAlign::Right, "#,0", expression(principalLeft)));
    d.push_back(column(776, 59, HAlign::Right, "#,0", expression(marginLeft)));
    d.push_back(column(835, 59, HAlign::Right, "#,0", field("SALWJB")));
    d.push_back(column(894, 38, HAlign::Center, "#,0", field("CONTGK")));
    d.push_back(column(932, 59, HAlign::Right, "#,0", expression(principalDue)));
    d.push_back(column(991, 59, HAlign::Right, "#,0", expression(marginDue)));
    d.push_back(column(1050, 214, HAlign::Left, "", field("KOLEK")));

    Band& footer = l.addBand(BandKind::MasterFooter, 20);
    auto& f = footer.cells;
    // Only money columns are totalled; the counter columns and the text columns have no footer
    // cell.
    f.push_back(sum(523, 59, total("PLAFON")));
    f.push_back(sum(582, 59, total("MARGIN")));
    f.push_back(sum(717, 59, total(principalLeft)));
    f.push_back(sum(776, 59, total(marginLeft)));
    f.push_back(sum(835, 59, total("SALWJB")));
    f.push_back(sum(932, 59, total(principalDue)));
    f.push_back(sum(991, 59, total(marginDue)));

    // The page footer's cells come from the shared print-footer helper rather than being listed
    // here.
    layoutparts::addPrintFooter(l.addBand(BandKind::PageFooter, 49), 453);
    return l;
}

} // namespace rpt_sisapby
