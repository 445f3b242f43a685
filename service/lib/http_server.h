#pragma once
// The HTTP/1.1 front of the service: one thread watches every connection (epoll) and
// reads each request whole, within its limits, before a worker sees it; workers only
// run complete requests. An idle or slow client therefore costs a socket and a small
// buffer, never a worker, and what exceeds a limit is refused with its status.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

struct HttpLimits {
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
};

class HttpServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // A request refused before it reached the handler: client address and status.
    using RefusalLog = std::function<void(const std::string& address, int status)>;
    using HeavyPredicate = std::function<bool(const std::string& path)>;

    HttpServer(HttpLimits limits, Handler handler, RefusalLog refused, HeavyPredicate heavy);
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
