/*
 * Saves a built report as a 40-byte header followed by a QDataStream payload, and reads it back.
 * The header holds a magic, a format version, the payload size and the SHA-1 of the payload.
 * Loading checks the header, the size and the hash before it reads any field. The fields are then
 * read in the order payloadOf writes them, with counts capped and font and format indices checked.
 * saveReport writes through writeWholeFile, and loadReport reads the header before the rest.
 */
#include "core/report/store/report_file.h"

#include "core/report/store/file_output.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

// The eight bytes that every file must start with.
constexpr char kMagic[8] = {'W', 'I', 'V', 'S', 'R', 'P', 'T', '\x1a'};
constexpr quint32 kVersion = 1;
// The header is 40 bytes: the version at byte 8, the size at byte 12 and the hash at byte 20.
constexpr int kHeaderSize = 8 + 4 + 8 + 20; // magic, version, payload size, SHA-1

// The field order here must match deserializeReport exactly. Qt_6_0 fixes the encoding so it does
// not follow the running Qt's default.
QByteArray payloadOf(const BuiltReport& r) {
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    // Paper and orientation are written as qint32 and read back only as 0 or 1.
    s << qint32(r.page.paper) << qint32(r.page.orientation) << r.builtAt;
    s << quint32(r.fonts.size());
    for (const Font& f : r.fonts)
        s << f.family << f.pointSize << f.bold << f.italic << f.underline;
    s << quint32(r.formats.size());
    for (const QString& f : r.formats)
        s << f;
    s << quint32(r.pages.size());
    for (const BuiltPage& p : r.pages) {
        s << quint32(p.texts.size());
        for (const TextItem& t : p.texts)
            s << t.x << t.y << t.width << t.height << t.text << t.font << t.hAlign << t.vAlign
              << t.frame << t.wordWrap << t.hasNumber << t.isDate << t.frameWidth << t.format
              << t.number;
        s << quint32(p.lines.size());
        for (const LineItem& l : p.lines)
            s << l.x1 << l.y1 << l.x2 << l.y2 << l.width;
    }
    return bytes;
}

[[noreturn]] void refuse(const QString& what, const QString& why) {
    // An empty `what` becomes "The data" in the message.
    throw ReportError(QStringLiteral("%1 is not a report file that can be loaded: %2")
                          .arg(what.isEmpty() ? QStringLiteral("The data") : what, why));
}

} // namespace

QByteArray serializeReport(const BuiltReport& report) {
    const QByteArray payload = payloadOf(report);
    QByteArray out;
    out.reserve(kHeaderSize + payload.size());
    out.append(kMagic, 8);
    QDataStream s(&out, QIODevice::Append);
    s.setVersion(QDataStream::Qt_6_0);
    // Written big-endian by QDataStream, giving 4 bytes of version and 8 bytes of size.
    s << kVersion << quint64(payload.size());
    out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
    out.append(payload);
    return out;
}

namespace {

// The size of the contents that the header announces; refuses a foreign or newer file.
quint64 payloadSize(const QByteArray& bytes, const QString& what) {
    // Data shorter than the header, or data that lacks the magic, is refused before anything else
    // is read.
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArray(kMagic, 8)))
        refuse(what, QStringLiteral("it was not written by this program"));
    // Bytes 8 to 19 hold the version and the payload size.
    QDataStream head(bytes.mid(8, 12));
    head.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    quint64 size = 0;
    head >> version >> size;
    if (version != kVersion)
        refuse(what, QStringLiteral("format version %1 is not known").arg(version));
    return size;
}

} // namespace

BuiltReport deserializeReport(const QByteArray& bytes, const QString& what) {
    const quint64 size = payloadSize(bytes, what);
    const QByteArray payload = bytes.mid(kHeaderSize);
    // The payload must be exactly the announced size and must hash to bytes 20 to 39.
    if (quint64(payload.size()) != size ||
        QCryptographicHash::hash(payload, QCryptographicHash::Sha1) != bytes.mid(20, 20))
        refuse(what, QStringLiteral("the file is damaged"));

    BuiltReport r;
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    qint32 paper = 0, orientation = 0;
    s >> paper >> orientation >> r.builtAt;
    // Any value other than 0 or 1 is refused before the enum casts.
    if (paper < 0 || paper > 1 || orientation < 0 || orientation > 1)
        refuse(what, QStringLiteral("the file is damaged"));
    r.page.paper = PaperSize(paper);
    r.page.orientation = Orientation(orientation);
    quint32 n = 0;
    s >> n;
    // Counts are capped at 65535, so a damaged count cannot ask for a huge list.
    r.fonts.resize(std::min<quint32>(n, 65535));
    for (Font& f : r.fonts)
        s >> f.family >> f.pointSize >> f.bold >> f.italic >> f.underline;
    s >> n;
    r.formats.resize(std::min<quint32>(n, 65535));
    for (QString& f : r.formats)
        s >> f;
    s >> n;
    // A stream that has already failed is refused here, before the page loop.
    if (s.status() != QDataStream::Ok) refuse(what, QStringLiteral("the file is damaged"));
    // Only the reservation is capped at 2^20; the loop itself runs over n and stops once the
    // stream fails.
    r.pages.reserve(std::min<quint32>(n, 1u << 20));
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        BuiltPage p;
        quint32 texts = 0;
        s >> texts;
        for (quint32 k = 0; k < texts && s.status() == QDataStream::Ok; ++k) {
            TextItem t;
            s >> t.x >> t.y >> t.width >> t.height >> t.text >> t.font >> t.hAlign >> t.vAlign >>
                t.frame >> t.wordWrap >> t.hasNumber >> t.isDate >> t.frameWidth >> t.format >>
                t.number;
            // Every text item's font and format index must fall inside the lists read above.
            if (t.font >= r.fonts.size() || t.format >= r.formats.size())
                refuse(what, QStringLiteral("the file is damaged"));
            p.texts.push_back(std::move(t));
        }
        quint32 lines = 0;
        s >> lines;
        for (quint32 k = 0; k < lines && s.status() == QDataStream::Ok; ++k) {
            LineItem l;
            s >> l.x1 >> l.y1 >> l.x2 >> l.y2 >> l.width;
            p.lines.push_back(l);
        }
        r.pages.push_back(std::move(p));
    }
    // Bytes left over after the last page mark the file as damaged too.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        refuse(what, QStringLiteral("the file is damaged"));
    return r;
}

void saveReport(const BuiltReport& report, const QString& path) {
    writeWholeFile(path, serializeReport(report));
}

BuiltReport loadReport(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a read error, not a damaged-file error.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot read %1: %2")
                              .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    const QString what = QFileInfo(path).absoluteFilePath();
    // The header first: a foreign, endless or huge file is refused before it is read.
    QByteArray bytes = file.read(kHeaderSize);
    const quint64 size = payloadSize(bytes, what);
    // Example: a header that announces 1000 bytes needs a file of exactly 1040 bytes. A sequential
    // device has no size to check, so it is refused.
    if (file.isSequential() || quint64(file.size()) != kHeaderSize + size)
        refuse(what, QStringLiteral("the file is damaged"));
    // Appended to the header so that deserializeReport checks the whole file again, hash included.
    bytes += file.readAll();
    return deserializeReport(bytes, what);
}

} // namespace report
