#pragma once
// The HTTP/1.1 front of the service: a few event loops (epoll) watch the connections,
// handed to them in turn by the one that accepts, and read each request whole, within
// its limits and framed strictly (request_parser.h), before it is run. A request the
// service can answer from memory is answered on the loop itself, or later from another
// thread when it waits for something (HttpServer::Later); every other one goes to a
// worker, so that a database never holds a loop. An idle or slow client therefore costs a socket
// and a small buffer, never a worker, and what exceeds a limit is refused with its status.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <httplib.h>

namespace service {

// An answer as a handler gives it: httplib's response, whose body is `shared` instead when
// that is set, a body kept for many requests and sent as it is, never copied.
struct HttpAnswer : httplib::Response {
    std::shared_ptr<const std::string> shared;
};

struct HttpLimits {
    int loops = 0;        // event loops; 0: one per two cores, 1 to 4
    int threads = 16;     // workers for ordinary requests
    int heavyThreads = 2; // workers for the requests `heavy` names (long reports)
    int queue = 256;      // complete requests waiting for a worker (503 beyond)
    int maxConnections = 1024;
    int perAddress = 128;              // open connections from one client address (429 beyond)
    size_t maxHeaderBytes = 16 * 1024; // request line and headers together (431 beyond)
    int maxHeaders = 64;               // header lines (431 beyond)
    size_t maxTarget = 8192;           // request target (414 beyond)
    size_t maxBody = 64 * 1024;        // 413 beyond
    std::chrono::milliseconds requestDeadline{10000}; // a whole request, first byte to last (408)
    std::chrono::milliseconds idleTimeout{5000};      // a kept-alive connection without a request
    std::chrono::milliseconds writeTimeout{10000};
    int keepAliveRequests = 10000; // requests on one connection before it is closed
    // After a refusal the client's further bytes are read and dropped until it ends, or
    // this many arrived, or this time passed (so that the client reads the status
    // rather than a reset), then the connection is closed.
    size_t refusalDrainBytes = 64 * 1024;
    std::chrono::milliseconds refusalDrainTime{300};
};

class HttpServer {
  public:
    // A request a quick handler answers later, from any thread: once, by answer(), or by
    // pass(), which hands it to a worker to run the Handler for it; one dropped unused
    // passes. Its connection reads nothing more until then, and the answer goes out on
    // the connection's loop. After the server stopped both do nothing.
    class Later {
      public:
        struct Waiting;
        Later() = default;
        explicit Later(std::shared_ptr<Waiting> waiting) : waiting_(std::move(waiting)) {}
        Later(Later&&) noexcept = default;
        Later& operator=(Later&& other) noexcept;
        Later(const Later&) = delete;
        Later& operator=(const Later&) = delete;
        ~Later();
        void answer(HttpAnswer answer);
        void pass();
        // Holds a request not answered yet.
        explicit operator bool() const { return bool(waiting_); }

      private:
        void post(std::optional<HttpAnswer> answer);
        std::shared_ptr<Waiting> waiting_;
    };

    using Handler = std::function<void(const httplib::Request&, HttpAnswer&)>;
    // Answers from memory, never waiting on a database or a lock held for one: true when
    // it answered in `answer` or took `later` to answer later; false when the request
    // needs a worker (then `Handler` runs it).
    using QuickHandler = std::function<bool(const httplib::Request&, HttpAnswer&, Later& later)>;
    // A request refused before it reached the handler: client address and status.
    using RefusalLog = std::function<void(const std::string& address, int status)>;
    using HeavyPredicate = std::function<bool(const std::string& path)>;

    HttpServer(HttpLimits limits, Handler handler, RefusalLog refused, HeavyPredicate heavy,
               QuickHandler quick = nullptr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens (port 0: a free one); returns the port, or -1 when it cannot.
    int bind(const std::string& address, int port);
    // Serves on background threads until stop().
    void start();
    void stop();

    size_t openConnections() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace service
