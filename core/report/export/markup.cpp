/*
 * Turns report texts and text styles into HTML and RTF markup for the exporters. The HTML helpers
 * give escaped text, the page head with extra CSS, and inline CSS for a text's font, alignment and
 * frame, either as a table cell or as a positioned box. The RTF helpers escape text and build a
 * font table. That table also fills the caller's family list, and the RTF writer looks fonts up in
 * that list later.
 */
#include "core/report/export/markup.h"

namespace report {

QString htmlText(const QString& text) {
    QString s = text.toHtmlEscaped();
    // Escaping comes first, so the inserted <br> tags are not escaped themselves.
    s.replace("\n", "<br>");
    return s;
}

QString htmlHead(const BuiltReport& report, const QString& css) {
    // The report is not read; every head carries the same title.
    Q_UNUSED(report);
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>Report</title>\n<style>\nbody{background:#808080;margin:8px}\n%1\n"
               "</style>\n</head>\n<body>\n")
        .arg(css);
}

QString cssOf(const BuiltReport& report, const TextItem& t, bool box) {
    QString css;
    // Font settings are added only when the text's font index is inside report.fonts; otherwise
    // the browser default font is used.
    if (t.font < report.fonts.size()) {
        const Font& f = report.fonts[t.font];
        css += QStringLiteral("font-family:'%1';font-size:%2pt;").arg(f.family).arg(f.pointSize);
        if (f.bold) css += "font-weight:bold;";
        if (f.italic) css += "font-style:italic;";
        if (f.underline) css += "text-decoration:underline;";
    }
    const char* h[] = {"left", "center", "right"};
    // Alignment values above 2 are clamped to the last entry. For example, an hAlign of 5 gives
    // "right".
    css += QStringLiteral("text-align:%1;").arg(h[std::min<int>(t.hAlign, 2)]);
    // A positioned box is a flex container, so its content is placed with justify-content and
    // align-items and wrapping is set here. Table cells use vertical-align instead.
    if (box) {
        const char* jc[] = {"flex-start", "center", "flex-end"};
        css += QStringLiteral("justify-content:%1;align-items:%2;")
                   .arg(jc[std::min<int>(t.hAlign, 2)], jc[std::min<int>(t.vAlign, 2)]);
        if (t.wordWrap)
            css += "white-space:normal;";
        else
            css += "white-space:nowrap;";
    } else {
        const char* v[] = {"top", "middle", "bottom"};
        css += QStringLiteral("vertical-align:%1;").arg(v[std::min<int>(t.vAlign, 2)]);
    }
    // One border string, sized by frameWidth, is reused for every side named in the frame flags.
    const QString border = QStringLiteral("%1px solid #000;").arg(double(t.frameWidth));
    if (t.frame & Frame::Top) css += "border-top:" + border;
    if (t.frame & Frame::Left) css += "border-left:" + border;
    if (t.frame & Frame::Right) css += "border-right:" + border;
    if (t.frame & Frame::Bottom) css += "border-bottom:" + border;
    return css;
}

QString rtfText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Backslash and braces are RTF control characters and are escaped with a backslash.
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\line ";
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(short(u));
        }
    }
    return out;
}

QString rtfFontTable(const BuiltReport& report, QList<QString>& families) {
    for (const Font& f : report.fonts)
        if (!families.contains(f.family)) families << f.family;
    // With no fonts at all, Arial fills slot 0, so the \deff0 default font always exists.
    if (families.isEmpty()) families << "Arial";
    QString s = "{\\fonttbl";
    for (int i = 0; i < families.size(); ++i)
        s += QStringLiteral("{\\f%1\\f%2 %3;}")
                 .arg(i)
                 .arg(families[i].contains("Bookman") ? "roman" : "swiss", rtfText(families[i]));
    return s + "}\n";
}

} // namespace report
