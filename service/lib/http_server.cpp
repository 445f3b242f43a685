#include "http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBacklog = 1024;
// After a refusal the client's remaining bytes are read and dropped this long, so that
// closing does not reset the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(1000);

const char* reason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "";
    }
}

bool equalsNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && equalsNoCase(text.substr(0, n), prefix);
}

struct Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    std::string in;
    bool busy = false;    // a worker has it
    bool closing = false; // refused: input is dropped until the linger ends
    bool requestStarted = false;
    Clock::time_point started, lastActive, closingSince;
    int served = 0;
    bool continueSent = false;
    // the head of the request being read, once complete
    bool headParsed = false;
    httplib::Request request;
    size_t headLength = 0, bodyLength = 0;
};

// Looks at the buffered bytes of a connection: 0 = incomplete, 1 = a whole request,
// or an HTTP status refusing it.
int scan(Connection& c, const HttpLimits& limits) {
    if (!c.headParsed) {
        const size_t end = c.in.find("\r\n\r\n");
        const size_t head = end == std::string::npos ? c.in.size() : end + 4;
        const size_t firstLine = c.in.find("\r\n");
        if ((firstLine == std::string::npos ? c.in.size() : firstLine) > limits.maxTarget + 32)
            return 414;
        if (head > limits.maxHeaderBytes) return 431;
        if (size_t(std::count(c.in.begin(), c.in.begin() + long(head), '\n')) >
            size_t(limits.maxHeaders) + 2)
            return 431;
        if (end == std::string::npos) return 0;

        httplib::Request r;
        size_t lineStart = 0;
        bool first = true;
        while (lineStart < end) {
            size_t lineEnd = c.in.find("\r\n", lineStart);
            const std::string line = c.in.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                const size_t a = line.find(' '), b = line.rfind(' ');
                if (a == std::string::npos || a == b || a == 0) return 400;
                r.method = line.substr(0, a);
                r.target = line.substr(a + 1, b - a - 1);
                r.version = line.substr(b + 1);
                if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") return 400;
                if (r.target.empty() || r.target[0] != '/') return 400;
                if (r.target.size() > limits.maxTarget) return 414;
                r.path = httplib::detail::decode_url(r.target.substr(0, r.target.find('?')), false);
                continue;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) return 400;
            std::string value = line.substr(colon + 1);
            const size_t v0 = value.find_first_not_of(" \t");
            const size_t v1 = value.find_last_not_of(" \t");
            value = v0 == std::string::npos ? std::string() : value.substr(v0, v1 - v0 + 1);
            r.headers.emplace(line.substr(0, colon), value);
        }
        if (first) return 400;
        if (r.has_header("Transfer-Encoding")) return 411;
        size_t length = 0;
        if (r.has_header("Content-Length")) {
            const std::string text = r.get_header_value("Content-Length");
            if (text.empty() || text.size() > 12 ||
                text.find_first_not_of("0123456789") != std::string::npos)
                return 400;
            length = std::stoull(text);
        }
        if (length > limits.maxBody) return 413;
        if (r.method != "GET" && r.method != "POST") return 405;
        c.request = std::move(r);
        c.headLength = end + 4;
        c.bodyLength = length;
        c.headParsed = true;
    }
    return c.in.size() >= c.headLength + c.bodyLength ? 1 : 0;
}

std::string errorBody(int status) {
    return "{\"error\":\"request refused (HTTP " + std::to_string(status) + ")\"}";
}

// Work for a fixed set of threads; push() refuses when `capacity` jobs wait.
class WorkQueue {
  public:
    WorkQueue(int threads, size_t capacity) : capacity_(capacity) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { run(); });
    }
    ~WorkQueue() { shutdown(); }

    bool push(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        if (jobs_.size() >= capacity_ || stopping_) return false;
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return true;
    }

    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& t : workers_)
            if (t.joinable()) t.join();
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

} // namespace

struct HttpServer::State {
    HttpLimits limits;
    Handler handler;
    RefusalLog refused;
    HeavyPredicate heavy;
    int listenFd = -1, epollFd = -1, wakeFd = -1;
    std::atomic<bool> running{false};
    std::thread reactor;
    std::unique_ptr<WorkQueue> light, slow;

    mutable std::mutex mutex; // the maps and every connection's state fields
    std::map<int, std::shared_ptr<Connection>> connections;
    std::map<std::string, int> perAddress;
    bool trimPending = false;
    Clock::time_point lastTrim, lastSweep;

    void loop();
    void acceptAll();
    void onReadable(int fd);
    void advance(const std::shared_ptr<Connection>& c); // not busy, after new bytes
    void serve(const std::shared_ptr<Connection>& c);   // on a worker
    void refuse(const std::shared_ptr<Connection>& c, int status);
    void close(std::shared_ptr<Connection> c); // needs the mutex; a copy: it may be the map's own
    void arm(const Connection& c) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        ev.data.fd = c.fd;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    }
    void sweep();
    bool writeAll(int fd, const std::string& bytes) const;
};

HttpServer::HttpServer(HttpLimits limits, Handler handler, RefusalLog refused, HeavyPredicate heavy)
    : state_(std::make_unique<State>()) {
    state_->limits = limits;
    state_->handler = std::move(handler);
    state_->refused = std::move(refused);
    state_->heavy = std::move(heavy);
}

HttpServer::~HttpServer() {
    stop();
}

int HttpServer::bind(const std::string& address, int port) {
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // SO_REUSEADDR only: with SO_REUSEPORT a second service on a busy port would
        // start and the kernel would split the clients between the two.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kBacklog) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    state_->listenFd = fd;
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::start() {
    State& s = *state_;
    s.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int fd : {s.listenFd, s.wakeFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
    s.light = std::make_unique<WorkQueue>(s.limits.threads, size_t(s.limits.queue));
    s.slow = std::make_unique<WorkQueue>(s.limits.heavyThreads, size_t(s.limits.queue));
    s.running = true;
    s.reactor = std::thread([&s] { s.loop(); });
}

void HttpServer::stop() {
    State& s = *state_;
    if (s.running.exchange(false)) {
        const uint64_t one = 1;
        (void)!::write(s.wakeFd, &one, sizeof one);
        s.reactor.join();
        s.light->shutdown();
        s.slow->shutdown();
        std::lock_guard lock(s.mutex);
        while (!s.connections.empty())
            s.close(s.connections.begin()->second);
    }
    for (int* fd : {&s.listenFd, &s.epollFd, &s.wakeFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

size_t HttpServer::openConnections() const {
    std::lock_guard lock(state_->mutex);
    return state_->connections.size();
}

void HttpServer::State::loop() {
    epoll_event events[256];
    while (running) {
        const int n = ::epoll_wait(epollFd, events, 256, 100);
        for (int i = 0; i < n && running; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd) {
                acceptAll();
            } else if (fd == wakeFd) {
                uint64_t value;
                (void)!::read(wakeFd, &value, sizeof value);
            } else {
                onReadable(fd);
            }
        }
        sweep();
    }
}

void HttpServer::State::acceptAll() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return; // EAGAIN, or out of descriptors: the backlog holds the rest
        char text[INET6_ADDRSTRLEN] = {};
        int port = 0;
        if (peer.ss_family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&peer);
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&peer);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        }
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->address = text;
        c->port = port;
        c->lastActive = Clock::now();
        int status = 0;
        {
            std::lock_guard lock(mutex);
            if (connections.size() >= size_t(limits.maxConnections))
                status = 503;
            else if (perAddress[c->address] >= limits.perAddress)
                status = 429;
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            connections[fd] = c;
            ++perAddress[c->address];
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            ev.data.fd = fd;
            ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
        }
        if (status) refuse(c, status);
    }
}

void HttpServer::State::onReadable(int fd) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex);
        auto it = connections.find(fd);
        if (it == connections.end()) return;
        c = it->second;
    }
    // Never more than a whole request and a little is buffered: what is beyond is left in
    // the socket (the scan refuses an oversized head before that).
    const size_t cap = limits.maxHeaderBytes + limits.maxBody + 4096;
    char buffer[16384];
    bool eof = false;
    // A bounded number of reads per wake-up, so that one fast sender cannot hold the
    // thread that serves every other connection.
    for (int reads = 0; reads < 16; ++reads) {
        const size_t room =
            c->closing ? sizeof buffer : std::min(sizeof buffer, cap - std::min(cap, c->in.size()));
        if (room == 0) break;
        const ssize_t n = ::recv(fd, buffer, room, 0);
        if (n > 0) {
            if (c->closing) continue;
            if (!c->requestStarted) {
                c->requestStarted = true;
                c->started = Clock::now();
            }
            c->lastActive = Clock::now();
            c->in.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) eof = true;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (c->closing) {
        std::lock_guard lock(mutex);
        if (eof)
            close(c);
        else
            arm(*c);
        return;
    }
    const int result = scan(*c, limits);
    if (result == 1) {
        advance(c);
        return;
    }
    if (result > 1) {
        refuse(c, result);
        return;
    }
    if (eof) {
        std::lock_guard lock(mutex);
        close(c);
        return;
    }
    if (c->headParsed && !c->continueSent &&
        equalsNoCase(c->request.get_header_value("Expect"), "100-continue")) {
        c->continueSent = true;
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        (void)!::send(fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
    }
    std::lock_guard lock(mutex);
    arm(*c);
}

void HttpServer::State::advance(const std::shared_ptr<Connection>& c) {
    {
        std::lock_guard lock(mutex);
        c->busy = true;
    }
    WorkQueue& queue = heavy && heavy(c->request.path) ? *slow : *light;
    if (!queue.push([this, c] { serve(c); })) {
        {
            std::lock_guard lock(mutex);
            c->busy = false;
        }
        refuse(c, 503);
    }
}

void HttpServer::State::serve(const std::shared_ptr<Connection>& c) {
    for (;;) {
        httplib::Request request = std::move(c->request);
        request.body = c->in.substr(c->headLength, c->bodyLength);
        c->in.erase(0, c->headLength + c->bodyLength);
        c->headParsed = false;
        c->continueSent = false;
        const size_t question = request.target.find('?');
        if (question != std::string::npos)
            httplib::detail::parse_query_text(request.target.substr(question + 1), request.params);
        if (request.method == "POST" && startsWithNoCase(request.get_header_value("Content-Type"),
                                                         "application/x-www-form-urlencoded"))
            httplib::detail::parse_query_text(request.body, request.params);
        request.remote_addr = c->address;
        request.remote_port = c->port;

        httplib::Response response;
        try {
            handler(request, response);
        } catch (...) {
            response.status = 500;
            response.set_content("{\"error\":\"internal error\"}", "application/json");
        }
        if (response.status < 100) response.status = 200; // the handler's answer, no status set
        ++c->served;
        const std::string connection = request.get_header_value("Connection");
        const bool keep = c->served < limits.keepAliveRequests &&
                          (request.version == "HTTP/1.1" ? !equalsNoCase(connection, "close")
                                                         : equalsNoCase(connection, "keep-alive"));
        std::string out =
            "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            if (!equalsNoCase(name, "Content-Length") && !equalsNoCase(name, "Connection"))
                out += name + ": " + value + "\r\n";
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        out += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        out += response.body;
        const bool written = writeAll(c->fd, out);

        int next = 0;
        {
            std::lock_guard lock(mutex);
            c->lastActive = Clock::now();
            c->requestStarted = !c->in.empty();
            c->started = c->lastActive;
            if (!written || !keep) {
                close(c);
                return;
            }
            next = scan(*c, limits);
            if (next == 0) {
                c->busy = false;
                arm(*c);
                return;
            }
        }
        if (next > 1) {
            {
                std::lock_guard lock(mutex);
                c->busy = false;
            }
            refuse(c, next);
            return;
        }
    }
}

bool HttpServer::State::writeAll(int fd, const std::string& bytes) const {
    const auto deadline = Clock::now() + limits.writeTimeout;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, int(left));
            continue;
        }
        return false;
    }
    return true;
}

void HttpServer::State::refuse(const std::shared_ptr<Connection>& c, int status) {
    const std::string body = errorBody(status);
    const std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                            "\r\nContent-Type: application/json; charset=utf-8\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    (void)!::send(c->fd, out.data(), out.size(), MSG_NOSIGNAL);
    ::shutdown(c->fd, SHUT_WR);
    if (refused) refused(c->address, status);
    std::lock_guard lock(mutex);
    c->closing = true;
    c->closingSince = Clock::now();
    c->in.clear();
    c->in.shrink_to_fit();
    c->request = {};
    arm(*c);
}

void HttpServer::State::close(std::shared_ptr<Connection> c) {
    if (connections.erase(c->fd) == 0) return;
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    if (--perAddress[c->address] <= 0) perAddress.erase(c->address);
    trimPending = true;
}

void HttpServer::State::sweep() {
    const auto now = Clock::now();
    if (now - lastSweep < std::chrono::milliseconds(100)) return;
    lastSweep = now;
    std::vector<std::shared_ptr<Connection>> late;
    bool trim = false;
    {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<Connection>> ended;
        for (const auto& [fd, c] : connections) {
            if (c->busy) continue;
            if (c->closing) {
                if (now - c->closingSince > kLinger) ended.push_back(c);
            } else if (c->requestStarted) {
                if (now - c->started > limits.requestDeadline) late.push_back(c);
            } else if (now - c->lastActive > limits.idleTimeout) {
                ended.push_back(c);
            }
        }
        for (const auto& c : ended)
            close(c);
        // Buffers of refused or ended connections go back to the system, not only to
        // the allocator, so that the size of the process returns after an attack.
        if (trimPending && now - lastTrim > std::chrono::seconds(1)) {
            trimPending = false;
            lastTrim = now;
            trim = true;
        }
    }
    if (trim) ::malloc_trim(0);
    for (const auto& c : late)
        refuse(c, 408);
}

} // namespace service
