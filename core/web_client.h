#pragma once
// The web-service client shared by the shell and the web modules.
//
// Every value in a query is percent-encoded (each byte outside the unreserved
// characters), so the service receives exactly what was typed. Requests are HTTP (an
// https base URL works as well), redirects are not followed, any status other than 2xx
// is an error; its message is the answer's "error" text when there is one (the service
// says what went wrong and what to do). Messages are Indonesian, say what the user should
// do and end with the technical detail in brackets, naming the URL without its query,
// which carries the token.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "answer.h"

namespace core {

using QueryPairs = std::vector<std::pair<QString, QString>>;

// Seconds to wait for the connection to be made; an unreachable server fails after it.
inline constexpr long kConnectTimeoutSeconds = 10;
// Seconds an open connection may stay silent before the request fails.
inline constexpr long kStallTimeoutSeconds = 60;

// UTF-8 bytes; A-Z a-z 0-9 - . _ ~ stay, every other byte becomes %XX (a blank %20).
QString percentEncode(const QString& value);

// A form field's value: ASCII letters and digits stay, a blank becomes "+", every other
// UTF-8 byte becomes %XX (upper-case hexadecimal).
QString formEncode(const QString& value);
// name=value& for every field in order: the values form-encoded, the names as they are,
// and an "&" after the last field too.
QByteArray formBody(const QueryPairs& fields);

// base + path + "?" + key=value pairs joined by "&", values percent-encoded ("&" instead
// of "?" when the path carries a query already).
QString buildUrl(const QString& base, const QString& path, const QueryPairs& pairs);

// The body of the answer, byte for byte. Throws WebError naming the URL path and what
// went wrong.
std::string httpGet(const QString& url);
// A POST of `fields` as an application/x-www-form-urlencoded body (formBody).
std::string httpPostForm(const QString& url, const QueryPairs& fields);
// Requests that do not wait for each other's answers (the lines of a save): sent in their
// order without waiting for each answer before sending the next, at most kInFlight at a
// time, each on a connection the thread keeps open for the next batch. `answered(i, body)`
// runs for each in their order, once it and every request before it were answered. The
// first request that fails, in their order, ends the batch: none after it is sent, those
// already sent are awaited, no answer from it on is handed over, and its failure is
// thrown as httpGet throws it.
inline constexpr int kInFlight = 4;
void httpGetInOrder(const std::vector<QString>& urls,
                    const std::function<void(size_t, std::string&&)>& answered);
// The requests of a thread share kept-alive connections; this closes them (a server
// that waits for its clients before it stops need not wait for this one).
void closeKeptConnection();

// The session of this process: the secret of the last X-Wivsar-Session answer header,
// kept in memory only and sent in that header with every later request (shell and
// module libraries share it through this library).
inline constexpr const char* kSessionHeader = "X-Wivsar-Session";
// Set ("save") on an answer refusing a request of a save that the service can no longer
// continue where it was (its lines were kept by another instance of the service, or before
// a restart): the whole save, sent again from its header under the same number, completes.
inline constexpr const char* kResendHeader = "X-Wivsar-Resend";
QString sessionSecret();
void setSessionSecret(const QString& secret);

// Copies a response body into a text byte for byte.
inline std::string streamToString(const std::string& body) {
    return body;
}

// One request as the system sends it: reads hosts, notoken and email of section
// serverjson afresh from wivsar.ini, then token, email, (namadb from the file when
// `withNamadb`), then `pairs` in their order. An empty hosts throws WebError naming
// the key. The answer's source is the path.
QString serviceUrl(const QString& path, const QueryPairs& pairs, bool withNamadb);
std::string fetchText(const QString& path, const QueryPairs& pairs, bool withNamadb);
Answer fetchJson(const QString& path, const QueryPairs& pairs, bool withNamadb);

// fetchJson for each of `requests` to one path, sent as httpGetInOrder sends them
// (wivsar.ini read once for all); `answered` gets each answer, in their order.
void fetchJsonInOrder(const QString& path, const std::vector<QueryPairs>& requests, bool withNamadb,
                      const std::function<void(size_t, const Answer&)>& answered);

// The form-post counterpart of fetchJson: hosts (read afresh) + path with no query; the
// body holds token, email, (namadb when `withNamadb`), then `fields`, as formBody writes
// them.
Answer postJson(const QString& path, const QueryPairs& fields, bool withNamadb);
// The same post's answer as text, for an answer read straight from it (readAnswerList).
std::string postText(const QString& path, const QueryPairs& fields, bool withNamadb);

} // namespace core
