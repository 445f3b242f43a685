#pragma once
// Direct printing: texts drawn at fixed positions in a printer's device units, for
// pre-printed stock (passbooks, financing cards).
//
// A printer is chosen by name from installedPrinters(). Device units are the printer's
// pixels at its own resolution, unless wivsar.ini fixes one for that printer; the font is
// a configurable face (monospaced by default) measured on the printer itself:
//
//   [printer EPSON-LQ2190]
//   resolution=180
//   font=DejaVu Sans Mono
//   passbook_lines=24
//
// When no printer is installed the list holds the entry "PDF", which writes the job to a
// PDF file the user chooses.
#include <functional>
#include <memory>

#include <QFont>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace ui {

// The entry listed when no printer is installed.
inline const QString kPdfPrinter = QStringLiteral("PDF");

// Resolution of the PDF entry when the file gives none: the dots per inch of the
// dot-matrix printers the stock is made for.
inline constexpr int kPdfResolution = 180;

// The face used when the file names none.
inline const QString kDefaultPrintFont = QStringLiteral("DejaVu Sans Mono");

// Installed printers in the order the print system lists them; {"PDF"} when there is none.
QStringList installedPrinters();

// What wivsar.ini says for one printer (section "printer <name>"), read afresh.
struct PrinterSettings {
    int resolution = 0; // dots per inch; 0: the printer's own
    QString font = kDefaultPrintFont;
    int passbookLines = 0; // 0: as many lines as the page holds
};
PrinterSettings printerSettings(const QString& printer);

// Texts on a device: x from the left edge of the printable area, y the top of the text.
class TextCanvas {
  public:
    TextCanvas(QPaintDevice* device, const QString& fontFace);
    ~TextCanvas();
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    // The configured face at `points` on this device, plain or underlined.
    void setFont(double points, bool underline = false);
    const QFont& font() const { return font_; }
    int textWidth(const QString& text) const;
    int lineHeight() const; // of the current font on this device
    // Left edge at x.
    void textOut(int x, int y, const QString& text);
    // Ends at `right`: starts at right minus the text's width.
    void textRight(int right, int y, const QString& text);

    int pageHeight() const; // device units
    bool end();             // ends the painting; false when the device refused the page

  private:
    std::unique_ptr<QPainter> painter_;
    QPaintDevice* device_;
    QString face_;
    QFont font_;
};

// One job on one printer: begins when made, sends its one page at finish(). Throws
// core::Error when the printer is unknown or refuses the job.
class PrintJob {
  public:
    // `pdfFile` is the file for the PDF entry (ignored for a printer).
    explicit PrintJob(const QString& printer, const QString& pdfFile = {});
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    TextCanvas& canvas() { return *canvas_; }
    const PrinterSettings& settings() const { return settings_; }
    void finish();

  private:
    QString printer_;
    PrinterSettings settings_;
    std::unique_ptr<QPrinter> qprinter_;
    std::unique_ptr<TextCanvas> canvas_;
    bool finished_ = false;
};

// The PDF entry's file: asks the user with a save dialog; empty when cancelled.
QString choosePdfFile(QWidget* parent);

// Tests: every job draws on the device `sink` returns for the printer's name instead of
// going to a printer, and the PDF entry's file comes from `chooser`. Empty functions
// restore the real ones.
using JobSink = std::function<QPaintDevice*(const QString& printer)>;
void setJobSink(JobSink sink);
using PdfFileChooser = std::function<QString(QWidget* parent)>;
void setPdfFileChooser(PdfFileChooser chooser);

} // namespace ui
