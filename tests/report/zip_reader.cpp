/*
 * Finds one named member of a zip archive by reading the whole file into memory, locating the last
 * end-of-central-directory signature and walking the central directory entries in order. The first
 * entry whose name matches is read through its local header and returned as is when stored, or
 * inflated from raw deflate otherwise. Any open, lookup or inflate failure returns an empty array,
 * with found left false if it was given.
 */
#include "zip_reader.h"

#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace {
// Reads little-endian values, the byte order of every zip header field.
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
} // namespace

QByteArray readZipMember(const QString& zipFile, const QString& member, bool* found) {
    if (found) *found = false;
    QFile f(zipFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray zip = f.readAll();
    // The end-of-central-directory record, then the central directory.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0) return {};
    // In the end record, offset 16 holds where the central directory starts and offset 10 holds
    // how many entries it has.
    qsizetype at = u32(zip, eocd + 16);
    const int entries = u16(zip, eocd + 10);
    // The bound stops the walk before a 46-byte fixed entry header would run past the end of the
    // data.
    for (int i = 0; i < entries && at + 46 <= zip.size(); ++i) {
        const int method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20), size = u32(zip, at + 24);
        const int nameLen = u16(zip, at + 28), extraLen = u16(zip, at + 30),
                  commentLen = u16(zip, at + 32);
        const quint32 local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Skipping the entry's name, extra field and comment comes before the name check, so a
        // non-matching entry still lands the walk on the next header.
        at += 46 + nameLen + extraLen + commentLen;
        if (name != member) continue;
        // The data follows the 30-byte local header plus that header's own name and extra lengths,
        // which need not equal the central entry's lengths.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0) {
            if (found) *found = true;
            return raw;
        }
        QByteArray out(qsizetype(size), '\0');
        z_stream s{};
        // Negative window bits select raw deflate without a zlib header, the form zip members use.
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        s.avail_in = uInt(raw.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        // The output is sized to the recorded uncompressed size, so a single Z_FINISH call must
        // reach the stream end; anything short of Z_STREAM_END yields an empty result.
        s.avail_out = uInt(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) return {};
        if (found) *found = true;
        return out;
    }
    return {};
}
