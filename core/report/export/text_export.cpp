#include <cmath>
#include <map>

#include "core/report/export/exporters_p.h"
#include "core/report/store/file_output.h"

namespace report {

namespace {
constexpr double kCharWidth = 6;   // layout units per character column
constexpr double kLineHeight = 16; // layout units per line (texts on one top share a line)
} // namespace

// Each page as lines of characters; texts keep their alignment within their columns.
// Pages are separated by a form feed.
QStringList TextExporter::write(const BuiltReport& report, const QString& path) const {
    QString out;
    for (int pi = 0; pi < report.pageCount(); ++pi) {
        if (pi) out += "\f";
        std::map<int, QString> lines; // line number -> characters
        for (const TextItem& t : report.pages[size_t(pi)].texts) {
            if (t.text.isEmpty()) continue;
            const QStringList parts = t.text.split('\n');
            for (int k = 0; k < parts.size(); ++k) {
                const QString s = parts[k];
                const int line = int(std::lround(t.y / kLineHeight)) + k;
                const int first = int(std::lround(t.x / kCharWidth));
                const int cols = std::max(1, int(std::lround(t.width / kCharWidth)));
                int start = first;
                if (HAlign(t.hAlign) == HAlign::Right) start = first + cols - int(s.size());
                if (HAlign(t.hAlign) == HAlign::Center) start = first + (cols - int(s.size())) / 2;
                start = std::max(0, start);
                QString& l = lines[line];
                if (l.size() < start + s.size()) l = l.leftJustified(start + s.size(), ' ');
                l.replace(start, s.size(), s);
            }
        }
        int last = -1;
        for (auto& [n, l] : lines) {
            for (int k = last + 1; k < n; ++k)
                out += "\r\n";
            QString trimmed = l;
            while (trimmed.endsWith(' '))
                trimmed.chop(1);
            out += trimmed + "\r\n";
            last = n;
        }
    }
    writeWholeFile(path, out.toUtf8());
    return {path};
}

} // namespace report
