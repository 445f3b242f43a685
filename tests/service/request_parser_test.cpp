// The framing of requests, bytes in and request or refusal out: every head that RFC
// 9112 calls ambiguous is refused, so that no proxy in front reads the bytes as other
// requests than the service does; whole requests come out with their values decoded and
// the bytes of the next request left alone.
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "lib/request_parser.h"

using service::parseRequest;
using service::RequestParser;

namespace {

// Each case runs raw bytes through parseRequest and reads the outcome from `status`: an HTTP
// status for a refusal, or RequestParser::kRequest with `request` built and `used` counting the
// bytes it consumed. The decoding test puts a second request after each first one, so `used` must
// stop exactly at the first request's end. The piecewise test drives one RequestParser with put(),
// drops the consumed bytes, and collects the result with take(). kHead stops after the Host line
// without the blank line, so each case adds its own fields and its own closing CRLF.
const std::string kHead = "POST /p HTTP/1.1\r\nHost: t\r\n";

// The status tells the kind of refusal: 400 for framing, 413 for a body over the limit, 501 for an
// unsupported coding, 405 for the method, 414 for the target and 431 for the head.
TEST(RequestParser, AmbiguousHeadsAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"two different Content-Length",
         kHead + "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", 400},
        {"two equal Content-Length", kHead + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
         400},
        {"a Content-Length list", kHead + "Content-Length: 3, 3\r\n\r\nabc", 400},
        {"a signed Content-Length", kHead + "Content-Length: +3\r\n\r\nabc", 400},
        {"Content-Length then Transfer-Encoding",
         kHead + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"Transfer-Encoding then Content-Length",
         kHead + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n", 400},
        {"a blank before the colon", kHead + "Content-Length : 3\r\n\r\nabc", 400},
        {"a blank inside a header name", kHead + "Content Length: 3\r\n\r\nabc", 400},
        {"a tab before the colon", kHead + "Content-Length\t: 3\r\n\r\nabc", 400},
        {"an empty header name", kHead + ": 3\r\n\r\n", 400},
        {"a folded header line", kHead + "X-A: 1\r\n  folded\r\nContent-Length: 0\r\n\r\n", 400},
        {"a blank before the first header", "GET /p HTTP/1.1\r\n Host: t\r\n\r\n", 400},
        {"a bare LF inside the head", "GET /p HTTP/1.1\r\nHost: t\nX-A: 1\r\n\r\n", 400},
        {"bare LFs only", "GET /p HTTP/1.1\nHost: t\n\n", 400},
        {"a bare CR", "GET /p HTTP/1.1\r\nHost: t\rX-A: 1\r\n\r\n", 400},
        {"HTTP/1.1 without Host", "GET /p HTTP/1.1\r\n\r\n", 400},
        {"two Host headers", "GET /p HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"an absolute target", "GET http://t/p HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"an unknown version", "GET /p HTTP/1.2\r\nHost: t\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
        {"a control character in a value", kHead + "X-A: a\x01b\r\n\r\n", 400},
        {"a bad chunk size", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n",
         400},
        {"a chunk size that overflows",
         kHead + "Transfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\nab\r\n0\r\n\r\n", 400},
        {"a chunk without its CRLF",
         kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n0\r\n\r\n", 400},
        {"a chunk size with a blank",
         kHead + "Transfer-Encoding: chunked\r\n\r\n2 \r\nab\r\n0\r\n\r\n", 400},
        {"trailer fields", kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\nX-T: 1\r\n\r\n", 400},
        {"a chunk beyond the body limit",
         kHead + "Transfer-Encoding: chunked\r\n\r\n10001\r\n" + std::string(0x10001, 'x') +
             "\r\n0\r\n\r\n",
         413},
        {"chunks beyond the body limit together",
         kHead + "Transfer-Encoding: chunked\r\n\r\n8001\r\n" + std::string(0x8001, 'x') +
             "\r\n8001\r\n" + std::string(0x8001, 'x') + "\r\n0\r\n\r\n",
         413},
        {"a transfer coding other than chunked", kHead + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"chunked not alone", kHead + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
        {"two Transfer-Encoding headers",
         kHead + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a body beyond the limit", kHead + "Content-Length: 65537\r\n\r\n", 413},
        {"another method", "PUT /p HTTP/1.1\r\nHost: t\r\n\r\n", 405},
        {"a method in lower case", "get /p HTTP/1.1\r\nHost: t\r\n\r\n", 405},
        {"a target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n",
         414},
        {"a head too long", kHead + "X-A: " + std::string(17000, 'a') + "\r\n\r\n", 431},
    };
    // The sizes in the table assume the default limits. A declared or chunked body of 65537 bytes
    // is refused. Two chunks of 0x8001 (32769) bytes are refused only together, since 2 × 32769 =
    // 65538, which shows that the limit applies to the sum of the chunks.
    const service::HttpLimits limits;
    // The table runs in a single test, so `c.what` names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(parseRequest(c.bytes, limits).status, c.status) << c.what;
}

TEST(RequestParser, WholeRequestsComeOutDecoded) {
    const service::HttpLimits limits;
    // `next` is appended to every request, so `used` must equal the first request's size and leave
    // these bytes unread.
    const std::string next = "GET /next HTTP/1.1\r\nHost: t\r\n\r\n";
    // %5F decodes to '_' in the path and '+' to a space. %ZZ is not a valid escape and is kept as
    // written. "x" with no '=' and "nokant=" with an empty value still count as parameters.
    const std::string get =
        "GET /login/cek%5Fuser.php?userid=a%20b+c&paswrd=%ZZ&x&=y&nokant= HTTP/1.1\r\nHost: t\r\n"
        "X-Wivsar-Session: s1\r\n\r\n";
    auto parsed = parseRequest(get + next, limits);
    ASSERT_EQ(parsed.status, RequestParser::kRequest);
    EXPECT_EQ(parsed.used, get.size());
    const httplib::Request& r = *parsed.request;
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/login/cek_user.php");
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.get_param_value("userid"), "a b c");
    EXPECT_EQ(r.get_param_value("paswrd"), "%ZZ");
    EXPECT_TRUE(r.has_param("x"));
    EXPECT_TRUE(r.has_param("nokant"));
    // The header was sent as X-Wivsar-Session, so looking it up in lower case must still find it.
    EXPECT_EQ(r.get_header_value("x-wivsar-session"), "s1");

    // The body "token=T%2B1&namadb=C+" is exactly 21 bytes. Its values decode %2B to '+' and a
    // trailing '+' to a space.
    const std::string form = kHead + "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 21\r\n\r\ntoken=T%2B1&namadb=C+";
    parsed = parseRequest(form + next, limits);
    ASSERT_EQ(parsed.status, RequestParser::kRequest);
    EXPECT_EQ(parsed.used, form.size());
    EXPECT_EQ(parsed.request->get_param_value("token"), "T+1");
    EXPECT_EQ(parsed.request->get_param_value("namadb"), "C ");

    // The chunk extension ";ext=1" is skipped. Chunks of 3 and 2 bytes join to "abcde", then the
    // last chunk and an empty trailer section end the body.
    const std::string chunked = kHead + "Transfer-Encoding: chunked\r\n\r\n"
                                        "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
    parsed = parseRequest(chunked + next, limits);
    ASSERT_EQ(parsed.status, RequestParser::kRequest);
    EXPECT_EQ(parsed.used, chunked.size());
    EXPECT_EQ(parsed.request->body, "abcde");

    const std::string old = "GET /p HTTP/1.0\r\n\r\n"; // HTTP/1.0 needs no Host
    EXPECT_EQ(parseRequest(old, limits).status, RequestParser::kRequest);
}

// Bytes that arrive in pieces: nothing is decided before the head is whole, a refusal
// as soon as a piece shows it, and the same request whichever way the bytes were cut.
TEST(RequestParser, BytesInPieces) {
    const service::HttpLimits limits;
    // With Expect: 100-continue, awaitsContinue() should turn true once the head is whole and
    // before any body byte arrives.
    const std::string request = kHead + "Content-Length: 5\r\nExpect: 100-continue\r\n\r\nabcde";
    RequestParser parser(limits);
    std::string buffered;
    int status = RequestParser::kMore;
    bool continued = false;
    // Feeding one byte at a time is the finest cut possible, so the head and the body both arrive
    // split at every position.
    for (char c : request) {
        buffered += c;
        size_t used = 0;
        // put() reports in `used` how much of `buffered` it took. Erasing that part keeps only
        // unread bytes for the next call.
        status = parser.put(buffered, used);
        buffered.erase(0, used);
        // The flag is latched because awaitsContinue() may hold only between the head and the
        // body.
        continued = continued || parser.awaitsContinue();
        if (status != RequestParser::kMore) break;
    }
    ASSERT_EQ(status, RequestParser::kRequest);
    EXPECT_TRUE(continued);
    // An empty buffer shows that every byte, the body included, was consumed by the request.
    EXPECT_TRUE(buffered.empty());
    EXPECT_EQ(parser.take().body, "abcde");

    size_t used = 0;
    // A fresh parser is used, since the first one has already delivered its request.
    RequestParser other(limits);
    EXPECT_EQ(other.put("GET /p HTTP/1.1\r\nHost: t\nX", used), 400); // before the head ends
}

} // namespace
