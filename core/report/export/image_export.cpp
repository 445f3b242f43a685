#include <QBuffer>
#include <QImageWriter>

#include "core/report/export/exporters_p.h"
#include "core/report/render/render.h"
#include "core/report/store/file_output.h"

namespace report {

// One picture per page at 96 dots per inch: the first page under the chosen name, the
// others as "<name>_2", "<name>_3" ...
QStringList ImageExporter::write(const BuiltReport& report, const QString& path) const {
    StagedFiles files;
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString file = pageFileName(path, i);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format_);
        if (format_ == "JPEG") writer.setQuality(90);
        if (!writer.write(pageImage(report, i))) throwWriteError(file, writer.errorString());
        files.add(file, bytes);
    }
    return files.commit();
}

} // namespace report
