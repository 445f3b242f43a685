#include "service.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include <httplib.h>

#include "core/error.h"
#include "core/web_client.h"
#include "http_error.h"

namespace service {
namespace {

// Worker threads with a bounded queue: when every worker is busy and the queue is
// full, the accepting thread waits, so a flood of connections cannot grow memory
// without limit (further clients wait in the listen backlog).
class BoundedPool : public httplib::TaskQueue {
  public:
    BoundedPool(int threads, int capacity) : capacity_(size_t(capacity)) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { run(); });
    }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return jobs_.size() < capacity_ || shutdown_; });
        jobs_.push_back(std::move(fn));
        notEmpty_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
        for (auto& t : workers_)
            t.join();
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                notEmpty_.wait(lock, [&] { return !jobs_.empty() || shutdown_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                notFull_.notify_one();
            }
            job();
        }
    }

    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notEmpty_, notFull_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    bool shutdown_ = false;
};

// The paths that serve before a session exists (signing in and out).
const std::set<std::string> kSignInPaths{"/login/lis_kantor.php", "/login/lis_tahun.php",
                                         "/login/cek_user.php", "/login/lis_menu.php",
                                         "/login/upd_signos.php"};

void answer(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(toBody(body), "application/json; charset=utf-8");
}

void answerError(httplib::Response& response, int status, const QString& message) {
    answer(response, status, nlohmann::json{{"error", message.toStdString()}});
}

} // namespace

Branch Context::branch() {
    Branch b = branches.resolve(params.text("namadb"));
    if (!authorised_) {
        user_ = sessions.require(secret, b.nokant);
        authorised_ = true;
    }
    return b;
}

std::string toBody(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Service::Service(Config config)
    : config_(std::move(config)), log_(config_.logFile), pools_(config_.databaseParams()),
      central_(pools_.get(config_.central)), branches_(config_.prefix, central_, pools_),
      sessions_(pools_.get(config_.central), config_.sessionIdleMinutes),
      saves_(config_.saveIdleMinutes, [this](const QString& key) { return sessions_.alive(key); }),
      numbers_(pools_.get(config_.central)), signIn_(central_, config_.signInDelayMs) {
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
    server_ = std::make_unique<httplib::Server>();
    auto& server = *server_;
    const int threads = config_.threads, queue = config_.queue;
    server.new_task_queue = [threads, queue] { return new BoundedPool(threads, queue); };
    server.set_payload_max_length(size_t(config_.maxBody));
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the HTTP layer's default also sets SO_REUSEPORT, with which a
    // second service on a busy port starts "successfully" and the kernel splits the
    // clients between the two.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(2);
    auto handler = [this](const httplib::Request& rq, httplib::Response& rs) { handle(rq, rs); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    // What the HTTP layer refuses itself (request line too long, body too large...)
    // still gets a JSON body, and a line in the log like every other request.
    server.set_error_handler([this](const httplib::Request& rq, httplib::Response& rs) {
        if (!rs.body.empty()) return; // an answer of our own, logged already
        answerError(rs, rs.status, QStringLiteral("request refused (HTTP %1)").arg(rs.status));
        log_.write(QStringLiteral("%1 refused by the HTTP layer: %2")
                       .arg(QString::fromStdString(rq.remote_addr))
                       .arg(rs.status));
    });
    server.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& rs, std::exception_ptr) {
            log_.write(QStringLiteral("unexpected failure in the HTTP layer"));
            answerError(rs, 500, QStringLiteral("internal error"));
        });

    const std::string address = config_.address.toStdString();
    if (config_.port == 0) {
        port_ = server.bind_to_any_port(address);
        if (port_ < 0) port_ = 0;
    } else if (server.bind_to_port(address, config_.port)) {
        port_ = config_.port;
    }
    if (port_ <= 0)
        throw core::Error(
            QStringLiteral("cannot listen on %1:%2").arg(config_.address).arg(config_.port));
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // Serving before returning: a stop() that came before the accepting loop started
    // would leave that loop waiting for ever.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    log_.write(QStringLiteral("listening on http://%1:%2").arg(config_.address).arg(port_));
}

void Service::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void Service::handle(const httplib::Request& request, httplib::Response& response) {
    const auto started = std::chrono::steady_clock::now();
    QString failure;
    try {
        auto route = routes_.find(request.path);
        if (route == routes_.end())
            throw HttpError(
                404, QStringLiteral("unknown path: %1").arg(QString::fromStdString(request.path)));
        Params params(request);
        const QString token = params.has("token") ? params.text("token") : QString();
        const QString email = params.has("email") ? params.text("email") : QString();
        if (!config_.accepts(token, email))
            throw HttpError(403, QStringLiteral("unknown token or e-mail"));
        Context context{params,
                        config_,
                        central_,
                        branches_,
                        sessions_,
                        saves_,
                        numbers_,
                        signIn_,
                        QString::fromStdString(request.get_header_value(core::kSessionHeader))};
        // Every path about a branch needs a session allowed on its office, checked
        // before anything of the request is read.
        if (!kSignInPaths.count(request.path)) context.branch();
        const nlohmann::json body = route->second(context);
        for (const auto& [name, value] : context.answerHeaders)
            response.set_header(name, value);
        answer(response, 200, body);
    } catch (const HttpError& e) {
        failure = QString::fromStdString(e.what());
        answerError(response, e.status(), failure);
    } catch (const core::db::DbError& e) {
        failure = e.message();
        answerError(response, 500, QStringLiteral("database error"));
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
        answerError(response, 500, QStringLiteral("internal error"));
    } catch (...) {
        failure = QStringLiteral("unknown failure");
        answerError(response, 500, QStringLiteral("internal error"));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count() /
                    1000.0;
    QString line =
        QStringLiteral("%1 %2 %3 %4 %5ms")
            .arg(QString::fromStdString(request.remote_addr),
                 QString::fromStdString(request.method), QString::fromStdString(request.path))
            .arg(response.status)
            .arg(ms, 0, 'f', 1);
    if (!failure.isEmpty())
        line += QStringLiteral(" -- ") + QString(failure).replace('\n', QLatin1String(" | "));
    log_.write(line);
}

} // namespace service
