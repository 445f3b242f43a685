#pragma once
// The framing of HTTP/1.1 requests: Boost.Beast's request parser, held to RFC 9112
// strictly, so that the service and a proxy in front of it never read one stream of
// bytes as different requests. Whatever is ambiguous is refused with 400 (the
// connection is then closed): two Content-Length headers (equal or not) or one that is
// a list, Transfer-Encoding beside Content-Length, a blank before a header's colon or
// inside its name, a folded header line, a line ended by a bare LF, HTTP/1.1 without
// exactly one Host, a bad or oversized chunk size, trailer fields. A transfer coding
// other than chunked alone is refused with 501. The limits of HttpLimits give 414,
// 431 and 413, a method other than GET and POST 405.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "http_server.h"

namespace httplib {
struct Request;
} // namespace httplib

namespace service {

// Reads one request after another from the front of a connection's buffered bytes.
class RequestParser {
  public:
    explicit RequestParser(const HttpLimits& limits);
    ~RequestParser();
    RequestParser(const RequestParser&) = delete;
    RequestParser& operator=(const RequestParser&) = delete;

    static constexpr int kMore = 0;    // needs more bytes
    static constexpr int kRequest = 1; // a whole request: take() it
    // Reads from `bytes`, the connection's buffered bytes from the first one not used
    // yet; `used` tells how many of them it took (the caller drops them). kMore,
    // kRequest, or the HTTP status refusing the request.
    int put(std::string_view bytes, size_t& used);
    // The head was read and the client waits for "100 Continue" before its body.
    bool awaitsContinue() const;
    // The request read whole, its query and form values percent-decoded; the parser
    // then reads the next one.
    httplib::Request take();

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The first request in `bytes`: its status (RequestParser's), the request when it is
// whole, and the bytes it took.
struct ParsedRequest {
    int status = RequestParser::kMore;
    std::shared_ptr<httplib::Request> request;
    size_t used = 0;
};
ParsedRequest parseRequest(std::string_view bytes, const HttpLimits& limits);

// `text` with every "%XX" decoded (a "%" without two hexadecimal digits stays as it
// is); `plusIsSpace`: "+" stands for a blank, as in query and form values.
std::string percentDecoded(std::string_view text, bool plusIsSpace);

} // namespace service
