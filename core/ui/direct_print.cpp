/*
 * Draws fixed-position text on a named printer, on a PDF file, or on a device a test supplies.
 * printerSettings reads the printer's section of the ini file. PrintJob picks the paint device and
 * builds a TextCanvas on it with the configured font, and the caller draws through canvas().
 * finish() ends the painting once and turns a refused page into core::Error. The setters swap the
 * job device and the PDF file dialog for test functions.
 */
#include "direct_print.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/error.h"
#include "core/ini_file.h"

namespace ui {
namespace {

// Function-local statics, so an empty test hook is in place before first use; an empty hook
// selects the real printer or dialog.
JobSink& jobSink() {
    static JobSink sink;
    return sink;
}

PdfFileChooser& pdfChooser() {
    static PdfFileChooser chooser;
    return chooser;
}

// Any text that is not a whole number above zero gives 0 ("not set"): " 180 " gives 180, "-5",
// "abc" and "" give 0.
int positive(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

QStringList installedPrinters() {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? QStringList{kPdfPrinter} : names;
}

PrinterSettings printerSettings(const QString& printer) {
    const core::IniFile ini;
    const QString section = QStringLiteral("printer ") + printer;
    PrinterSettings settings;
    settings.resolution = positive(ini.readString(section, QStringLiteral("resolution")));
    // Only the PDF entry gets a default resolution; a real printer with none configured keeps its
    // own.
    if (settings.resolution == 0 && printer == kPdfPrinter) settings.resolution = kPdfResolution;
    const QString font = ini.readString(section, QStringLiteral("font")).trimmed();
    if (!font.isEmpty()) settings.font = font;
    settings.passbookLines = positive(ini.readString(section, QStringLiteral("passbook_lines")));
    return settings;
}

TextCanvas::TextCanvas(QPaintDevice* device, const QString& fontFace)
    : painter_(std::make_unique<QPainter>()), device_(device), face_(fontFace) {
    // A failed begin throws before the constructor ends, so no canvas exists to draw on.
    if (!painter_->begin(device))
        throw core::Error(QStringLiteral("Printer tidak dapat memulai pencetakan."));
    setFont(10);
}

TextCanvas::~TextCanvas() {
    // Ends the painting if finish() did not, ignoring any failure.
    if (painter_->isActive()) painter_->end();
}

void TextCanvas::setFont(double points, bool underline) {
    font_ = QFont(face_);
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPointSizeF(points);
    font_.setUnderline(underline);
    painter_->setFont(font_);
}

int TextCanvas::textWidth(const QString& text) const {
    return QFontMetrics(font_, device_).horizontalAdvance(text);
}

int TextCanvas::lineHeight() const {
    return QFontMetrics(font_, device_).height();
}

void TextCanvas::textOut(int x, int y, const QString& text) {
    // The painter places text by its baseline; the stock's positions give its top.
    painter_->drawText(QPoint(x, y + QFontMetrics(font_, device_).ascent()), text);
}

void TextCanvas::textRight(int right, int y, const QString& text) {
    textOut(right - textWidth(text), y, text);
}

int TextCanvas::pageHeight() const {
    return device_->height();
}

bool TextCanvas::end() {
    // Already ended counts as success, so a second end() returns true.
    return !painter_->isActive() || painter_->end();
}

PrintJob::PrintJob(const QString& printer, const QString& pdfFile)
    : printer_(printer), settings_(printerSettings(printer)) {
    QPaintDevice* device = nullptr;
    // A test device takes the place of the QPrinter and all of its setup below.
    if (jobSink()) {
        device = jobSink()(printer);
    } else {
        qprinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The PDF entry, unless a real printer happens to carry that name.
        if (printer == kPdfPrinter && !QPrinterInfo::availablePrinterNames().contains(printer)) {
            qprinter_->setOutputFormat(QPrinter::PdfFormat);
            qprinter_->setOutputFileName(pdfFile);
        } else {
            if (QPrinterInfo::printerInfo(printer).isNull())
                throw core::Error(QStringLiteral("Printer \"%1\" tidak ditemukan.").arg(printer));
            qprinter_->setPrinterName(printer);
        }
        qprinter_->setDocName(QStringLiteral("wivsar"));
        qprinter_->setFullPage(false);
        // Fixing the resolution fixes the device units the stock's positions are given in.
        if (settings_.resolution > 0) qprinter_->setResolution(settings_.resolution);
        device = qprinter_.get();
    }
    if (!device) throw core::Error(QStringLiteral("Printer \"%1\" tidak siap.").arg(printer));
    canvas_ = std::make_unique<TextCanvas>(device, settings_.font);
}

// Members are destroyed in reverse order, so canvas_ ends its painter before qprinter_ is deleted.
PrintJob::~PrintJob() = default;

void PrintJob::finish() {
    // Only the first call ends the page; a throw still leaves the job marked finished.
    if (finished_) return;
    finished_ = true;
    if (!canvas_->end())
        throw core::Error(QStringLiteral("Printer \"%1\" gagal mencetak halaman.").arg(printer_));
}

QString choosePdfFile(QWidget* parent) {
    if (pdfChooser()) return pdfChooser()(parent);
    QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Simpan Cetakan"), QString(),
                                                QStringLiteral("PDF (*.pdf)"));
    // "cetak" becomes "cetak.pdf"; "cetak.txt" stays as chosen.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    return file;
}

void setJobSink(JobSink sink) {
    jobSink() = std::move(sink);
}

void setPdfFileChooser(PdfFileChooser chooser) {
    pdfChooser() = std::move(chooser);
}

} // namespace ui
