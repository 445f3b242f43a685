/*
 * Builds the exporter list once, on first use, and looks exporters up by component name.
 */
#include "core/report/export/exporter.h"
#include "core/report/export/exporters_p.h"

namespace report {

const std::vector<std::unique_ptr<Exporter>>& exporters() {
    // The order here is the save dialog's; the CSV export uses ';' as its delimiter and the
    // page-layout HTML export has no navigator.
    static const std::vector<std::unique_ptr<Exporter>> all = [] {
        std::vector<std::unique_ptr<Exporter>> v;
        v.push_back(std::make_unique<RtfAdvancedExporter>());
        v.push_back(std::make_unique<XlsxExporter>());
        v.push_back(std::make_unique<HtmlPagesExporter>(HtmlPagesExporter::Navigator::None));
        v.push_back(std::make_unique<HtmlExporter>());
        v.push_back(std::make_unique<RtfExporter>(1.3));
        v.push_back(std::make_unique<CsvExporter>(';'));
        v.push_back(
            std::make_unique<ImageExporter>("frBMPExport1", "BMP picture (*.bmp)", "bmp", "BMP"));
        v.push_back(std::make_unique<TextExporter>());
        v.push_back(std::make_unique<ImageExporter>("frTIFFExport1", "TIFF picture (*.tif)", "tif",
                                                    "TIFF"));
        v.push_back(std::make_unique<ImageExporter>("frJPEGExport1", "JPEG picture (*.jpg)", "jpg",
                                                    "JPEG"));
        return v;
    }();
    return all;
}

const Exporter* exporterNamed(const QString& name) {
    // Exact, case-sensitive name comparison; an unknown name gives nullptr. The pointer stays
    // valid for the process, since the list is a function-local static.
    for (const auto& e : exporters())
        if (e->name() == name) return e.get();
    return nullptr;
}

} // namespace report
