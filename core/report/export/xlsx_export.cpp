/*
 * Writes a built report as a one-sheet XLSX workbook using libxlsxwriter. Grid columns and rows
 * set the sheet's widths and heights. Each grid cell becomes a sheet cell, merged across its span,
 * holding either a number with a number format or a string. A Formats cache makes one workbook
 * format per distinct style key. The workbook is written to a temporary file beside the target,
 * and a scope guard deletes that file on failure. Only a complete file replaces the target.
 */
#include <cmath>
#include <map>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include "core/report/export/exporters_p.h"
#include "core/report/export/grid.h"
#include "core/report/store/file_output.h"

namespace report {

namespace {

// The spreadsheet's own spelling of the report formats.
std::string excelFormat(const QString& pattern, bool isDate) {
    // Every date uses the same day/month/year form, whatever the pattern says.
    if (isDate) return "dd/mm/yyyy";
    if (pattern.isEmpty()) return "General";
    // Maps a few report patterns to spreadsheet syntax; any other pattern is passed through
    // unchanged.
    if (pattern == "#,0") return "#,##0";
    if (pattern == ",0.##") return "#,##0.##";
    if (pattern == "#,0.00") return "#,##0.00";
    return pattern.toStdString();
}

// Formats belong to the workbook that made them, so the cache holds only raw pointers and must not
// outlive wb.
class Formats {
  public:
    Formats(lxw_workbook* wb, const BuiltReport& r) : wb_(wb), r_(r) {}
    lxw_format* of(const TextItem& t) {
        // The format index and date flag are part of the key only for numbers, so plain texts with
        // different format indexes share one format.
        const auto key =
            std::make_tuple(t.font, t.hAlign, t.vAlign, t.frame, t.hasNumber ? t.format : 0,
                            t.hasNumber && t.isDate, t.wordWrap);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        // A new format is made only on a cache miss; each distinct key gets exactly one workbook
        // format.
        lxw_format* f = workbook_add_format(wb_);
        if (t.font < r_.fonts.size()) {
            const Font& font = r_.fonts[t.font];
            const std::string family = font.family.toStdString();
            format_set_font_name(f, family.c_str());
            format_set_font_size(f, font.pointSize);
            if (font.bold) format_set_bold(f);
            if (font.italic) format_set_italic(f);
            if (font.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        }
        const uint8_t h[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        const uint8_t v[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                             LXW_ALIGN_VERTICAL_BOTTOM};
        // Alignment values above 2 are clamped, just as cssOf does.
        format_set_align(f, h[std::min<int>(t.hAlign, 2)]);
        format_set_align(f, v[std::min<int>(t.vAlign, 2)]);
        if (t.wordWrap) format_set_text_wrap(f);
        if (t.frame & Frame::Top) format_set_top(f, LXW_BORDER_THIN);
        if (t.frame & Frame::Left) format_set_left(f, LXW_BORDER_THIN);
        if (t.frame & Frame::Right) format_set_right(f, LXW_BORDER_THIN);
        if (t.frame & Frame::Bottom) format_set_bottom(f, LXW_BORDER_THIN);
        if (t.hasNumber) {
            // t.format indexes report.formats directly; no range check is made here.
            const std::string nf = excelFormat(r_.formats[t.format], t.isDate);
            format_set_num_format(f, nf.c_str());
        }
        cache_.emplace(key, f);
        return f;
    }

  private:
    lxw_workbook* wb_;
    const BuiltReport& r_;
    std::map<std::tuple<int, int, int, int, int, bool, bool>, lxw_format*> cache_;
};

} // namespace

// One sheet; each text in the cell of its grid row and column (merged over the columns
// it covers); numbers and dates as numbers with their format, texts as texts.
QStringList XlsxExporter::write(const BuiltReport& report, const QString& path) const {
    const QFileInfo info(path);
    // A missing folder is reported before any file is created.
    if (!info.absoluteDir().exists())
        throwWriteError(path, QStringLiteral("the folder does not exist"));
    // Written beside the target and renamed when complete.
    QString temp;
    {
        // The temporary file is opened only to reserve a unique name next to the target. It is
        // destroyed at the end of the block, which removes it by default, and the workbook later
        // writes to that name.
        QTemporaryFile probe(info.absoluteDir().filePath("." + info.fileName() + ".XXXXXX"));
        if (!probe.open()) throwWriteError(path, probe.errorString());
        temp = probe.fileName();
    }
    // On any throw after this point, the guard removes the temporary file. It is disarmed only
    // after the rename succeeds.
    struct Cleanup {
        QString file;
        ~Cleanup() {
            if (!file.isEmpty()) QFile::remove(file);
        }
    } cleanup{temp};

    const Grid g = buildGrid(report);
    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in increasing order. The loop below visits grid
    // rows in order for this reason.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) throwWriteError(path, QStringLiteral("the workbook cannot be created"));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Report");
    Formats formats(wb, report);
    for (int c = 0; c < g.columnCount(); ++c) {
        const double px = g.columnEdges[size_t(c) + 1] - g.columnEdges[size_t(c)];
        // Pixels are turned into character widths. For example, 75 px gives (75 − 5) / 7 = 10, and
        // the width never goes below 0.5.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(0.5, (px - 5) / 7.0),
                             nullptr);
    }
    size_t next = 0;
    // Rows past the sheet's row limit are dropped.
    for (int r = 0; r < g.rowCount() && r < int(LXW_ROW_MAX); ++r) {
        // Row height is the grid height times 0.75, so 20 gives 15. It is at least 1.
        worksheet_set_row(ws, lxw_row_t(r), std::max(1.0, g.rowHeights[size_t(r)] * 0.75), nullptr);
        int col = 0;
        for (; next < g.cells.size() && g.cells[next].row == r; ++next) {
            const GridCell& c = g.cells[next];
            // Cells overlapped by an earlier span, or starting past the last column, are skipped.
            if (c.column < col || c.column >= g.columnCount()) continue;
            const TextItem& t = *c.item;
            lxw_format* f = formats.of(t);
            const int last = std::min(c.column + c.span, g.columnCount()) - 1;
            const QByteArray text = t.text.toUtf8();
            // The range is merged with an empty string first. The value is then written into its
            // top-left cell with the same format.
            if (last > c.column)
                worksheet_merge_range(ws, lxw_row_t(r), lxw_col_t(c.column), lxw_row_t(r),
                                      lxw_col_t(last), "", f);
            if (t.hasNumber)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.column), t.number, f);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.column), text.constData(), f);
            col = last + 1;
        }
    }
    // Closing the workbook writes the file to disk, so this is where most write errors show up.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) throwWriteError(path, QString::fromUtf8(lxw_strerror(err)));
    // The old target is removed before the rename, because QFile::rename does not overwrite an
    // existing file.
    if (QFile::exists(path) && !QFile::remove(path))
        throwWriteError(path, QStringLiteral("the file exists and cannot be replaced"));
    if (!QFile::rename(temp, path))
        throwWriteError(path, QStringLiteral("the file cannot be renamed"));
    // Clearing the name keeps the renamed file from being deleted by the guard.
    cleanup.file.clear();
    return {path};
}

} // namespace report
