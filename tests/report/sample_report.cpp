/*
 * Builds a fixed report for the store and export tests. The title band is centred, bold and
 * underlined by a rule. The master-data band is a framed row of row number, date, text and amount,
 * the master footer totals the amount, and the page footer wraps the page number in dashes. A
 * values source gets one row per requested row, and the build moment is fixed so every run gives
 * the same output.
 */
#include "sample_report.h"

using namespace report;

BuiltReportPtr sampleReport(int rows) {
    Layout l;
    Band& title = l.addBand(BandKind::Title, 40);
    // The title text holds a semicolon, double quotes, an ampersand and angle brackets, which
    // delimited and markup formats treat specially.
    title.cells.push_back(Cell{100, 10, 400, 20}
                              .withFont({"Bookman Old Style", 12, true})
                              .aligned(HAlign::Center)
                              .with({text("LAPORAN; \"UJI\" & <coba>")}));
    title.lines.push_back(Line{20, 38, 736, 38, 2});
    Band& d = l.addBand(BandKind::MasterData, 16);
    d.cells.push_back(
        Cell{20, 0, 30, 16}.framed(Frame::All).aligned(HAlign::Center).with({rowNumber()}));
    d.cells.push_back(
        Cell{50, 0, 80, 16}.framed(Frame::All).formatted("dd/mm/yyyy").with({field("tgl")}));
    d.cells.push_back(Cell{130, 0, 200, 16}.framed(Frame::All).with({field("ket")}));
    d.cells.push_back(Cell{330, 0, 100, 16}
                          .framed(Frame::All)
                          .aligned(HAlign::Right)
                          .formatted(",0.##")
                          .with({field("jumlah")}));
    Band& f = l.addBand(BandKind::MasterFooter, 16);
    f.cells.push_back(Cell{330, 0, 100, 16}
                          .framed(Frame::All)
                          .aligned(HAlign::Right)
                          .formatted(",0.##")
                          .with({total("jumlah")}));
    l.addBand(BandKind::PageFooter, 20)
        .cells.push_back(Cell{300, 0, 100, 20}.with({text("- "), pageNumber(), text(" -")}));
    auto src = std::make_shared<ValuesSource>(QStringList{"TGL", "KET", "JUMLAH"});
    // Row i gets day count 46000 + i, a text with i + 1 twice around a semicolon, and the amount
    // 1234.5 * (i + 1); with the default 3 rows the footer total is 1234.5 * 6 = 7407.
    for (int i = 0; i < rows; ++i)
        src->append({Value::date(46000 + i), Value(QString("Setoran %1; ke-%1").arg(i + 1)),
                     Value(1234.5 * (i + 1))});
    Report rep;
    rep.layout = l;
    rep.setMasterData(src);
    return rep.build(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
}
