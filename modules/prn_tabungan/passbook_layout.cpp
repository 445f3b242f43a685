/*
 * Builds the preview's report layout: an A4 portrait page with a blank title strip, a page header
 * of bold, fully framed column titles, a master-data band with one value cell per column, and a
 * footer band holding a single rule. One column table drives both the header and the data cells,
 * so each title sits exactly above its value. The bands must all be added before any reference to
 * one is taken.
 */
#include "passbook_layout.h"

namespace tabungan {

using namespace report;

Layout passbookLayout() {
    Layout l;
    l.page = {PaperSize::A4, Orientation::Portrait};
    const Font plain{"Arial", 10};
    const Font bold{"Arial", 10, true};
    constexpr double kHeight = 20;

    struct Column {
        double left, width;
        const char* title;
        HAlign titleAlign;
        Part value;
        const char* format;
        HAlign valueAlign;
    };
    // Each left edge is the previous left plus its width, e.g. 16 + 28 = 44 and 44 + 88 = 132. The
    // last column ends at 509 + 113 = 622, where the footer rule also ends.
    const Column columns[] = {
        {16, 28, "No.", HAlign::Left, rowNumber(), "", HAlign::Center},
        {44, 88, "Tanggal", HAlign::Center, field("TGLBYR"), "dd/mm/yyyy", HAlign::Center},
        {132, 37, "Kode", HAlign::Center, field("KODE"), "", HAlign::Center},
        {169, 113, "Transaksi Wajib", HAlign::Center, field("JTRAWJB"), "#,0.00", HAlign::Right},
        {282, 113, "Saldo Wajib", HAlign::Center, field("SALWJB"), "#,0.00", HAlign::Right},
        {396, 113, "Trans Sukarela", HAlign::Center, field("JTRASKR"), "#,0.00", HAlign::Right},
        {509, 113, "Saldo Sukarela", HAlign::Center, field("SALSKR"), "#,0.00", HAlign::Right},
    };

    l.addBand(BandKind::Title, kHeight); // a blank strip
    l.addBand(BandKind::PageHeader, kHeight);
    l.addBand(BandKind::MasterData, kHeight);
    l.addBand(BandKind::MasterFooter, kHeight);
    // Taken once all are added: adding a band moves the others.
    Band& header = *l.band(BandKind::PageHeader);
    Band& data = *l.band(BandKind::MasterData);
    for (const Column& c : columns) {
        // Header and data cells start at y 0 of their band and take its full 20-point height, so
        // the band heights alone set the row pitch.
        header.cells.push_back(Cell{c.left, 0, c.width, kHeight}
                                   .withFont(bold)
                                   .framed(Frame::All)
                                   .aligned(c.titleAlign)
                                   .wrapped()
                                   .with({text(QString::fromUtf8(c.title))}));
        // Open at the bottom: each row closes against the next row's top line.
        data.cells.push_back(Cell{c.left, 0, c.width, kHeight}
                                 .withFont(plain)
                                 .framed(Frame::Left | Frame::Right | Frame::Top)
                                 .aligned(c.valueAlign)
                                 .formatted(QString::fromUtf8(c.format))
                                 .wrapped()
                                 .with({c.value}));
    }
    // The rule runs from the first column's left edge, 16, to 16 + 606 = 622, the last column's
    // right edge, 2 points into the footer band.
    l.band(BandKind::MasterFooter)
        ->lines.push_back(Line{16, 2, 16 + 606, 2, 2}); // closes the last row
    return l;
}

} // namespace tabungan
