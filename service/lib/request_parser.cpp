/*
 * Frames requests from a connection's buffered bytes in two passes. First, Impl::scanHead walks
 * the raw head byte by byte to enforce line endings and size limits before Beast parses anything.
 * Then Beast's parser consumes the bytes, and checkHead applies the service's own rules once the
 * header is done. put drives both passes. take turns the finished message into an
 * httplib::Request, decoding path, query and form pairs, and resets Impl so the same object reads
 * the next request. Because put uses no bytes until the head is whole, the offsets kept in Impl
 * stay valid while the caller's buffer grows.
 */
#include "request_parser.h"

#include <algorithm>
#include <optional>

#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <httplib.h>

namespace service {
namespace {

namespace http = boost::beast::http;

constexpr int kBadRequest = 400;

// Compares ASCII letters without regard to case; lengths must match first.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view view(boost::beast::string_view s) {
    return {s.data(), s.size()};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "key=value&..." into `params`, both sides decoded; pairs without a key are skipped.
void addPairs(std::string_view text, httplib::Params& params) {
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        const size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        if (key.empty()) continue;
        params.emplace(
            percentDecoded(key, true),
            percentDecoded(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1),
                           true));
    }
}

// An oversized header gives 431 and an oversized body 413; any other parser error gives 400.
int statusOf(const boost::beast::error_code& ec) {
    if (ec == http::error::header_limit) return 431;
    if (ec == http::error::body_limit) return 413;
    return kBadRequest;
}

} // namespace

// With plusIsSpace, "a%2Bb+c" becomes "a+b c", while "%4" and "%zz" stay as they are. Decoded
// bytes are not checked here.
std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

struct RequestParser::Impl {
    HttpLimits limits;
    std::optional<http::request_parser<http::string_body>> parser;
    // What the head's own checks saw of the bytes so far (the parser takes no byte of
    // the head before it is whole, so the offsets hold until then).
    size_t scanned = 0;
    // Counts the LFs seen, including the request line's and the blank line's.
    size_t lines = 0;
    size_t firstLineEnd = 0; // 0 while the request line goes on
    size_t headEnd = 0;      // 0 until the blank line after the headers
    bool headChecked = false;
    // The number of fields when the head was checked; put compares it after the body to detect
    // trailer fields.
    size_t headFields = 0;

    explicit Impl(const HttpLimits& l) : limits(l) { reset(); }

    // Each request gets a fresh Beast parser with the limits applied again, and all scan offsets
    // start over.
    void reset() {
        parser.emplace();
        parser->header_limit(std::uint32_t(limits.maxHeaderBytes));
        parser->body_limit(std::uint64_t(limits.maxBody));
        scanned = lines = firstLineEnd = headEnd = headFields = 0;
        headChecked = false;
    }

    // The limits of the head, and what the parser would let pass: a bare LF, and a line
    // that starts with a blank (a folded header, or a blank before the first header).
    int scanHead(std::string_view bytes) {
        // `scanned` resumes where the last call stopped, so across calls each byte is looked at
        // once. The loop ends at the blank line or at the first fault.
        bool malformed = false;
        for (; scanned < bytes.size() && !headEnd && !malformed; ++scanned) {
            const char c = bytes[scanned];
            if (c == '\n') {
                if (scanned == 0 || bytes[scanned - 1] != '\r') {
                    malformed = true;
                    break;
                }
                ++lines;
                if (!firstLineEnd) firstLineEnd = scanned;
                // For "...x\r\n\r\n", the final LF is preceded by CR, LF and CR, so headEnd points
                // just past it.
                if (scanned >= 3 && bytes[scanned - 2] == '\n' && bytes[scanned - 3] == '\r')
                    headEnd = scanned + 1; // the blank line
            } else if ((c == ' ' || c == '\t') && scanned > 0 && bytes[scanned - 1] == '\n') {
                malformed = true;
                break;
            }
        }
        // The request line may exceed the target limit by 32 bytes for the method, blanks and
        // version. For example, with a maxTarget of 2048, a line of 2081 bytes gives 414.
        const size_t firstLine = firstLineEnd ? firstLineEnd : scanned;
        if (firstLine > limits.maxTarget + 32) return 414;
        // Until the blank line is seen, all buffered bytes count, so a head that never ends is
        // refused once it outgrows the limit. The size checks come before `malformed`, so an
        // oversized head gets 414 or 431 even when it is also malformed.
        if ((headEnd ? headEnd : bytes.size()) > limits.maxHeaderBytes) return 431;
        // The +2 allows for the request line and the blank line: with 100 headers allowed, 103 LFs
        // are refused.
        if (lines > size_t(limits.maxHeaders) + 2) return 431;
        if (malformed) return kBadRequest;
        return kMore;
    }

    // What the parser accepts but this service refuses, once the head is read.
    int checkHead() {
        const auto& m = parser->get();
        const std::string_view target = view(m.target());
        // Only an origin-form target is accepted, so "*" and absolute URLs get 400.
        if (target.empty() || target.front() != '/') return kBadRequest;
        if (target.size() > limits.maxTarget) return 414;
        if (m.method() != http::verb::get && m.method() != http::verb::post) return 405;
        const auto count = [&](http::field f) {
            return size_t(std::count_if(m.begin(), m.end(),
                                        [f](const auto& field) { return field.name() == f; }));
        };
        const size_t hosts = count(http::field::host);
        // HTTP/1.0 may omit Host, but HTTP/1.1 needs exactly one.
        if (hosts > 1 || (m.version() == 11 && hosts == 0)) return kBadRequest;
        const size_t lengths = count(http::field::content_length);
        if (lengths > 1) return kBadRequest;
        if (lengths == 1) {
            const std::string_view length = view(m[http::field::content_length]);
            // Digits only, up to 12 of them, so a list such as "5, 5", a sign or an empty value
            // gives 400.
            if (length.empty() || length.size() > 12 ||
                length.find_first_not_of("0123456789") != std::string_view::npos)
                return kBadRequest;
        }
        const size_t codings = count(http::field::transfer_encoding);
        if (codings > 0) {
            if (lengths > 0) return kBadRequest;
            // Only one Transfer-Encoding header whose value is "chunked" in any case passes;
            // "gzip, chunked" gives 501.
            if (codings > 1 || !equalsNoCase(view(m[http::field::transfer_encoding]), "chunked"))
                return 501;
        }
        headFields = size_t(std::distance(m.begin(), m.end()));
        return kMore;
    }
};

RequestParser::RequestParser(const HttpLimits& limits) : d_(std::make_unique<Impl>(limits)) {}

RequestParser::~RequestParser() = default;

// Until the head is whole, only scanHead runs and `used` stays 0, so the caller keeps every byte.
int RequestParser::put(std::string_view bytes, size_t& used) {
    Impl& d = *d_;
    used = 0;
    if (!d.headEnd) {
        const int status = d.scanHead(bytes);
        if (status != kMore || !d.headEnd) return status;
    }
    auto& parser = *d.parser;
    while (!parser.is_done() && used < bytes.size()) {
        boost::beast::error_code ec;
        const size_t n =
            parser.put(boost::asio::const_buffer(bytes.data() + used, bytes.size() - used), ec);
        used += n;
        if (ec == http::error::need_more) break;
        if (ec) return statusOf(ec);
        if (parser.is_header_done() && !d.headChecked) {
            d.headChecked = true;
            if (const int status = d.checkHead(); status != kMore) return status;
            // Eager parsing is switched on only after checkHead, so the head is judged before any
            // body byte is parsed.
            parser.eager(true);
        }
        // No bytes were taken and there was no error, so the loop stops instead of spinning.
        if (n == 0) break;
    }
    if (!parser.is_done()) {
        // A chunk line longer than all the room a request may take.
        if (bytes.size() - used > d.limits.maxHeaderBytes + d.limits.maxBody) return kBadRequest;
        return kMore;
    }
    // Trailer fields after the last chunk: nothing here reads them, so none is taken.
    if (size_t(std::distance(parser.get().begin(), parser.get().end())) != d.headFields)
        return kBadRequest;
    return kRequest;
}

// True only between the head check and the end of the body, and only for an Expect of
// "100-continue" in any case.
bool RequestParser::awaitsContinue() const {
    const auto& parser = *d_->parser;
    return d_->headChecked && !parser.is_done() &&
           equalsNoCase(view(parser.get()[http::field::expect]), "100-continue");
}

// Call only after put returned kRequest. Query pairs are added before form pairs. A Content-Type
// is matched by prefix, so "application/x-www-form-urlencoded; charset=UTF-8" also counts as a
// form.
httplib::Request RequestParser::take() {
    auto& m = d_->parser->get();
    httplib::Request r;
    r.method = std::string(view(m.method_string()));
    r.target = std::string(view(m.target()));
    r.version = m.version() == 11 ? "HTTP/1.1" : "HTTP/1.0";
    for (const auto& field : m)
        r.headers.emplace(std::string(view(field.name_string())), std::string(view(field.value())));
    const size_t question = r.target.find('?');
    r.path = percentDecoded(std::string_view(r.target).substr(0, question), false);
    r.body = std::move(m.body());
    if (question != std::string::npos)
        addPairs(std::string_view(r.target).substr(question + 1), r.params);
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    const std::string_view type = view(m[http::field::content_type]);
    if (r.method == "POST" &&
        equalsNoCase(type.substr(0, std::min(type.size(), kForm.size())), kForm))
        addPairs(r.body, r.params);
    // The body was moved out first, since reset discards the parser and its message.
    d_->reset();
    return r;
}

// Reads from a single buffer with a parser used once; `request` is set only when put returned
// kRequest.
ParsedRequest parseRequest(std::string_view bytes, const HttpLimits& limits) {
    RequestParser parser(limits);
    ParsedRequest parsed;
    parsed.status = parser.put(bytes, parsed.used);
    if (parsed.status == RequestParser::kRequest)
        parsed.request = std::make_shared<httplib::Request>(parser.take());
    return parsed;
}

} // namespace service
