#include "web_client.h"

#include <memory>
#include <mutex>

#include <QStringList>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "error.h"
#include "ini_file.h"

namespace core {
namespace {

const QString kSection = QStringLiteral("serverjson");

// A path or URL without its query.
QString pathOnly(const QString& path) {
    return path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
}

// The URL as messages show it: without the query (it carries the token and passwords)
// and without any user name or password before the host.
QString shownUrl(const QString& url) {
    QString shown = pathOnly(url);
    const int scheme = shown.indexOf(QStringLiteral("://"));
    const int at = shown.indexOf('@');
    const int slash = shown.indexOf('/', scheme < 0 ? 0 : scheme + 3);
    if (scheme >= 0 && at > scheme && (slash < 0 || at < slash))
        shown.remove(scheme + 3, at - scheme - 2);
    return shown;
}

void initialiseOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw WebError(QStringLiteral("Koneksi ke layanan web tidak dapat dimulai. Tutup lalu "
                                      "jalankan lagi program ini. (libcurl: %1)")
                           .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

std::mutex sessionMutex;
QString& heldSession() {
    static QString secret;
    return secret;
}

// The value of header `name` when `line` is that header; null otherwise.
QByteArray headerValue(const QByteArray& line, const char* name) {
    const QByteArray prefix = QByteArray(name) + ':';
    if (line.size() <= prefix.size() ||
        line.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return {};
    return line.mid(prefix.size()).trimmed();
}

// Takes a new session secret from an answer header line, and notes the service's asking
// for a save to be sent again (`resend`: the transfer's flag).
std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* resend) {
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const QString secret = QString::fromLatin1(headerValue(line, kSessionHeader));
    if (!secret.isEmpty()) setSessionSecret(secret);
    if (headerValue(line, kResendHeader) == "save") *static_cast<bool*>(resend) = true;
    return size * count;
}

// The refusal's own words: the "error" text of a JSON answer, if any.
QString errorText(const std::string& body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("error") || !json["error"].is_string()) return {};
    return QString::fromStdString(json["error"].get<std::string>()).left(300);
}

// Each thread keeps one easy handle between its transfers: the handle keeps its
// connection to the service open, so the requests of an operation (and the next
// operation) go over one kept-alive connection instead of connecting each time.
struct CleanupHandle {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
std::unique_ptr<CURL, CleanupHandle>& spareHandle() {
    thread_local std::unique_ptr<CURL, CleanupHandle> spare;
    return spare;
}

CURL* takeHandle() {
    CURL* handle = spareHandle().release();
    return handle ? handle : curl_easy_init();
}

// Back to the thread's spare, with its options cleared (they point into the finished
// transfer); the connections it holds stay open. A second handle (a transfer inside
// another) is closed.
struct ReturnHandle {
    void operator()(CURL* handle) const {
        auto& spare = spareHandle();
        if (spare) {
            curl_easy_cleanup(handle);
            return;
        }
        curl_easy_reset(handle);
        spare.reset(handle);
    }
};

// One transfer: borrows the thread's easy handle, owns its header list and buffers.
class Request {
  public:
    explicit Request(const QString& url) : shown_(shownUrl(url)), url_(url.toUtf8()) {
        initialiseOnce();
        handle_.reset(takeHandle());
        if (!handle_)
            throw WebError(QStringLiteral("Koneksi ke layanan web tidak dapat dimulai. Tutup lalu "
                                          "jalankan lagi program ini. (%1)")
                               .arg(shown_));
        set(CURLOPT_ERRORBUFFER, errors_);
        set(CURLOPT_URL, url_.constData());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        set(CURLOPT_NOSIGNAL, 1L);
        // A server that accepts the connection and then stalls must not hang the window
        // for ever: give up when nothing arrives for the stall limit.
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, kStallTimeoutSeconds);
        set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_WRITEFUNCTION, &collect);
        set(CURLOPT_WRITEDATA, &body_);
        set(CURLOPT_HEADERFUNCTION, &readHeader);
        set(CURLOPT_HEADERDATA, &resendSave_);
        const QString secret = sessionSecret();
        if (!secret.isEmpty()) addHeader(QByteArray(kSessionHeader) + ": " + secret.toLatin1());
    }

    void addHeader(const QByteArray& header) {
        curl_slist* more = curl_slist_append(headers_.get(), header.constData());
        if (!more)
            throw WebError(QStringLiteral("Memori tidak cukup untuk menghubungi layanan web. "
                                          "Tutup program lain, lalu ulangi. (%1)")
                               .arg(shown_));
        headers_.release();
        headers_.reset(more);
        set(CURLOPT_HTTPHEADER, headers_.get());
    }

    void postForm(const QByteArray& form) {
        form_ = form;
        for (const char* header : {"Content-Type: application/x-www-form-urlencoded", "Expect:"})
            addHeader(header);
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDS, form_.constData());
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(form_.size()));
    }

    std::string perform() {
        errors_[0] = '\0';
        const CURLcode result = curl_easy_perform(handle_.get());
        if (result != CURLE_OK) {
            const QString detail = errors_[0] ? QString::fromUtf8(errors_)
                                              : QString::fromUtf8(curl_easy_strerror(result));
            throw WebError(QStringLiteral("Layanan web tidak dapat dihubungi. Periksa jaringan, "
                                          "lalu ulangi. (%1: %2)")
                               .arg(shown_, detail),
                           0, true);
        }
        long status = 0;
        check(curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status));
        const QString code = QString::number(status);
        if (status >= 300 && status < 400)
            throw WebError(QStringLiteral("Alamat layanan web dialihkan ke tempat lain. Perbaiki "
                                          "kunci hosts di bagian serverjson pada wivsar.ini. "
                                          "(%1: HTTP %2, pengalihan tidak diikuti)")
                               .arg(shown_, code),
                           status, false);
        if (status < 200 || status >= 300)
            throw WebError(refusal(status), status, false, resendSave_);
        return std::move(body_);
    }

  private:
    // A refusal: the service's own words say what went wrong and what to do.
    QString refusal(long status) const {
        const QString why = errorText(body_);
        const QString detail = QStringLiteral(" (%1: HTTP %2)").arg(shown_).arg(status);
        if (!why.isEmpty()) return why + detail;
        if (status >= 500)
            return QStringLiteral("Layanan web sedang bermasalah. Ulangi sebentar lagi; bila "
                                  "tetap gagal, hubungi pengelola sistem.") +
                   detail;
        return QStringLiteral("Layanan web menolak permintaan. Hubungi pengelola sistem.") + detail;
    }

    template <typename T> void set(CURLoption option, T value) {
        check(curl_easy_setopt(handle_.get(), option, value));
    }
    void check(CURLcode result) {
        if (result != CURLE_OK)
            throw WebError(QStringLiteral("Permintaan ke layanan web tidak dapat disiapkan. "
                                          "Hubungi pengelola sistem. (%1: %2)")
                               .arg(shown_, QString::fromUtf8(curl_easy_strerror(result))));
    }

    QString shown_;
    QByteArray url_;
    QByteArray form_;
    std::string body_;
    bool resendSave_ = false;
    char errors_[CURL_ERROR_SIZE] = {};
    // Declared last so that they go first: the handle refers to the buffers above.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_{nullptr,
                                                                         &curl_slist_free_all};
    std::unique_ptr<CURL, ReturnHandle> handle_;
};

struct ServiceSettings {
    QString hosts, token, email, namadb;
};

// Read afresh at every request, so an edit of the file counts from the next one.
ServiceSettings serviceSettings() {
    IniFile ini;
    ServiceSettings s{ini.readString(kSection, QStringLiteral("hosts")),
                      ini.readString(kSection, QStringLiteral("notoken")),
                      ini.readString(kSection, QStringLiteral("email")),
                      ini.readString(kSection, QStringLiteral("namadb"))};
    if (s.hosts.isEmpty())
        throw WebError(QStringLiteral("Alamat layanan web belum diisi. Isi kunci hosts di bagian "
                                      "serverjson pada %1.")
                           .arg(ini.path()));
    return s;
}

// What every request of the system carries first: token, email and, when asked, namadb.
QueryPairs sessionPairs(const ServiceSettings& s, bool withNamadb) {
    QueryPairs pairs{{QStringLiteral("token"), s.token}, {QStringLiteral("email"), s.email}};
    if (withNamadb) pairs.emplace_back(QStringLiteral("namadb"), s.namadb);
    return pairs;
}

} // namespace

QString sessionSecret() {
    std::lock_guard lock(sessionMutex);
    return heldSession();
}

void setSessionSecret(const QString& secret) {
    std::lock_guard lock(sessionMutex);
    heldSession() = secret;
}

QString percentEncode(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

QString formEncode(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9')) {
            out += QLatin1Char(ch);
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

QByteArray formBody(const QueryPairs& fields) {
    QString body;
    for (const auto& [name, value] : fields)
        body += name + '=' + formEncode(value) + '&';
    return body.toUtf8();
}

QString buildUrl(const QString& base, const QString& path, const QueryPairs& pairs) {
    QString url = base + path;
    QChar joint = url.contains('?') ? '&' : '?';
    for (const auto& [key, value] : pairs) {
        url += joint + key + '=' + percentEncode(value);
        joint = '&';
    }
    return url;
}

void closeKeptConnection() {
    spareHandle().reset();
}

std::string httpGet(const QString& url) {
    return Request(url).perform();
}

std::string httpPostForm(const QString& url, const QueryPairs& fields) {
    Request request(url);
    request.postForm(formBody(fields));
    return request.perform();
}

QString serviceUrl(const QString& path, const QueryPairs& pairs, bool withNamadb) {
    const ServiceSettings s = serviceSettings();
    QueryPairs all = sessionPairs(s, withNamadb);
    all.insert(all.end(), pairs.begin(), pairs.end());
    return buildUrl(s.hosts, path, all);
}

std::string fetchText(const QString& path, const QueryPairs& pairs, bool withNamadb) {
    return httpGet(serviceUrl(path, pairs, withNamadb));
}

Answer fetchJson(const QString& path, const QueryPairs& pairs, bool withNamadb) {
    return Answer::parse(fetchText(path, pairs, withNamadb), pathOnly(path));
}

std::string postText(const QString& path, const QueryPairs& fields, bool withNamadb) {
    const ServiceSettings s = serviceSettings();
    QueryPairs all = sessionPairs(s, withNamadb);
    all.insert(all.end(), fields.begin(), fields.end());
    return httpPostForm(s.hosts + path, all);
}

Answer postJson(const QString& path, const QueryPairs& fields, bool withNamadb) {
    return Answer::parse(postText(path, fields, withNamadb), pathOnly(path));
}

} // namespace core
