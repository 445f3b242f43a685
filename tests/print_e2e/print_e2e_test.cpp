// A passbook (lines and cover) and a financing card printed through a real CUPS queue
// and read back from the PDF the queue wrote.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "core/db/database.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/button_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/number_edit.h"
#include "core/web_client.h"
#include "cups_queue.h"
#include "db/branch_schema.h"
#include "lib/demo_setup.h"
#include "lib/service.h"
#include "prn_tabungan/passbook_seed.h"
#include "tests/common/sign_in.h"
#include "u_dm.h"
#include "u_prn_kartupby.h"
#include "u_prn_tabungan.h"

namespace {

// The financing account of the seeded member, for the card.
const char* const kCardSeed = R"sql(
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('1201001', 'PIUTANG MURABAHAH', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('4101001', 'PENDAPATAN MARGIN', 'Y', 0);
insert into pap_prpb values ('MBU', 'MURABAHAH UMUM', 10, 'MGG', 20, '1201001', '4101001');
insert into peruntukan values ('101', 'DAGANG', '01');
insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tgdrop, tglang, tgjtmp, plafon, margin, jwaktu, angpkk, angmgn, angmgo, stspyd) values ('020100000101', '0201000001', 'MBU', '101', 2, '2026-01-02', '2026-01-09', '2026-03-13', 1000000, 200000, 10, 100000, 20000, 5000, '1');
)sql";

// One resolution is used everywhere: in the ini for the printer, on the probe QPrinter, for
// pdftoppm and for the reference images. One rendered pixel is thus one device unit, and 8 points
// come to 8/72*180 = 20 pixels.
constexpr int kDpi = 180;

} // namespace

class PrintE2eTest : public QObject {
    Q_OBJECT

  public:
    // cups is null when the scheduler could not start. why then carries the reason, and the jobs
    // go to the PDF entry instead.
    PrintE2eTest(CupsQueue* cups, QString why) : cups_(cups), why_(std::move(why)) {}

  private:
    CupsQueue* cups_;
    QString why_;
    QTemporaryDir data;
    QTemporaryDir program;
    std::unique_ptr<service::Service> svc;
    QString printer;
    QString pdfOut;
    QPoint offset; // printable area from the paper's corner, in device units
    // PDFs already handed out by waitForPdf(). Each test thus gets the file of its own job and not
    // an earlier one left in the same out folder.
    QStringList seen;

    // Without a queue, the PDF entry writes pdfOut before btnAddClick() returns, so the file
    // either exists or not. With a queue, the out folder is polled every 250 ms for up to 90
    // seconds, and an empty string means nothing arrived.
    QString waitForPdf() {
        if (!cups_) return QFile::exists(pdfOut) ? pdfOut : QString();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 90000) {
            for (const QString& name : QDir(cups_->outFolder()).entryList({"*.pdf"}, QDir::Files)) {
                const QString path = cups_->outFolder() + "/" + name;
                if (seen.contains(path)) continue;
                // Complete once the PDF reader takes it.
                QProcess info;
                info.start("pdfinfo", {path});
                info.waitForFinished(30000);
                // A nonzero exit means the file is not readable as a PDF yet, most likely still
                // being written. It stays out of seen and is tried again on the next pass.
                if (info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0) {
                    seen << path;
                    return path;
                }
            }
            QThread::msleep(250);
        }
        return {};
    }

    // The PDF's page as the queue wrote it, rendered at the test's resolution: one pixel is
    // one device unit. (The words cannot be read back: the driver's PostScript step turns
    // the fonts into glyph procedures without their characters.)
    QImage pageImage(const QString& pdf) {
        // With -singlefile, pdftoppm writes <base>.pgm for page 1 only. If it fails, the QImage is
        // null, which passbookLinesAndCover checks.
        const QString base = QFileInfo(pdf).absolutePath() + "/page";
        QProcess p;
        p.start("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-f", "1", "-l", "1",
                             "-singlefile", pdf, base});
        p.waitForFinished(60000);
        return QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
    }

    struct Ink {
        QRect box;
        int pixels = 0;
    };
    // Counts the pixels darker than 128 inside area (clipped to the image) and grows box to their
    // bounding rectangle. An area with no ink leaves box null and pixels at 0.
    static Ink inkIn(const QImage& image, const QRect& area) {
        Ink ink;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = r.left(); x <= r.right(); ++x)
                if (line[x] < 128) {
                    ink.box |= QRect(x, y, 1, 1);
                    ++ink.pixels;
                }
        }
        return ink;
    }

    // The text drawn by Qt in the print font at the test's resolution: its ink relative to
    // the text's left edge and top, and its advance.
    static Ink reference(const QString& text, double points, bool underline, int* advance) {
        QImage image(1200, 200, QImage::Format_Grayscale8);
        // The dots per meter are set to kDpi so that the font's point size turns into the same
        // pixel size the printer uses.
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        image.fill(Qt::white);
        QFont font(ui::kDefaultPrintFont);
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(points);
        font.setUnderline(underline);
        QPainter painter(&image);
        painter.setFont(font);
        const QFontMetrics metrics(font, &image);
        // The baseline sits at 50 plus the ascent, so the text's top is at y 50 and its left edge
        // at x 50. The translation below makes the box relative to that corner.
        painter.drawText(QPoint(50, 50 + metrics.ascent()), text);
        painter.end();
        *advance = metrics.horizontalAdvance(text);
        Ink ink = inkIn(image, image.rect());
        ink.box.translate(-50, -50);
        return ink;
    }

    enum class Edge { Left, Right };

    // The text's ink lies where the device position puts it (within 2 units) and has
    // about the ink of the same text drawn by Qt.
    void expectText(const QImage& page, const QString& text, Edge edge, int x, int top,
                    double points, bool underline = false) {
        int advance = 0;
        const Ink ref = reference(text, points, underline, &advance);
        // For Edge::Right, x is where the text ends. For example, "5" at x 30 with an advance of
        // 10 starts at 20.
        const int left = edge == Edge::Left ? x : x - advance;
        // Positions are in page units, counted from the printable area, while the rendered PDF
        // starts at the paper corner. offset bridges the two.
        const QRect expected = ref.box.translated(offset + QPoint(left, top));
        // The search area is 4 units wider and 3 taller on each side, so a slightly shifted print
        // is still found and its bounds reported. The checks below then allow 2 units per edge.
        const Ink found = inkIn(page, expected.adjusted(-4, -3, 4, 3));
        const QString where = QStringLiteral("\"%1\" at %2,%3: expected ink %4,%5-%6,%7, found "
                                             "%8,%9-%10,%11 (%12 of %13 pixels)")
                                  .arg(text)
                                  .arg(x)
                                  .arg(top)
                                  .arg(expected.left())
                                  .arg(expected.top())
                                  .arg(expected.right())
                                  .arg(expected.bottom())
                                  .arg(found.box.left())
                                  .arg(found.box.top())
                                  .arg(found.box.right())
                                  .arg(found.box.bottom())
                                  .arg(found.pixels)
                                  .arg(ref.pixels);
        QVERIFY2(found.pixels > 0, qPrintable(where));
        QVERIFY2(qAbs(found.box.left() - expected.left()) <= 2 &&
                     qAbs(found.box.right() - expected.right()) <= 2 &&
                     qAbs(found.box.top() - expected.top()) <= 2 &&
                     qAbs(found.box.bottom() - expected.bottom()) <= 2,
                 qPrintable(where));
        // The ink must be between 60% and 160% of the reference. This catches another font size or
        // another string whose bounding box happens to match.
        QVERIFY2(found.pixels > ref.pixels * 0.6 && found.pixels < ref.pixels * 1.6,
                 qPrintable(where));
    }

    // Nothing drawn in the band of passbook line `row` (left part).
    void expectBlankLine(const QImage& page, int row) {
        // Passbook line n starts at 85 + 30*n units. The band starts 4 units lower and is 16 tall,
        // so row 1 covers y 119 to 134 below the printable area's top.
        const Ink ink = inkIn(page, QRect(offset + QPoint(0, 85 + 30 * row + 4), QSize(700, 16)));
        QVERIFY2(ink.pixels == 0, qPrintable(QStringLiteral("line %1 is not blank").arg(row)));
    }

    void choosePrinter(QComboBox* combo) {
        // Fails when the form's printer list, built from the system printers, lacks the queue or
        // PDF entry.
        QVERIFY2(combo->findText(printer) >= 0, qPrintable(printer + " not listed"));
        combo->setCurrentIndex(combo->findText(printer));
    }

  private slots:
    void initTestCase() {
        // Only a warning: the tests still run, with pdfOut read in place of the queue's output.
        if (!cups_)
            qWarning("cupsd cannot run here (%s): the jobs go to the PDF entry", qPrintable(why_));
        core::setRegionalOverride(core::testRegional());
        core::db::useEmbeddedEngine();
        QVERIFY(QDir(data.path()).mkpath("Cabang"));
        // The branch database sits under Cabang in the data folder, matching namadb in the ini.
        // The inner scope ends the db object before the service starts.
        const QString branch = data.path() + "/Cabang/E2E.FDB";
        {
            auto db = branchdb::createBranchDatabase(branch, passbookseed::sysdba());
            branchdb::runScript(*db, passbookseed::kSeed);
            branchdb::runScript(*db, kCardSeed);
        }
        service::Config config;
        config.dataFolder = data.path();
        // Port 0 lets the service choose; svc->port() reads it back for the ini.
        config.port = 0;
        config.threads = 4;
        config.dbUser = "SYSDBA";
        config.dbPassword = "masterkey";
        config.logFile = data.path() + "/service.log";
        config.access = {{"TOK", "staf@koperasi.test"}};
        config.finish();
        service::createCentralIfMissing(config);
        svc = std::make_unique<service::Service>(config);
        svc->start();

        core::setProgramFolder(program.path());
        printer = cups_ ? cups_->name() : ui::kPdfPrinter;
        pdfOut = program.path() + "/job.pdf";
        QFile ini(core::iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // serverjson points the client at the service just started. The printer section sets kDpi
        // for the chosen printer, so the forms print at the resolution the test renders.
        ini.write(QStringLiteral("[serverjson]\nhosts=http://127.0.0.1:%1\nnotoken=TOK\n"
                                 "email=staf@koperasi.test\nnamadb=Cabang/E2E.FDB\n"
                                 "[printer %2]\nresolution=%3\n")
                      .arg(svc->port())
                      .arg(printer)
                      .arg(kDpi)
                      .toUtf8());
        ini.close();
        // Signed in as the shell signs in: the session then goes with every request.
        const QString nokant =
            core::fetchJson("/login/lis_kantor.php", {}, false).child(0).field("NOKANT").text();
        QVERIFY(signInToService("DEMO", "demo", nokant));
        QVERIFY(!core::sessionSecret().isEmpty());
        // No box is shown: each is answered Yes where offered, otherwise Ok, and errors are logged
        // so a failed print leaves a trace.
        ui::setResponder([](const ui::MessageRequest& r) {
            if (r.icon == ui::Icon::Error) qWarning("%s", qPrintable(r.text));
            return r.buttons & ui::Yes ? int(ui::Yes) : int(ui::Ok);
        });
        // The PDF entry's file dialog is replaced. Deleting the old job.pdf first keeps
        // waitForPdf() without a queue from returning the previous job.
        ui::setPdfFileChooser([this](QWidget*) {
            QFile::remove(pdfOut);
            return pdfOut;
        });

        // A printer set up like the forms' printer, used only to measure how far the printable
        // area lies from the paper corner.
        QPrinter probe(QPrinter::HighResolution);
        if (cups_)
            probe.setPrinterName(printer);
        else
            probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setFullPage(false);
        probe.setResolution(kDpi);
        const QRect paper = probe.paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = probe.pageRect(QPrinter::DevicePixel).toRect();
        offset = page.topLeft() - paper.topLeft();

        // The forms read their data through the global frm_dm, so it must point at the branch file
        // before any test slot runs.
        frm_dm = new Tfrm_dm();
        frm_dm->masterdb.setDatabaseName(branch);
        frm_dm->masterdb.setParams(passbookseed::sysdba());
    }

    void cleanupTestCase() {
        delete frm_dm;
        frm_dm = nullptr;
        if (svc) svc->stop();
    }

    void passbookLinesAndCover() {
        Tfrm_prn_tabungan form;
        form.show();
        choosePrinter(form.cb_printer);
        form.ed_nonasb->setText("0201000001");
        // Enter loads the passbook account typed above.
        form.ed_nonasbKeyPress(Qt::Key_Return);
        form.ed_tgl1->setText("01/01/2026");
        form.ed_tgl2->setText("31/12/2026");
        form.sbPreviewClick();
        QVERIFY(form.frPreview1->hasReport());
        form.ed_baris->setValue(5);
        form.btnAddClick();
        const QString lines = waitForPdf();
        QVERIFY2(!lines.isEmpty(),
                 qPrintable("no PDF from the queue; see " + (cups_ ? cups_->errorLog() : pdfOut)));
        const QImage page = pageImage(lines);
        QVERIFY(!page.isNull());
        for (int row = 1; row <= 4; ++row)
            expectBlankLine(page, row);
        // Line tops as expectBlankLine computes them: 235, 265 and 325.
        const int y5 = 85 + 30 * 5, y6 = 85 + 30 * 6, y8 = 85 + 30 * 8;
        expectText(page, "5", Edge::Right, 30, y5, 8);
        expectText(page, "10/03/2026", Edge::Right, 155, y5, 8);
        expectText(page, "TAR", Edge::Right, 200, y5, 8);
        expectText(page, "0", Edge::Right, 350, y5, 8);
        expectText(page, "92,765.5", Edge::Right, 520, y5, 8);
        expectText(page, "-15,000", Edge::Right, 660, y5, 8);
        expectText(page, "1,234.5", Edge::Right, 350, y6, 8);
        expectText(page, "94,000", Edge::Right, 520, y6, 8);
        expectText(page, "8", Edge::Right, 30, y8, 8);
        expectText(page, "25/03/2026", Edge::Right, 155, y8, 8);
        expectText(page, "95,000", Edge::Right, 520, y8, 8);

        form.btnCancelClick(); // the selection is locked while the preview is shown
        form.rbCover->click();
        form.btnAddClick();
        const QString cover = waitForPdf();
        QVERIFY(!cover.isEmpty());
        const QImage coverPage = pageImage(cover);
        expectText(coverPage, "KANTOR CABANG BOGOR", Edge::Left, 330, 170, 8);
        expectText(coverPage, "0201000001", Edge::Left, 330, 210, 8);
        expectText(coverPage, "RINA MARLINA (REMBUG KENANGA)", Edge::Left, 330, 250, 8);
        expectText(coverPage, "15/01/2020", Edge::Left, 330, 290, 8);
        // The last entry is checked with underline, so the reference includes the underline's ink.
        expectText(coverPage, "RINA MARLINA", Edge::Left, 800, 520, 8, true);
    }

    void financingCard() {
        Tfrm_prn_kartupby form;
        form.show();
        choosePrinter(form.cb_printer);
        form.ed_nompyd->setText("020100000101");
        form.ed_nompydKeyPress(Qt::Key_Return);
        // The panel shows the name with its leading blank.
        QCOMPARE(form.pnl_nama->text(), QStringLiteral(" RINA MARLINA"));
        form.btnAddClick();
        const QString card = waitForPdf();
        QVERIFY(!card.isEmpty());
        const QImage page = pageImage(card);
        // The same positions as the card test with a recording device, here measured on the
        // queue's real PDF.
        expectText(page, " MURABAHAH UMUM ", Edge::Left, 850, 230, 10);
        expectText(page, "020100000101", Edge::Left, 230, 294, 10);
        expectText(page, "0201000001", Edge::Left, 230, 326, 10);
        expectText(page, "RINA MARLINA", Edge::Left, 230, 358, 10);
        expectText(page, "13/03/2026", Edge::Left, 230, 582, 10);
        expectText(page, "DAGANG", Edge::Left, 850, 294, 10);
        expectText(page, "1,200,000", Edge::Left, 850, 454, 10);
        expectText(page, "100,000", Edge::Left, 850, 511, 10);
        expectText(page, "125,000", Edge::Left, 850, 607, 10);
    }
};

int main(int argc, char** argv) {
    // The scheduler first: Qt's print plugin asks the one CUPS_SERVER names.
    CupsQueue cups;
    QString why;
    // The scheduler has to be up before QApplication exists, because CUPS_SERVER must already be
    // set when Qt loads its print support.
    const bool viaCups = cups.start(&why);
    QApplication app(argc, argv);
    // Only a started queue is passed on; otherwise the tests get null and the reason.
    PrintE2eTest test(viaCups ? &cups : nullptr, why);
    return QTest::qExec(&test, argc, argv);
}

#include "print_e2e_test.moc"
