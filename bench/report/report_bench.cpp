// Timings of the report engine on a long list laid out like the outstanding-financing
// report (Legal landscape, 17 columns, totals): build and first page shown, paging,
// CSV and xlsx exports, memory. Prints the figures.
//
//   wivsar-report-bench [rows]          (default 50000)
//   wivsar-report-bench [rows] --show   shows the report in the report window
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/regional.h"
#include "core/ui/mem_table.h"
#include "u_report.h"

using namespace report;

namespace {

// One font for every heading, data and footer cell.
const Font arial7{"Arial", 7};

// A data or footer cell always fills its 17-unit band from the top and is framed on all sides. The
// x and w values match the heading above it: x 523, w 59 is the "Pokok" column in the heading,
// data and footer bands.
Cell col(double x, double w, std::vector<Part> parts, const QString& format, HAlign h) {
    return Cell(x, 0, w, 17)
        .withFont(arial7)
        .framed(Frame::All)
        .aligned(h)
        .formatted(format)
        .with(std::move(parts));
}

// Headings take their own y and h, so that two-level headings can be built. "Saldo" spans x 679
// with w 215 over the top 18 units, and its four subheadings below it sum to 38+59+59+59 = 215.
Cell heading(double x, double y, double w, double h, const QString& t) {
    return Cell(x, y, w, h)
        .withFont(arial7)
        .framed(Frame::All)
        .aligned(HAlign::Center)
        .with({text(t)});
}

// Band order: title, master header, an empty page header, one data row per record, a master footer
// of totals, and a page footer.
Layout outstandingLayout() {
    Layout l;
    l.page = {PaperSize::Legal, Orientation::Landscape};
    Band& title = l.addBand(BandKind::Title, 100);
    const Font t12{"Bookman Old Style", 12, true}, t10{"Bookman Old Style", 10, true};
    // The title lines are centred in a box from x 425 to 858 and stacked at y 18, 39, 59 and 79.
    title.cells.push_back(
        Cell(425, 18, 433, 20).withFont(t12).aligned(HAlign::Center).with({variable("nmlemb")}));
    title.cells.push_back(
        Cell(425, 39, 433, 20).withFont(t10).aligned(HAlign::Center).with({variable("nmkant")}));
    title.cells.push_back(Cell(425, 59, 433, 20)
                              .withFont(t10)
                              .aligned(HAlign::Center)
                              .with({text("Daftar Outstanding Pembiayaan Anggota")}));
    title.cells.push_back(Cell(425, 79, 433, 20)
                              .withFont(t10)
                              .aligned(HAlign::Center)
                              .formatted("dd/mm/yyyy")
                              .with({text("Tanggal : "), variable("tglsek")}));
    Band& mh = l.addBand(BandKind::MasterHeader, 35);
    mh.cells = {heading(18, 0, 25, 34, "No."),
                heading(43, 0, 183, 17, "Anggota"),
                heading(43, 17, 64, 17, "No.Rekening"),
                heading(107, 17, 119, 17, "Nama"),
                heading(226, 0, 119, 34, "Rembug Pusat"),
                heading(345, 0, 119, 34, "Desa"),
                heading(464, 0, 59, 34, "Tanggal Droping"),
                heading(523, 0, 59, 34, "Pokok"),
                heading(582, 0, 59, 34, "Margin"),
                heading(641, 0, 38, 34, "Counter bayar"),
                heading(679, 0, 215, 18, "Saldo"),
                heading(679, 18, 38, 16, "Counter"),
                heading(717, 18, 59, 16, "Pokok"),
                heading(776, 18, 59, 16, "Margin"),
                heading(835, 18, 59, 16, "Sim.Wajib"),
                heading(894, 0, 156, 18, "Tertunggak"),
                heading(894, 18, 38, 16, "Counter"),
                heading(932, 18, 59, 16, "Pokok"),
                heading(991, 18, 59, 16, "Margin"),
                heading(1050, 0, 214, 34, "Kolektibilitas")};
    // Lets labels such as "Tanggal Droping" wrap inside their cell instead of being clipped to one
    // line.
    for (Cell& c : mh.cells)
        c.wordWrap = true;
    // Has only its height of 27 units and no cells.
    l.addBand(BandKind::PageHeader, 27);
    // Returns a row function a − b. The same function feeds a data cell and its footer total, so
    // the footer sums exactly the values shown. For example, PLAFON 3,000,000 less TOBANP
    // 1,200,000 gives 1,800,000.
    auto diff = [](const char* a, const char* b) {
        return [a, b](const RowView& r) { return Value(r.number(a) - r.number(b)); };
    };
    // Row function a × b. CONTGK 3 with ANGPKK 60,000 gives 180,000.
    auto times = [](const char* a, const char* b) {
        return [a, b](const RowView& r) { return Value(r.number(a) * r.number(b)); };
    };
    Band& d = l.addBand(BandKind::MasterData, 17);
    d.cells = {col(18, 25, {rowNumber()}, "", HAlign::Center),
               col(43, 64, {field("NOMPYD")}, "", HAlign::Center),
               col(107, 119, {field("NAMA")}, "", HAlign::Left),
               col(226, 119, {field("NAMAMAJELIS")}, "", HAlign::Left),
               col(345, 119, {field("NAMADESA")}, "", HAlign::Left),
               col(464, 59, {field("TGDROP")}, "dd/mm/yyyy", HAlign::Right),
               col(523, 59, {field("PLAFON")}, "#,0", HAlign::Right),
               col(582, 59, {field("MARGIN")}, "#,0", HAlign::Right),
               col(641, 38, {field("CONBYR")}, "#,0", HAlign::Center),
               col(679, 38, {expression(diff("JWAKTU", "CONBYR"))}, "#,0", HAlign::Center),
               col(717, 59, {expression(diff("PLAFON", "TOBANP"))}, "#,0", HAlign::Right),
               col(776, 59, {expression(diff("MARGIN", "TOBANM"))}, "#,0", HAlign::Right),
               col(835, 59, {field("SALWJB")}, "#,0", HAlign::Right),
               col(894, 38, {field("CONTGK")}, "#,0", HAlign::Center),
               col(932, 59, {expression(times("CONTGK", "ANGPKK"))}, "#,0", HAlign::Right),
               col(991, 59, {expression(times("CONTGK", "ANGMGN"))}, "#,0", HAlign::Right),
               col(1050, 214, {field("KOLEK")}, "", HAlign::Left)};
    Band& mf = l.addBand(BandKind::MasterFooter, 20);
    // Totals appear only under the money columns. Each uses the field name, or the same diff or
    // times function as the data cell above it.
    mf.cells = {col(523, 59, {total("PLAFON")}, "#,0", HAlign::Right),
                col(582, 59, {total("MARGIN")}, "#,0", HAlign::Right),
                col(717, 59, {total(diff("PLAFON", "TOBANP"))}, "#,0", HAlign::Right),
                col(776, 59, {total(diff("MARGIN", "TOBANM"))}, "#,0", HAlign::Right),
                col(835, 59, {total("SALWJB")}, "#,0", HAlign::Right),
                col(932, 59, {total(times("CONTGK", "ANGPKK"))}, "#,0", HAlign::Right),
                col(991, 59, {total(times("CONTGK", "ANGMGN"))}, "#,0", HAlign::Right)};
    Band& pf = l.addBand(BandKind::PageFooter, 49);
    const Font a6{"Arial", 6};
    // The print date, time and user on the left come from the build and from the "userid"
    // variable. The page number is centred under it.
    pf.cells = {Cell(38, 0, 188, 36)
                    .withFont(a6)
                    .aligned(HAlign::Left, VAlign::Top)
                    .with({text("Tgl Print : "), buildDate(), text(" "), buildTime(),
                           text("\nUser ID  : "), variable("userid")}),
                Cell(453, 1, 96, 20)
                    .withFont(a6)
                    .aligned(HAlign::Center, VAlign::Top)
                    .with({text("- "), pageNumber(), text(" -")})};
    return l;
}

// Deterministic rows. i*4/rows splits the list into quarters: with 50,000 rows, rows 0–12,499 are
// "MACET" with KODE 4, and so on down to "LANCAR" with KODE 1. With rows 0 the loop body never
// runs.
void fill(ui::MemTable& t, int rows) {
    const char* kolek[] = {"MACET", "DIRAGUKAN", "KURANG LANCAR", "LANCAR"};
    t.open();
    for (int i = 0; i < rows; ++i) {
        t.append();
        // Cycles through 1,000,000 to 20,000,000 in steps of 1,000,000.
        const double plafon = 1000000.0 * (1 + i % 20);
        t.setValue("KODE", QString::number(4 - i * 4 / rows));
        t.setValue("KOLEK", kolek[i * 4 / rows]);
        t.setValue("NOMPYD", QString("01%1").arg(i, 10, 10, QChar('0')));
        t.setValue("NAMA", QString("ANGGOTA NOMOR %1").arg(i));
        // 25 rows per group name and 300 per village name.
        t.setValue("NAMAMAJELIS", QString("MAJELIS %1").arg(i / 25));
        t.setValue("NAMADESA", QString("DESA %1").arg(i / 300));
        t.setValue("TGDROP", 45000.0 + i % 700);
        t.setValue("PLAFON", plafon);
        // Repaid share i%50/50 matches CONBYR of JWAKTU 50. For i = 10: plafon 11,000,000, TOBANP
        // 2,200,000, CONBYR 10.
        t.setValue("TOBANP", plafon * (i % 50) / 50);
        t.setValue("MARGIN", plafon * 0.2);
        t.setValue("TOBANM", plafon * 0.2 * (i % 50) / 50);
        t.setValue("JWAKTU", 50);
        t.setValue("CONBYR", i % 50);
        t.setValue("CONTGK", i % 7);
        t.setValue("ANGPKK", plafon / 50);
        t.setValue("ANGMGN", plafon * 0.2 / 50);
        t.setValue("SALWJB", 12500.0 * (i % 13));
    }
}

// Must hold every name that fill sets and the layout reads.
QList<ui::FieldDef> fields() {
    using ui::FieldType;
    return {{"KODE", FieldType::Text, 1},         {"KOLEK", FieldType::Text, 50},
            {"NOMPYD", FieldType::Text, 12},      {"NAMA", FieldType::Text, 50},
            {"NAMAMAJELIS", FieldType::Text, 50}, {"NAMADESA", FieldType::Text, 50},
            {"TGDROP", FieldType::DateTime},      {"PLAFON", FieldType::Float},
            {"TOBANP", FieldType::Float},         {"MARGIN", FieldType::Float},
            {"TOBANM", FieldType::Float},         {"JWAKTU", FieldType::Integer},
            {"CONBYR", FieldType::Integer},       {"CONTGK", FieldType::Integer},
            {"ANGPKK", FieldType::Float},         {"ANGMGN", FieldType::Float},
            {"SALWJB", FieldType::Float}};
}

// A report window whose master data is an in-memory table of generated rows. The table is filled
// by readData the first time the report runs.
class BenchWindow : public Tfrm_report {
  public:
    explicit BenchWindow(int rows)
        : Tfrm_report({"Laporan Outstanding Pembiayaan", "frSpeedButton12", "sbTutup", 27}),
          rows_(rows), table_(fields(), this) {
        frReport.layout = outstandingLayout();
        // The source points at the member table, which lives as long as the window.
        frReport.setMasterData(std::make_shared<MemTableSource>(&table_));
    }

  protected:
    void readData() override {
        // fill opens the table, so later runs reuse the rows and do not append another set.
        if (!table_.isActive()) fill(table_, rows_);
    }
    // Names are matched in lower case. Any other name leaves `value` as it came.
    void frReportGetValue(const QString& name, QVariant& value) override {
        const QString n = name.toLower();
        if (n == "userid") value = QString("ADMIN");
        if (n == "nmlemb") value = QString("KOPERASI SYARIAH CONTOH");
        if (n == "nmkant") value = QString("KANTOR PUSAT");
        if (n == "tglsek") value = QDate(2026, 12, 12);
    }
    void afterRun() override { sbzoom3->click(); }

  private:
    int rows_;
    ui::MemTable table_;
};

// Reads the VmHWM line of /proc/self/status, the peak resident size in kB. Both memory lines print
// this peak. Where the file cannot be opened the result is -1, which prints as 0 MB.
long residentKb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument counts as the row count unless it starts with '-'. Text that is not a
    // number gives 0 rows.
    const int rows = argc > 1 && argv[1][0] != '-' ? atoi(argv[1]) : 50000;
    const bool show = app.arguments().contains("--show");
    BenchWindow w(rows);
    w.resize(1280, 1000);
    // Display only: shows the report and runs the event loop without timing anything.
    if (show) {
        w.runButton->click();
        w.show();
        return app.exec();
    }
    // Showing the window and running its events before the timer starts keeps window creation out
    // of the figures.
    w.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    // Reading the rows is the module's business; time it apart from the engine.
    qint64 fillMs = 0;
    {
        ui::MemTable table(fields());
        fill(table, rows);
        fillMs = timer.restart();
    }
    w.runButton->click();
    // Forces a synchronous paint, so the first page shown falls inside the timing.
    w.frPreview1->viewport()->repaint();
    const qint64 firstPageMs = timer.restart();
    const BuiltReportPtr built = w.frPreview1->report();
    std::printf("rows %d, pages %d\n", rows, built->pageCount());
    std::printf("filling the in-memory table (module's data step): %lld ms\n", fillMs);
    std::printf("data + build + first page shown:                  %lld ms\n", firstPageMs);
    std::printf("memory after the build:                           %ld MB\n", residentKb() / 1024);

    qint64 worst = 0;
    const int pages = built->pageCount();
    // Six scattered targets: last, middle, second, a third in, first and second-to-last.
    for (int target : {pages - 1, pages / 2, 1, pages / 3, 0, pages - 2}) {
        timer.restart();
        w.frPreview1->showPage(target);
        w.frPreview1->viewport()->repaint();
        // Kept in microseconds and printed divided by 1000 as milliseconds with one decimal.
        worst = std::max(worst, timer.nsecsElapsed() / 1000);
    }
    std::printf("paging anywhere (worst of 6 jumps, with painting): %.1f ms\n", worst / 1000.0);

    QTemporaryDir dir;
    for (const char* name : {"frCSVExport1", "frOLEExcelExport1"}) {
        const Exporter* e = exporterNamed(name);
        timer.restart();
        // Each exporter writes the built pages, not the table, to out.<its extension>. Its size is
        // then read back in KB.
        e->write(*built, dir.filePath(QString("out.") + e->extension()));
        std::printf("export %-6s                                     %lld ms (%lld KB)\n",
                    qPrintable(e->extension()), timer.elapsed(),
                    QFileInfo(dir.filePath(QString("out.") + e->extension())).size() / 1024);
    }
    std::printf("peak memory:                                      %ld MB\n", residentKb() / 1024);
    return 0;
}
