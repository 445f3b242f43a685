/*
 * Builds the aging report's page layout: centred title lines filled from the answer, and a group
 * header for each run of equal ketera with the class name and a three-tier column heading. Each
 * row gets a framed 16-high line, followed by class and grand totals. Heading, data and total
 * cells share x positions and widths, so the columns line up. Two expressions compute the arrears
 * and allowance amounts per row, and both the data line and the totals use them.
 */
#include "aging_layout.h"

#include "layout_parts.h"

using namespace report;

namespace rpt_umurtgk {

namespace {

const Font kArial8{"Arial", 8};

// Every heading, data and total cell is Arial 8 framed on all sides; format is empty unless a
// caller gives one.
Cell framed(double x, double y, double width, double height, HAlign align,
            std::vector<Part> content, const QString& format = {}) {
    return Cell{x, y, width, height}
        .withFont(kArial8)
        .framed(Frame::All)
        .aligned(align)
        .formatted(format)
        .with(std::move(content));
}

Cell heading(double x, double y, double width, double height, const QString& title) {
    return framed(x, y, width, height, HAlign::Center, {text(title)}).wrapped(false);
}

// A total must sit at its data column's x and width: salpkk 394/79, toban 739/74, arrears 841/74,
// allowance 977/74.
Cell sum(double x, double width, Part total) {
    return framed(x, 0, width, 16, HAlign::Right, {std::move(total)}, ",0.##");
}

// Used for both the class footer and the report footer, so both carry the same four sums.
void addTotals(Band& band, const Expression& arrears, const Expression& allowance) {
    band.cells.push_back(sum(394, 79, total("salpkk")));
    band.cells.push_back(sum(739, 74, total("toban")));
    band.cells.push_back(sum(841, 74, total(arrears)));
    band.cells.push_back(sum(977, 74, total(allowance)));
}

} // namespace

Layout agingLayout() {
    Layout l;
    l.page = {PaperSize::A4, Orientation::Landscape};

    Band& title = l.addBand(BandKind::Title, 100);
    title.cells.push_back(layoutparts::titleLine(319, 18, 12, {variable("nmlemb").trim()}));
    title.cells.push_back(layoutparts::titleLine(319, 39, 10, {variable("nmkant").trim()}));
    title.cells.push_back(layoutparts::titleLine(319, 59, 10, {text("AGING REPORT")}));
    title.cells.push_back(layoutparts::titleLine(
        319, 79, 10, {text("Tanggal : "), variable("tglsek")}, "dd/mm/yyyy"));

    l.addBand(BandKind::PageHeader, 20);

    Band& group = l.addBand(BandKind::GroupHeader, 76);
    // A new group starts wherever ketera changes between adjacent rows. The rows keep the answer's
    // order, so a class split across the answer prints as two groups.
    group.groupField = "ketera";
    auto& h = group.cells;
    h.push_back(Cell{18, 4, 422, 18}.withFont({"Arial", 8, true}).with({field("ketera")}));
    // Spanning headings cover their sub-columns: No. runs from 29 to 76 over both tiers; Anggota's
    // 347 = 80+126+141; Tanggal's 183 = 3×61; Angsuran's 204 = 102+102, each 28+74; Cadangan's 105
    // = 31+74.
    h.push_back(heading(18, 29, 29, 47, "No."));
    h.push_back(heading(47, 29, 347, 30, "Anggota"));
    h.push_back(heading(47, 59, 80, 17, "No.Rekening"));
    h.push_back(heading(127, 59, 126, 17, "Nama"));
    h.push_back(heading(253, 59, 141, 17, "Rumpun"));
    h.push_back(heading(394, 29, 79, 47, "Outstanding"));
    h.push_back(heading(473, 29, 183, 18, "Tanggal"));
    h.push_back(heading(473, 47, 61, 29, "Droping"));
    h.push_back(heading(534, 47, 61, 29, "Terakhir Bayar"));
    h.push_back(heading(595, 47, 61, 29, "Jatuh Tempo"));
    h.push_back(heading(656, 29, 55, 47, "Periode Angsuran"));
    h.push_back(heading(711, 29, 204, 17, "Angsuran"));
    h.push_back(heading(711, 46, 102, 15, "Terbayar"));
    h.push_back(heading(813, 46, 102, 15, "Tertunggak"));
    h.push_back(heading(711, 61, 28, 15, "CNT"));
    h.push_back(heading(739, 61, 74, 15, "Nominal"));
    h.push_back(heading(813, 61, 28, 15, "CNT"));
    h.push_back(heading(841, 61, 74, 15, "Nominal"));
    h.push_back(heading(915, 29, 31, 47, "Hari Tunggak"));
    h.push_back(heading(946, 29, 105, 32, "Cadangan Pinjaman Tak Tertagih"));
    h.push_back(heading(946, 61, 31, 15, "%"));
    h.push_back(heading(977, 61, 74, 15, "Nominal"));

    // Evaluated for every row while the pages are laid out: names without a conversion.
    const Expression arrears = [](const RowView& r) {
        // Example: 3 installments in arrears of 250,000 each give 750,000.
        return Value(r.number(QStringLiteral("contgk")) * r.number(QStringLiteral("totang")));
    };
    const Expression allowance = [](const RowView& r) {
        // percpp is a percentage: 10,000,000 outstanding at 5 gives 500,000.
        return Value(r.number(QStringLiteral("salpkk")) *
                     (r.number(QStringLiteral("percpp")) / 100));
    };

    Band& data = l.addBand(BandKind::MasterData, 16);
    auto& d = data.cells;
    // The row number, in the same 29-wide column as the No. heading.
    d.push_back(framed(18, 0, 29, 16, HAlign::Center, {rowNumber()}));
    d.push_back(framed(47, 0, 80, 16, HAlign::Center, {field("nompyd")}));
    d.push_back(framed(127, 0, 126, 16, HAlign::Left, {field("nama")}));
    d.push_back(framed(253, 0, 141, 16, HAlign::Left, {field("namamajelis")}));
    d.push_back(framed(394, 0, 79, 16, HAlign::Right, {field("salpkk")}, ",0.##"));
    d.push_back(framed(473, 0, 61, 16, HAlign::Center, {field("tgdrop")}, "dd/mm/yyyy"));
    d.push_back(framed(534, 0, 61, 16, HAlign::Center, {field("tgbyat")}, "dd/mm/yyyy"));
    d.push_back(framed(595, 0, 61, 16, HAlign::Right, {field("tgjtmp")}, "dd/mm/yyyy"));
    // jwaktu and swaktu are joined by a space in one cell.
    d.push_back(
        framed(656, 0, 55, 16, HAlign::Left, {field("jwaktu"), text(" "), field("swaktu")}));
    d.push_back(framed(711, 0, 28, 16, HAlign::Center, {field("cntbyr")}));
    d.push_back(framed(739, 0, 74, 16, HAlign::Right, {field("toban")}, ",0.##"));
    d.push_back(framed(813, 0, 28, 16, HAlign::Center, {field("contgk")}));
    d.push_back(framed(841, 0, 74, 16, HAlign::Right, {expression(arrears)}, ",0.##"));
    d.push_back(framed(915, 0, 31, 16, HAlign::Center, {field("hartgk")}));
    d.push_back(framed(946, 0, 31, 16, HAlign::Center, {field("percpp")}, ",0.##"));
    d.push_back(framed(977, 0, 74, 16, HAlign::Right, {expression(allowance)}, ",0.##"));

    addTotals(l.addBand(BandKind::GroupFooter, 16), arrears, allowance);
    addTotals(l.addBand(BandKind::MasterFooter, 20), arrears, allowance);

    layoutparts::addPrintFooter(l.addBand(BandKind::PageFooter, 49), 331);
    return l;
}

} // namespace rpt_umurtgk
