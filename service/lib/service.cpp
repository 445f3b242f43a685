/*
 * Turns each HTTP request into a call of its endpoint and the endpoint's result or exception into
 * a JSON answer plus one log line. The constructor builds the pools, central database, branches,
 * sessions, save locks, issued numbers, sign-in guard and draft sweep, then upgrades central and
 * registers the routes. start() creates the HttpServer with callbacks for worker requests,
 * refusals, heavy-path classification and loop handling. Both handle() and handleFromMemory() go
 * through serve(). serve() checks the path and the token and e-mail, builds a Context, checks the
 * session against the branch's office, runs the endpoint and maps errors to statuses. In
 * memory-only mode NotInMemory makes serve return false so that a worker runs the request.
 */
#include "service.h"

#include <chrono>
#include <set>

#include <httplib.h>

#include "client_address.h"
#include "core/error.h"
#include "core/web_client.h"
#include "http_error.h"
#include "http_server.h"

namespace service {
namespace {

// The paths that serve before a session exists (signing in and out).
const std::set<std::string> kSignInPaths{"/login/lis_kantor.php", "/login/lis_tahun.php",
                                         "/login/cek_user.php", "/login/lis_menu.php",
                                         "/login/upd_signos.php"};
// Long reports: served by a few workers of their own so that they never hold the
// workers of the short requests.
const std::set<std::string> kHeavyPaths{"/rpt_umurtgk/agingreport.php"};

// Answered by the HTTP layer's loops when the lists behind them are in memory (a group's
// member rows once a change count begun after the request finds them unchanged).
const std::set<std::string> kMemoryPaths{"/login/lis_kantor.php", "/login/lis_tahun.php",
                                         "/inp_trans/del_detl.php", "/inp_trans/post_detl.php",
                                         "/inp_trans/set_inptran.php"};
constexpr const char* kJsonType = "application/json; charset=utf-8";

const QString kInternalError =
    QStringLiteral("Layanan web mengalami kesalahan; ulangi sebentar lagi, bila tetap gagal "
                   "hubungi pengelola sistem. (galat internal)");

// The body is a JSON object with a single "error" field holding the message.
void answerError(httplib::Response& response, int status, const QString& message) {
    response.status = status;
    response.set_content(toBody(nlohmann::json{{"error", message.toStdString()}}), kJsonType);
}

} // namespace

// The database is resolved first, so the session is checked against its office. authorised_ makes
// later calls, such as onBranch after serve's own call, skip sessions.require; both steps honour
// memoryOnly.
Branch Context::branch() {
    Branch b = branches.resolve(params.text("namadb"), memoryOnly);
    if (!authorised_) {
        user_ = sessions.require(secret, b.nokant, memoryOnly);
        authorised_ = true;
    }
    return b;
}

std::string toBody(const nlohmann::json& value) {
    // Indent -1 gives compact output, ensure_ascii false keeps UTF-8 as is, and the replace
    // handler substitutes invalid UTF-8 instead of throwing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Members are built in their declaration order in service.h. config_ comes first because every
// other member reads it. The saves_ lambda reaches sessions_, which is declared earlier, and
// drafts_ uses saves_, pools_, numbers_ and log_, which are all built before it.
Service::Service(Config config)
    : config_(std::move(config)), log_(config_.logFile, qint64(config_.logMaxMb) * 1024 * 1024),
      pools_(config_.databaseParams(), size_t(config_.maxAttachments)),
      central_(pools_.get(config_.central)), branches_(config_.prefix, central_, pools_),
      sessions_(pools_.get(config_.central), config_.sessionIdleMinutes),
      saves_(config_.saveIdle(), [this](const QString& key) { return sessions_.alive(key); }),
      numbers_(pools_.get(config_.central), config_.saveIdle()),
      signIn_(central_, {std::chrono::milliseconds(config_.signInDelayMs),
                         std::chrono::milliseconds(config_.signInLockMs)}),
      drafts_(saves_, pools_, numbers_, log_, config_.prefix) {
    // Runs before any request can arrive, since the server exists only after start().
    central_.upgrade();
    addLoginEndpoints(routes_);
    addEntryEndpoints(routes_);
    addCardEndpoints(routes_);
    addAgingEndpoints(routes_);
}

Service::~Service() {
    stop();
}

void Service::start() {
    HttpLimits limits;
    limits.threads = config_.threads;
    limits.heavyThreads = config_.reportThreads;
    limits.queue = config_.queue;
    limits.maxBody = size_t(config_.maxBody);
    limits.maxConnections = config_.maxConnections;
    limits.perAddress = config_.perAddress;
    limits.requestDeadline = std::chrono::seconds(config_.requestSeconds);
    server_ = std::make_unique<HttpServer>(
        limits, [this](const httplib::Request& rq, HttpAnswer& rs) { handle(rq, rs); },
        [this](const std::string& address, int status) {
            log_.write(QStringLiteral("%1 refused by the HTTP layer: %2")
                           .arg(QString::fromStdString(address))
                           .arg(status));
        },
        [](const std::string& path) { return kHeavyPaths.count(path) > 0; },
        [this](const httplib::Request& rq, HttpAnswer& rs, HttpServer::Later& later) {
            return handleFromMemory(rq, rs, later);
        });
    // bind returns the port actually bound, which matters when the configured port is 0. A value
    // of 0 or less means failure: the server is discarded and port_ is reset before throwing.
    port_ = server_->bind(config_.address.toStdString(), config_.port);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        throw core::Error(
            QStringLiteral("cannot listen on %1:%2").arg(config_.address).arg(config_.port));
    }
    server_->start();
    log_.write(QStringLiteral("listening on http://%1:%2").arg(config_.address).arg(port_));
}

void Service::stop() {
    // Also called by the destructor; does nothing when start() never created the server or failed.
    if (server_) server_->stop();
}

void Service::reopenLog() {
    if (log_.reopen()) log_.write(QStringLiteral("log opened again"));
}

void Service::handle(const httplib::Request& request, HttpAnswer& response) {
    serve(request, response, false);
}

bool Service::handleFromMemory(const httplib::Request& request, HttpAnswer& response,
                               HttpServer::Later& later) {
    // Paths outside kMemoryPaths return false without calling serve, so a worker takes them at
    // once.
    return kMemoryPaths.count(request.path) && serve(request, response, true, &later);
}

namespace {

long long microsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
}

// A value of the request in a log line: as sent when it is clean text, else with what is
// not UTF-8 replaced.
void logText(std::string& line, const std::string& value) {
    if (isCleanText(value))
        line += value;
    else
        line += QString::fromStdString(value).toStdString();
}

// The start of a request's log line: address, method, path.
std::string logHead(const httplib::Request& request) {
    std::string head;
    head.reserve(128);
    logText(head, request.remote_addr);
    logText(head.append(1, ' '), request.method);
    logText(head.append(1, ' '), request.path);
    return head;
}

} // namespace

bool Service::serve(const httplib::Request& request, HttpAnswer& response, bool memoryOnly,
                    HttpServer::Later* later) {
    // The start time feeds the logged duration, including that of an answer sent later.
    const auto started = std::chrono::steady_clock::now();
    QString failure;
    try {
        auto route = routes_.find(request.path);
        if (route == routes_.end())
            throw HttpError(
                404,
                QStringLiteral(
                    "Alamat permintaan tidak dikenal layanan web; periksa versi program. (path %1)")
                    .arg(QString::fromStdString(request.path)));
        Params params(request);
        // A missing token or e-mail is passed to accepts() as an empty string.
        const QString token = params.has("token") ? params.text("token") : QString();
        const QString email = params.has("email") ? params.text("email") : QString();
        if (!config_.accepts(token, email))
            throw HttpError(403,
                            QStringLiteral("Token atau e-mail tidak dikenal; perbaiki bagian "
                                           "serverjson di wivsar.ini. (token atau e-mail salah)"));
        Context context{params,
                        config_,
                        central_,
                        branches_,
                        sessions_,
                        saves_,
                        numbers_,
                        signIn_,
                        QString::fromStdString(request.get_header_value(core::kSessionHeader))};
        context.memoryOnly = memoryOnly;
        context.report = kHeavyPaths.count(request.path) > 0;
        // Set only on a loop. The lambda captures the request and context by reference, so it may
        // only be called while serve runs. It moves *later into a shared pointer that both
        // closures share across threads, and builds the log head now because the request is gone
        // when the answer comes.
        if (later)
            context.answerLater = [this, later, &request, &context, started] {
                context.answeredLater = true;
                auto held = std::make_shared<HttpServer::Later>(std::move(*later));
                const std::string head = logHead(request);
                return Context::Later{
                    [this, held, head, started](const std::shared_ptr<const std::string>& body) {
                        HttpAnswer answer;
                        answer.status = 200;
                        answer.set_header("Content-Type", kJsonType);
                        answer.shared = body;
                        logAnswer(head, 200, microsSince(started), {}, true);
                        held->answer(std::move(answer));
                    },
                    [held] { held->pass(); }};
            };
        // Only sign-in paths compute the client address, from remote_addr and every
        // X-Forwarded-For value, honoured per config_.proxies.
        if (kSignInPaths.count(request.path)) {
            std::vector<std::string> forwarded;
            for (size_t i = 0; i < request.get_header_value_count("X-Forwarded-For"); ++i)
                forwarded.push_back(request.get_header_value("X-Forwarded-For", i));
            context.client = clientAddress(request.remote_addr, forwarded, config_.proxies);
        }
        // Every path about a branch needs a session allowed on its office, checked
        // before anything of the request is read.
        if (!kSignInPaths.count(request.path)) context.branch();
        const nlohmann::json body = route->second(context);
        // The endpoint took the answer: nothing is written to `response`, and the answer closure
        // logs instead.
        if (context.answeredLater) return true; // logged when answered
        for (const auto& [name, value] : context.answerHeaders)
            response.set_header(name, value);
        response.status = 200;
        // A body the endpoint already holds is sent in place of the returned JSON.
        if (context.answer) {
            response.shared = context.answer;
            response.set_header("Content-Type", kJsonType);
        } else {
            response.set_content(toBody(body), kJsonType);
        }
    } catch (const NotInMemory&) {
        // No answer and no log line here; the worker that runs the request again does both.
        return false;
    } catch (const HttpError& e) {
        failure = QString::fromStdString(e.what());
        answerError(response, e.status(), failure);
        // Marks the 409 so the client resends the save from its header.
        if (e.resendSave()) response.set_header(core::kResendHeader, "save");
    } catch (const core::db::DbError& e) {
        failure = e.message();
        // A lock conflict answers 503 with Retry-After 1; any other database error answers 500. In
        // both cases the database message only reaches the log.
        if (isLockConflict(e)) {
            // other work held what this request needed for longer than its retries
            answerError(response, 503,
                        QStringLiteral("Database sedang sibuk: coba lagi sebentar lagi."));
            response.set_header("Retry-After", "1");
        } else {
            answerError(
                response, 500,
                QStringLiteral("Database sedang bermasalah; ulangi sebentar lagi, bila tetap "
                               "gagal hubungi pengelola sistem. (galat database)"));
        }
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
        answerError(response, 500, kInternalError);
    } catch (...) {
        failure = QStringLiteral("unknown failure");
        answerError(response, 500, kInternalError);
    }
    // Every request answered in serve is logged here, errors included; memoryOnly selects the
    // non-blocking post.
    logAnswer(logHead(request), response.status, microsSince(started), failure, memoryOnly);
    return true;
}

void Service::logAnswer(const std::string& head, int status, long long micros,
                        const QString& failure, bool fromLoop) {
    char ms[32];
    // For example, status 200 after 1534 µs appends " 200 1.5ms".
    std::snprintf(ms, sizeof ms, " %d %.1fms", status, double(micros) / 1000.0);
    std::string line = head;
    line.append(ms);
    // Newlines in the failure become " | " so that each request stays on one log line.
    if (!failure.isEmpty())
        line.append(" -- ").append(
            QString(failure).replace('\n', QLatin1String(" | ")).toStdString());
    // a loop never waits on the disk
    if (fromLoop)
        log_.postUtf8(line);
    else
        log_.writeUtf8(line);
}

} // namespace service
