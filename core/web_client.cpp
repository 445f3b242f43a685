#include "web_client.h"

#include <memory>
#include <mutex>
#include <optional>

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
void returnHandle(CURL* handle) {
    auto& spare = spareHandle();
    if (spare) {
        curl_easy_cleanup(handle);
        return;
    }
    curl_easy_reset(handle);
    spare.reset(handle);
}

// The transfers a thread keeps going at once (httpGetInOrder): a multi handle, which
// keeps their connections open between batches, and the easy handles of finished ones.
struct Batch {
    CURLM* multi = nullptr;
    std::vector<CURL*> spare;
    ~Batch() {
        for (CURL* handle : spare)
            curl_easy_cleanup(handle);
        if (multi) curl_multi_cleanup(multi);
    }
};
std::unique_ptr<Batch>& threadBatch() {
    thread_local std::unique_ptr<Batch> batch;
    return batch;
}

CURL* takeBatchHandle() {
    auto& spare = threadBatch()->spare;
    if (spare.empty()) return curl_easy_init();
    CURL* handle = spare.back();
    spare.pop_back();
    return handle;
}

// Out of the multi handle (when it is in it) and kept for the next transfer.
void returnBatchHandle(CURL* handle) {
    Batch& batch = *threadBatch();
    curl_multi_remove_handle(batch.multi, handle);
    curl_easy_reset(handle);
    batch.spare.push_back(handle);
}

// Where a transfer's easy handle goes back to.
using GiveBack = void (*)(CURL*);
struct GiveBackHandle {
    GiveBack giveBack = &returnHandle;
    void operator()(CURL* handle) const { giveBack(handle); }
};

// One transfer: borrows an easy handle (the thread's, unless another is given), owns its
// header list and buffers.
class Request {
  public:
    // `handle`: one of `giveBack`'s own (the thread's when none is given).
    explicit Request(const QString& url, CURL* handle = nullptr, GiveBack giveBack = &returnHandle)
        : shown_(shownUrl(url)), url_(url.toUtf8()), handle_(nullptr, GiveBackHandle{giveBack}) {
        initialiseOnce();
        handle_.reset(handle ? handle : takeHandle());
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

    CURL* handle() const { return handle_.get(); }

    std::string perform() {
        errors_[0] = '\0';
        return finish(curl_easy_perform(handle_.get()));
    }

    // The body of a transfer that ended with `result`; throws as perform() does.
    std::string finish(CURLcode result) {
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
    std::unique_ptr<CURL, GiveBackHandle> handle_;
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
    threadBatch().reset();
}

std::string httpGet(const QString& url) {
    return Request(url).perform();
}

namespace {

// The thread's multi handle, made on first use: at most kInFlight connections to a host,
// each kept open for the next batch.
CURLM* batchMulti() {
    auto& batch = threadBatch();
    if (!batch) batch = std::make_unique<Batch>();
    if (!batch->multi) {
        CURLM* multi = curl_multi_init();
        if (!multi ||
            curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(kInFlight)) != CURLM_OK ||
            curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, long(kInFlight)) != CURLM_OK) {
            if (multi) curl_multi_cleanup(multi);
            throw WebError(QStringLiteral("Koneksi ke layanan web tidak dapat dimulai. Tutup lalu "
                                          "jalankan lagi program ini. (libcurl multi)"));
        }
        batch->multi = multi;
    }
    return batch->multi;
}

WebError multiError(CURLMcode code) {
    return WebError(QStringLiteral("Layanan web tidak dapat dihubungi. Periksa jaringan, lalu "
                                   "ulangi. (libcurl: %1)")
                        .arg(QString::fromUtf8(curl_multi_strerror(code))));
}

} // namespace

void httpGetInOrder(const std::vector<QString>& urls,
                    const std::function<void(size_t, std::string&&)>& answered) {
    initialiseOnce();
    CURLM* multi = batchMulti();
    struct Slot {
        std::unique_ptr<Request> request; // while in flight
        std::optional<std::string> body;  // answered, waiting for those before it
    };
    std::vector<Slot> transfers(urls.size());
    size_t next = 0, delivered = 0;
    int running = 0;
    std::optional<size_t> failedAt;
    std::exception_ptr failure;
    // The first failure in the requests' order is the one that counts.
    auto fail = [&](size_t i) {
        if (failedAt && *failedAt < i) return;
        failedAt = i;
        failure = std::current_exception();
    };
    for (;;) {
        while (!failedAt && next < urls.size() && running < kInFlight) {
            try {
                transfers[next].request =
                    std::make_unique<Request>(urls[next], takeBatchHandle(), &returnBatchHandle);
                const CURLMcode added =
                    curl_multi_add_handle(multi, transfers[next].request->handle());
                if (added != CURLM_OK) throw multiError(added);
                ++running;
            } catch (...) {
                transfers[next].request.reset();
                fail(next);
            }
            ++next;
        }
        if (running == 0) break;
        int active = 0;
        if (const CURLMcode code = curl_multi_perform(multi, &active); code != CURLM_OK)
            throw multiError(code);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* handle = message->easy_handle;
            const CURLcode result = message->data.result;
            for (size_t i = delivered; i < next; ++i) {
                if (!transfers[i].request || transfers[i].request->handle() != handle) continue;
                try {
                    transfers[i].body = transfers[i].request->finish(result);
                } catch (...) {
                    fail(i);
                }
                transfers[i].request.reset(); // out of the multi handle
                --running;
                break;
            }
        }
        while (delivered < next && transfers[delivered].body &&
               !(failedAt && delivered >= *failedAt)) {
            try {
                answered(delivered, std::move(*transfers[delivered].body));
            } catch (...) {
                fail(delivered);
                break;
            }
            transfers[delivered].body.reset();
            ++delivered;
        }
        if (running > 0) {
            if (const CURLMcode code = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
                code != CURLM_OK)
                throw multiError(code);
        }
    }
    if (failure) std::rethrow_exception(failure);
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

void fetchJsonInOrder(const QString& path, const std::vector<QueryPairs>& requests, bool withNamadb,
                      const std::function<void(size_t, const Answer&)>& answered) {
    // the file read once for the batch, as for one request
    const ServiceSettings s = serviceSettings();
    std::vector<QString> urls;
    urls.reserve(requests.size());
    for (const QueryPairs& pairs : requests) {
        QueryPairs all = sessionPairs(s, withNamadb);
        all.insert(all.end(), pairs.begin(), pairs.end());
        urls.push_back(buildUrl(s.hosts, path, all));
    }
    const QString source = pathOnly(path);
    httpGetInOrder(urls,
                   [&](size_t i, std::string&& body) { answered(i, Answer::parse(body, source)); });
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
