/*
 * Declares the concrete exporters behind the Exporter interface; each reports a component name,
 * save-dialog file type and extension, and writes through its own write(). ImageExporter takes all
 * three texts plus the image format from its constructor, so one class serves several picture
 * formats, while the CSV, page-layout HTML and RTF exporters each keep one setting.
 */
#pragma once
// The export classes (see exporters() for their order and settings).
#include "core/report/export/exporter.h"

namespace report {

class CsvExporter : public Exporter {
  public:
    // delimiter_ separates the fields and also decides which fields csvField quotes.
    explicit CsvExporter(QChar delimiter = ';') : delimiter_(delimiter) {}
    QString name() const override { return "frCSVExport1"; }
    QString fileType() const override { return "CSV file (*.csv)"; }
    QString extension() const override { return "csv"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;

  private:
    QChar delimiter_;
};

class TextExporter : public Exporter {
  public:
    QString name() const override { return "frTextExport1"; }
    QString fileType() const override { return "Text file (*.txt)"; }
    QString extension() const override { return "txt"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;
};

// BMP, TIFF and JPEG: one picture per page.
class ImageExporter : public Exporter {
  public:
    // format is the image format name as a byte string, kept apart from the file extension ("JPEG"
    // against "jpg").
    ImageExporter(QString component, QString type, QString ext, QByteArray format)
        : component_(std::move(component)), type_(std::move(type)), ext_(std::move(ext)),
          format_(std::move(format)) {}
    QString name() const override { return component_; }
    QString fileType() const override { return type_; }
    QString extension() const override { return ext_; }
    QStringList write(const BuiltReport& report, const QString& path) const override;

  private:
    QString component_, type_, ext_;
    QByteArray format_;
};

// HTML: a table per page.
class HtmlExporter : public Exporter {
  public:
    QString name() const override { return "frHTMExport1"; }
    QString fileType() const override { return "HTML file (*.htm *.html)"; }
    // Shares the html extension with HtmlPagesExporter; name() and fileType() tell the two apart.
    QString extension() const override { return "html"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;
};

// HTML with the pages laid out as printed and a page navigator.
class HtmlPagesExporter : public Exporter {
  public:
    // None, Top or Bottom as the navigator's place; exporters() builds this export with None.
    enum class Navigator { None, Top, Bottom };
    explicit HtmlPagesExporter(Navigator navigator = Navigator::None) : navigator_(navigator) {}
    QString name() const override { return "frHTML2Export1"; }
    QString fileType() const override { return "HTML file with page navigator (*.html)"; }
    QString extension() const override { return "html"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;

  private:
    Navigator navigator_;
};

// Rich text as tables, widened by the horizontal scale.
class RtfExporter : public Exporter {
  public:
    // exporters() passes 1.3, the same as this default, so both ways of constructing it scale
    // alike.
    explicit RtfExporter(double hScale = 1.3) : hScale_(hScale) {}
    QString name() const override { return "frRTFExport1"; }
    QString fileType() const override { return "RTF file (*.rtf)"; }
    QString extension() const override { return "rtf"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;

  private:
    double hScale_;
};

// Rich text with every text in a frame at its place on the page.
class RtfAdvancedExporter : public Exporter {
  public:
    QString name() const override { return "frRtfAdvExport1"; }
    QString fileType() const override { return "RTF file, advanced layout (*.rtf)"; }
    // Also uses the rtf extension, like RtfExporter; the two differ by component name and file
    // type.
    QString extension() const override { return "rtf"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;
};

class XlsxExporter : public Exporter {
  public:
    // The component name, not the file type, is the key exporterNamed() matches, so it stays as it
    // is while the file written is an xlsx workbook.
    QString name() const override { return "frOLEExcelExport1"; }
    QString fileType() const override { return "Excel workbook (*.xlsx)"; }
    QString extension() const override { return "xlsx"; }
    QStringList write(const BuiltReport& report, const QString& path) const override;
};

} // namespace report
