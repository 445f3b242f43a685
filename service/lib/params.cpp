/*
 * Reads and checks the values of an HTTP request. Each Params accessor takes the first value of
 * its key from the httplib request and refuses bytes that are not valid UTF-8 or that hold control
 * characters. It then converts the value to text, a code, a month/day/year date, an amount, a
 * whole number or a Y/T flag. Every failure throws a 400 badRequest naming the key. Amounts and
 * whole numbers are parsed straight from the bytes with std::from_chars.
 */
#include "params.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <QRegularExpression>
#include <httplib.h>

#include "http_error.h"

namespace service {

bool parseMonthDayYear(const QString& text, QDate& date) {
    // The separator must repeat (backreference \2). For example, "3/7/2024" gives 7 March 2024 and
    // "3/7-2024" does not match. "2/30/2024" matches but leaves an invalid date and returns false.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})\\s*$"));
    QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return false;
    date = QDate(m.captured(4).toInt(), m.captured(1).toInt(), m.captured(3).toInt());
    return date.isValid();
}

namespace {

// The values almost every request sends are read from the bytes as sent, without a
// conversion or a regular expression; only ASCII digits and blanks count.
bool isBlank(char c) {
    // Space, plus tab through carriage return (0x09 to 0x0D).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view unblanked(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The count of digits at the start of `s`.
size_t digits(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9')
        ++n;
    return n;
}

// -?\d{1,15}([.,]\d{1,10})? between blanks. `exact`: the digits, without the zeros that
// lead the whole part or end the fraction, are at most kAmountDigits, so that the
// amount column (a double) holds the value as sent.
bool amountOf(std::string_view text, double& value, bool* exact = nullptr) {
    // For example, "-0012,500": the whole part "0012" counts 2 significant digits and the fraction
    // "5" one more, so 3. plain becomes "-0012.500" because from_chars only takes a point, and the
    // value is -12.5. A lone "-" or a leading "+" fails.
    const std::string_view s = unblanked(text);
    size_t at = !s.empty() && s.front() == '-';
    const size_t whole = digits(s.substr(at));
    if (whole < 1 || whole > 15) return false;
    std::string_view wholeDigits = s.substr(at, whole);
    while (wholeDigits.size() > 1 && wholeDigits.front() == '0')
        wholeDigits.remove_prefix(1);
    size_t significant = wholeDigits == "0" ? 0 : wholeDigits.size();
    at += whole;
    std::string plain(s.substr(0, at));
    if (at < s.size()) {
        if (s[at] != '.' && s[at] != ',') return false;
        const size_t fraction = digits(s.substr(at + 1));
        // The fraction must run to the end, so "1.5x" and "1." are refused.
        if (fraction < 1 || fraction > 10 || at + 1 + fraction != s.size()) return false;
        plain += '.';
        plain += s.substr(at + 1);
        std::string_view fractionDigits = s.substr(at + 1, fraction);
        while (!fractionDigits.empty() && fractionDigits.back() == '0')
            fractionDigits.remove_suffix(1);
        if (significant == 0) // 0.0012: the zeros after the point only place the 12
            while (!fractionDigits.empty() && fractionDigits.front() == '0')
                fractionDigits.remove_prefix(1);
        significant += fractionDigits.size();
    }
    if (exact) *exact = significant <= size_t(kAmountDigits);
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return error == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
}

// \d{1,9} between blanks
bool wholeNumberOf(std::string_view text, int& value) {
    const std::string_view s = unblanked(text);
    // Nine digits at most always fit an int (999999999), so the from_chars result needs no check.
    // A sign is refused.
    if (s.empty() || s.size() > 9 || digits(s) != s.size()) return false;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return true;
}

} // namespace

// Unlike Params::amount, this allows negatives and any number of significant digits.
bool parseAmount(const QString& text, double& value) {
    const QByteArray bytes = text.toUtf8();
    return amountOf(std::string_view(bytes.data(), size_t(bytes.size())), value);
}

// 0xC0 and 0xC1 are refused as lead bytes, because they only start overlong two-byte forms. Leads
// above 0xF4 would encode beyond U+10FFFF, and a stray continuation byte (0x80 to 0xBF) cannot
// lead.
bool isCleanText(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        int more = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Every continuation byte must exist: the last one sits at i + more.
        if (i + more >= bytes.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // overlong forms, surrogates, beyond Unicode, C1 control characters
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp <= 0x9F))
            return false;
        i += more + 1;
    }
    return true;
}

namespace {

// Characters as the database counts them: a character outside the BMP is one, not two.
qsizetype characters(const QString& value) {
    // For example, "a" followed by one emoji is 3 UTF-16 units with one high surrogate, so it
    // counts 2.
    qsizetype n = value.size();
    for (QChar c : value)
        n -= c.isHighSurrogate();
    return n;
}

} // namespace

bool Params::has(const char* key) const {
    return request_.has_param(key);
}

// lower_bound on the multimap finds the first of repeated values, so a key sent twice yields its
// first value.
const std::string& Params::raw(const char* key) const {
    // the first of the key's values
    const auto it = request_.params.lower_bound(key);
    if (it == request_.params.end() || it->first != key)
        throw badRequest(
            QStringLiteral(
                "Data permintaan tidak lengkap; ulangi dari program. (kunci %1 tidak ada)")
                .arg(key));
    if (!isCleanText(it->second))
        throw badRequest(QStringLiteral("Isian memuat karakter yang tidak sah; perbaiki lalu "
                                        "ulangi. (kunci %1: UTF-8 tidak sah atau karakter kendali)")
                             .arg(key));
    return it->second;
}

QString Params::text(const char* key) const {
    return QString::fromStdString(raw(key));
}

// Once over the limit, all trailing spaces go, not just the excess. With a limit of 5, "abc   "
// becomes "abc", while "abcdef" is refused.
QString Params::text(const char* key, int maxLength) const {
    QString value = text(key);
    // Trailing blanks are kept when they fit; a CHAR column would pad anyway.
    if (characters(value) > maxLength)
        while (value.endsWith(' '))
            value.chop(1);
    if (characters(value) > maxLength)
        throw badRequest(QStringLiteral("Isian terlalu panjang; perpendek lalu ulangi. (kunci %1: "
                                        "paling banyak %2 karakter)")
                             .arg(key)
                             .arg(maxLength));
    return value;
}

QString Params::code(const char* key, int maxLength) const {
    // Blanks at both ends are dropped before the length is counted.
    QString value = text(key).trimmed();
    if (characters(value) > maxLength)
        throw badRequest(QStringLiteral("Isian terlalu panjang; perpendek lalu ulangi. (kunci %1: "
                                        "paling banyak %2 karakter)")
                             .arg(key)
                             .arg(maxLength));
    return value;
}

QDate Params::date(const char* key) const {
    QDate date;
    if (!parseMonthDayYear(text(key), date))
        throw badRequest(QStringLiteral("Tanggal tidak sah; isi tanggal yang benar lalu ulangi. "
                                        "(kunci %1: tanggal mm/dd/yyyy)")
                             .arg(key));
    return date;
}

double Params::amount(const char* key) const {
    double value = 0;
    bool exact = true;
    // Parsing fails the same way as a negative, so both get the message about below zero. Too many
    // significant digits gets its own message.
    if (!amountOf(raw(key), value, &exact) || value < 0)
        throw badRequest(QStringLiteral("Jumlah tidak boleh kurang dari nol; perbaiki lalu ulangi. "
                                        "(kunci %1: jumlah tidak di bawah nol)")
                             .arg(key));
    if (!exact)
        throw badRequest(QStringLiteral("Jumlah %1 punya lebih dari %2 angka: tulis jumlah yang "
                                        "lebih pendek (%1)")
                             .arg(key)
                             .arg(kAmountDigits));
    return value;
}

int Params::wholeNumber(const char* key) const {
    int value = 0;
    if (!wholeNumberOf(raw(key), value))
        throw badRequest(
            QStringLiteral(
                "Isian harus bilangan bulat; perbaiki lalu ulangi. (kunci %1: bilangan bulat)")
                .arg(key));
    return value;
}

QString Params::flag(const char* key) const {
    // Only an upper-case "Y" or "T" after trimming passes.
    QString value = text(key).trimmed();
    if (value != QLatin1String("Y") && value != QLatin1String("T"))
        throw badRequest(
            QStringLiteral("Isian harus Y atau T; perbaiki lalu ulangi. (kunci %1: Y atau T)")
                .arg(key));
    return value;
}

} // namespace service
