/*
 * Writes JSON straight into a caller's string, one token at a time. The first_ flag tracks whether
 * the innermost array or object already has an entry, so open() and key() know whether a comma
 * must come first. Texts either go in unchanged or pass through nlohmann-json's escaping. For
 * example, beginObject(), text("a","x"), whole("b",2), endObject() appends {"a":"x","b":2}.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>

#include <QString>
#include <nlohmann/json.hpp>

namespace service {

namespace {

// Printable ASCII with nothing to escape: written as it is.
bool plain(std::string_view s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes, non-ASCII, quotes and backslashes all take the escaping path in quoted().
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

} // namespace

void JsonText::open(char bracket) {
    if (!first_) out_ += ',';
    out_ += bracket;
    first_ = true;
}

void JsonText::close(char bracket) {
    out_ += bracket;
    // Clearing first_ makes the next sibling in the enclosing container get a comma.
    first_ = false;
}

void JsonText::beginArray(std::string_view name) {
    key(name);
    out_ += '[';
    // No comma check here, because key() already placed one.
    first_ = true;
}

void JsonText::key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    quoted(name);
    out_ += ':';
}

void JsonText::quoted(std::string_view value) {
    if (plain(value)) {
        out_ += '"';
        out_ += value;
        out_ += '"';
        return;
    }
    // Through a QString, as the answers' texts come, so that a stray byte is replaced
    // the same way.
    const std::string text = QString::fromUtf8(value.data(), qsizetype(value.size())).toStdString();
    // The replace handler substitutes invalid UTF-8 instead of throwing; with ensure_ascii false,
    // non-ASCII stays as UTF-8 bytes.
    out_ += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonText::text(std::string_view name, std::string_view value) {
    key(name);
    quoted(value);
}

void JsonText::trimmed(std::string_view name, std::string_view value) {
    key(name);
    if (!plain(value)) {
        // Unicode blanks and invalid bytes as a QString sees them.
        quoted(QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed().toStdString());
        return;
    }
    // On the plain path only spaces are stripped, since plain() already rejects tabs and other
    // control bytes.
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    quoted(value);
}

void JsonText::number(std::string_view name, double value) {
    key(name);
    // NaN and infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    char buffer[64];
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, end);
}

void JsonText::whole(std::string_view name, long long value) {
    key(name);
    // 24 bytes holds any long long, whose longest form is 20 characters with the sign.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

} // namespace service
