#include "http_server.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "request_parser.h"
#include "work_queue.h"

namespace service {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBacklog = 1024;
// Interest of a connection its loop reads from (level-triggered), of one whose answer
// waits for room in the socket, and of one a worker has: no events (a hang-up is
// reported once and waits until the worker gives the connection back).
constexpr uint32_t kReading = EPOLLIN | EPOLLRDHUP;
constexpr uint32_t kWriting = EPOLLOUT;
constexpr uint32_t kParked = EPOLLONESHOT;
// Buffers of ended connections go back to the system once this much was freed.
constexpr size_t kTrimAfterBytes = 1024 * 1024;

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
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "";
    }
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct Loop;

// The bytes of an answer: its head, then its body (a kept body shared, never copied), and
// how many of them went.
struct Outgoing {
    std::string head;
    std::shared_ptr<const std::string> body;
    size_t done = 0;
    size_t size() const { return head.size() + (body ? body->size() : 0); }
    bool sent() const { return done >= size(); }
    size_t capacity() const { return head.capacity(); }
};

// What the socket takes of `out` now, in one call: the bytes, or -1 with errno set.
ssize_t sendSome(int fd, const Outgoing& out) {
    iovec parts[2];
    int count = 0;
    if (out.done < out.head.size())
        parts[count++] = {const_cast<char*>(out.head.data()) + out.done,
                          out.head.size() - out.done};
    if (out.body) {
        const size_t from = out.done > out.head.size() ? out.done - out.head.size() : 0;
        if (from < out.body->size())
            parts[count++] = {const_cast<char*>(out.body->data()) + from, out.body->size() - from};
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = size_t(count);
    return ::sendmsg(fd, &message, MSG_NOSIGNAL);
}

struct Connection {
    explicit Connection(const HttpLimits& limits) : parser(limits) {}
    int fd = -1;
    Loop* loop = nullptr;
    std::string address;
    int port = 0;
    std::string in;       // bytes received that the parser did not take yet
    Outgoing out;         // an answer the socket did not take whole yet (loop only)
    bool busy = false;    // a worker has it
    bool writing = false; // the loop waits for room to send `out`
    bool closeAfterWrite = false;
    bool closing = false; // refused: input is dropped for a short while, then it is closed
    bool requestStarted = false;
    Clock::time_point started, lastActive, closingSince, writeSince;
    size_t dropped = 0;
    int served = 0;
    bool continueSent = false;
    RequestParser parser;
    httplib::Request current; // the request being answered
};

struct Server;

// How a request answered later finds its server: cut when the server stops.
struct ServerLink {
    std::mutex mutex;
    Server* server = nullptr;
};

} // namespace

// What a Later holds: the connection waiting, on its loop, and the way to its server.
struct HttpServer::Later::Waiting {
    Waiting(std::shared_ptr<Connection> c, std::shared_ptr<ServerLink> l)
        : connection(std::move(c)), link(std::move(l)) {}
    std::shared_ptr<Connection> connection;
    std::shared_ptr<ServerLink> link;
    bool dropped = false; // the quick handler did not take it: nothing to do
};

namespace {

// Hands the buffered bytes of a connection to its parser: RequestParser::kMore,
// kRequest (take() it), or an HTTP status refusing the request.
int scan(Connection& c) {
    size_t used = 0;
    const int result = c.parser.put(c.in, used);
    c.in.erase(0, used);
    return result;
}

// Moves the request the parser read whole into `c.current`.
void take(Connection& c) {
    c.current = c.parser.take();
    c.continueSent = false;
    c.current.remote_addr = c.address;
    c.current.remote_port = c.port;
}

// The bytes of an answer; `keep`: the connection stays open after it.
Outgoing render(HttpAnswer& response, bool keep) {
    if (response.status < 100) response.status = 200; // the handler's answer, no status set
    Outgoing out;
    out.body = response.shared ? response.shared
                               : std::make_shared<const std::string>(std::move(response.body));
    std::string& head = out.head;
    head.reserve(160);
    head += "HTTP/1.1 ";
    head += std::to_string(response.status);
    head += ' ';
    head += reason(response.status);
    head += "\r\n";
    for (const auto& [name, value] : response.headers)
        if (!equalsNoCase(name, "Content-Length") && !equalsNoCase(name, "Connection")) {
            head += name;
            head += ": ";
            head += value;
            head += "\r\n";
        }
    head += "Content-Length: ";
    head += std::to_string(out.body->size());
    head += keep ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    return out;
}

std::string errorBody(int status) {
    return "{\"error\":\"Permintaan ditolak layanan web; ulangi, bila tetap gagal hubungi "
           "pengelola sistem. (HTTP " +
           std::to_string(status) + ")\"}";
}

struct Server;

// One event loop: its epoll set and the connections it watches. A connection belongs
// to its loop's thread, or to one worker while `busy`.
struct Loop {
    Server& s;
    int epollFd = -1, wakeFd = -1;
    std::thread thread;
    std::mutex mutex; // the map and every connection's `busy`
    std::unordered_map<int, std::shared_ptr<Connection>> connections;
    Clock::time_point lastSweep;
    // Answers given later (HttpServer::Later) for connections that wait on this loop;
    // none: the request goes to a worker.
    struct Posted {
        std::shared_ptr<Connection> connection;
        std::optional<HttpAnswer> answer;
    };
    std::mutex postedMutex;
    std::vector<Posted> posted;

    explicit Loop(Server& server);
    ~Loop();
    void run();
    void wake() {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }
    void interest(const Connection& c, uint32_t events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = c.fd;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    }
    void adopt(const std::shared_ptr<Connection>& c); // from any thread
    void onEvent(int fd);
    void post(Posted later); // from any thread
    void takePosted();
    void onReadable(const std::shared_ptr<Connection>& c);
    // Answers the whole requests buffered on the loop, hands one that needs a worker
    // over, or refuses; `eof`: the client sent its last byte.
    void process(const std::shared_ptr<Connection>& c, bool eof);
    // Sends an answer from the loop; false when the connection is closed or waits for
    // room in its socket.
    bool answer(const std::shared_ptr<Connection>& c, Outgoing out, bool keep);
    void flush(const std::shared_ptr<Connection>& c);
    void close(std::shared_ptr<Connection> c); // needs the mutex; a copy: it may be the map's own
    void sweep();
};

struct Server {
    HttpLimits limits;
    HttpServer::Handler handler;
    HttpServer::QuickHandler quick;
    HttpServer::RefusalLog refused;
    HttpServer::HeavyPredicate heavy;
    int listenFd = -1;
    std::atomic<bool> running{false};
    std::vector<std::unique_ptr<Loop>> loops;
    size_t nextLoop = 0; // accepting loop only
    std::unique_ptr<WorkQueue> light, slow;

    mutable std::mutex countMutex; // the counts of open connections
    size_t open = 0;
    std::map<std::string, int> perAddress;
    std::atomic<size_t> freedBytes{0};
    std::atomic<int64_t> lastTrim{0};
    std::shared_ptr<ServerLink> link = std::make_shared<ServerLink>();

    void acceptAll(Loop& acceptor);
    bool keepAlive(Connection& c, const httplib::Request& request) const;
    void serve(const std::shared_ptr<Connection>& c); // on a worker
    // To a worker; false when none takes it (the connection was refused then).
    bool toWorker(Loop& loop, const std::shared_ptr<Connection>& c, bool heavy);
    void refuse(Connection& c, int status);
    bool writeAll(int fd, Outgoing& out) const;
    void trimNow();
};

Loop::Loop(Server& server) : s(server) {
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wakeFd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
}

Loop::~Loop() {
    ::close(epollFd);
    ::close(wakeFd);
}

void Loop::run() {
    epoll_event events[256];
    while (s.running) {
        const int n = ::epoll_wait(epollFd, events, 256, 100);
        for (int i = 0; i < n && s.running; ++i) {
            const int fd = events[i].data.fd;
            if (fd == s.listenFd) {
                s.acceptAll(*this);
            } else if (fd == wakeFd) {
                uint64_t value;
                (void)!::read(wakeFd, &value, sizeof value);
                takePosted();
            } else {
                onEvent(fd);
            }
        }
        sweep();
    }
}

void Loop::adopt(const std::shared_ptr<Connection>& c) {
    c->loop = this;
    std::lock_guard lock(mutex);
    connections[c->fd] = c;
    epoll_event ev{};
    ev.events = kReading;
    ev.data.fd = c->fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, c->fd, &ev);
}

void Loop::onEvent(int fd) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex);
        auto it = connections.find(fd);
        // A worker's connection may report a hang-up once; it is seen when given back.
        if (it == connections.end() || it->second->busy) return;
        c = it->second;
    }
    if (c->writing)
        flush(c);
    else
        onReadable(c);
}

void Loop::onReadable(const std::shared_ptr<Connection>& c) {
    // Never more than a whole request and a little is buffered: what is beyond is left in
    // the socket (the scan refuses an oversized head before that).
    const size_t cap = s.limits.maxHeaderBytes + s.limits.maxBody + 4096;
    char buffer[16384];
    bool eof = false, got = false;
    // A bounded number of reads per wake-up, so that one fast sender cannot hold the
    // thread that serves the loop's other connections.
    for (int reads = 0; reads < 16; ++reads) {
        const size_t room =
            c->closing ? sizeof buffer : std::min(sizeof buffer, cap - std::min(cap, c->in.size()));
        if (room == 0) break;
        const ssize_t n = ::recv(c->fd, buffer, room, 0);
        if (n > 0) {
            if (c->closing) {
                c->dropped += size_t(n);
                if (c->dropped > s.limits.refusalDrainBytes) break;
                continue;
            }
            got = true;
            c->in.append(buffer, size_t(n));
            if (size_t(n) < room) break; // the socket is empty for now
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof = true;
        break;
    }
    if (c->closing) {
        if (eof || c->dropped > s.limits.refusalDrainBytes) {
            std::lock_guard lock(mutex);
            close(c);
        }
        return;
    }
    if (got) {
        c->lastActive = Clock::now();
        if (!c->requestStarted) {
            c->requestStarted = true;
            c->started = c->lastActive;
        }
    }
    process(c, eof);
}

void Loop::process(const std::shared_ptr<Connection>& c, bool eof) {
    for (;;) {
        const int result = scan(*c);
        if (result > RequestParser::kRequest) {
            s.refuse(*c, result);
            return;
        }
        if (result == RequestParser::kMore) {
            if (eof) {
                std::lock_guard lock(mutex);
                close(c);
                return;
            }
            if (!c->continueSent && c->parser.awaitsContinue()) {
                c->continueSent = true;
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                (void)!::send(c->fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
            }
            return;
        }
        take(*c);
        const bool heavy = s.heavy && s.heavy(c->current.path);
        if (s.quick && !heavy) {
            HttpAnswer response;
            auto waiting = std::make_shared<HttpServer::Later::Waiting>(c, s.link);
            HttpServer::Later later(waiting);
            bool answered = false;
            try {
                answered = s.quick(c->current, response, later);
            } catch (...) {
                answered = false; // the worker answers it, with its own handling of errors
            }
            if (!later) {
                // taken: the connection waits for its answer, posted to this loop
                std::lock_guard lock(mutex);
                c->busy = true;
                interest(*c, kParked);
                return;
            }
            waiting->dropped = true;
            if (answered) {
                const bool keep = s.keepAlive(*c, c->current);
                c->current = {};
                if (!answer(c, render(response, keep), keep)) return;
                continue;
            }
        }
        {
            std::lock_guard lock(mutex);
            c->busy = true;
            interest(*c, kParked); // before the worker may give it back
        }
        s.toWorker(*this, c, heavy);
        return;
    }
}

void Loop::post(Posted later) {
    bool first = false;
    {
        std::lock_guard lock(postedMutex);
        first = posted.empty();
        posted.push_back(std::move(later));
    }
    if (first) wake(); // the loop takes every answer posted until it looks
}

void Loop::takePosted() {
    std::vector<Posted> taken;
    {
        std::lock_guard lock(postedMutex);
        taken.swap(posted);
    }
    for (Posted& p : taken) {
        const std::shared_ptr<Connection>& c = p.connection;
        if (!p.answer) {
            s.toWorker(*this, c, false);
            continue;
        }
        const bool keep = s.keepAlive(*c, c->current);
        c->current = {};
        Outgoing out = render(*p.answer, keep);
        {
            std::lock_guard lock(mutex);
            c->busy = false;
            interest(*c, kReading);
        }
        if (answer(c, std::move(out), keep)) process(c, false);
    }
}

bool Loop::answer(const std::shared_ptr<Connection>& c, Outgoing out, bool keep) {
    while (!out.sent()) {
        const ssize_t n = sendSome(c->fd, out);
        if (n > 0) {
            out.done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            c->out = std::move(out);
            c->writing = true;
            c->closeAfterWrite = !keep;
            c->writeSince = Clock::now();
            interest(*c, kWriting);
            return false;
        }
        std::lock_guard lock(mutex);
        close(c);
        return false;
    }
    c->lastActive = Clock::now();
    c->requestStarted = !c->in.empty();
    c->started = c->lastActive;
    if (!keep) {
        std::lock_guard lock(mutex);
        close(c);
        return false;
    }
    return true;
}

void Loop::flush(const std::shared_ptr<Connection>& c) {
    while (!c->out.sent()) {
        const ssize_t n = sendSome(c->fd, c->out);
        if (n > 0) {
            c->out.done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // still no room
        std::lock_guard lock(mutex);
        close(c);
        return;
    }
    c->writing = false;
    c->out = {};
    c->lastActive = Clock::now();
    c->requestStarted = !c->in.empty();
    c->started = c->lastActive;
    if (c->closeAfterWrite) {
        std::lock_guard lock(mutex);
        close(c);
        return;
    }
    interest(*c, kReading);
    process(c, false); // requests sent behind the one just answered
}

void Loop::close(std::shared_ptr<Connection> c) {
    if (connections.erase(c->fd) == 0) return;
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    s.freedBytes += c->in.capacity() + c->out.capacity();
    std::lock_guard lock(s.countMutex);
    --s.open;
    if (--s.perAddress[c->address] <= 0) s.perAddress.erase(c->address);
}

void Loop::sweep() {
    const auto now = Clock::now();
    if (now - lastSweep < std::chrono::milliseconds(100)) return;
    lastSweep = now;
    std::vector<std::shared_ptr<Connection>> late;
    {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<Connection>> ended;
        for (const auto& [fd, c] : connections) {
            if (c->busy) continue;
            if (c->closing) {
                if (now - c->closingSince > s.limits.refusalDrainTime) ended.push_back(c);
            } else if (c->writing) {
                if (now - c->writeSince > s.limits.writeTimeout) ended.push_back(c);
            } else if (c->requestStarted) {
                if (now - c->started > s.limits.requestDeadline) late.push_back(c);
            } else if (now - c->lastActive > s.limits.idleTimeout) {
                ended.push_back(c);
            }
        }
        for (const auto& c : ended)
            close(c);
    }
    for (const auto& c : late)
        s.refuse(*c, 408);
    if (this == s.loops.front().get()) s.trimNow();
}

void Server::acceptAll(Loop& acceptor) {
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
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_shared<Connection>(limits);
        c->fd = fd;
        c->address = text;
        c->port = port;
        c->lastActive = Clock::now();
        int status = 0;
        {
            std::lock_guard lock(countMutex);
            if (open >= size_t(limits.maxConnections))
                status = 503;
            else if (perAddress[c->address] >= limits.perAddress)
                status = 429;
            ++open;
            ++perAddress[c->address];
        }
        if (status) {
            // refused here, then left to the accepting loop to drain and close
            refuse(*c, status);
            acceptor.adopt(c);
        } else {
            loops[nextLoop++ % loops.size()]->adopt(c);
        }
    }
}

bool Server::toWorker(Loop& loop, const std::shared_ptr<Connection>& c, bool heavy) {
    WorkQueue& queue = heavy ? *slow : *light;
    if (queue.push([server = this, c] { server->serve(c); })) return true;
    {
        std::lock_guard lock(loop.mutex);
        c->busy = false;
        loop.interest(*c, kReading);
    }
    refuse(*c, 503);
    return false;
}

bool Server::keepAlive(Connection& c, const httplib::Request& request) const {
    ++c.served;
    const std::string connection = request.get_header_value("Connection");
    return c.served < limits.keepAliveRequests &&
           (request.version == "HTTP/1.1" ? !equalsNoCase(connection, "close")
                                          : equalsNoCase(connection, "keep-alive"));
}

void Server::serve(const std::shared_ptr<Connection>& c) {
    Loop& loop = *c->loop;
    for (;;) {
        HttpAnswer response;
        try {
            handler(c->current, response);
        } catch (...) {
            response.status = 500;
            response.set_content("{\"error\":\"internal error\"}", "application/json");
        }
        const bool keep = keepAlive(*c, c->current);
        c->current = {};
        Outgoing out = render(response, keep);
        const bool written = writeAll(c->fd, out);

        c->lastActive = Clock::now();
        c->requestStarted = !c->in.empty();
        c->started = c->lastActive;
        if (!written || !keep) {
            std::lock_guard lock(loop.mutex);
            loop.close(c);
            return;
        }
        const int next = scan(*c);
        if (next == RequestParser::kRequest) {
            take(*c);
            continue;
        }
        if (next > RequestParser::kRequest) refuse(*c, next);
        std::lock_guard lock(loop.mutex);
        c->busy = false;
        loop.interest(*c, kReading);
        return;
    }
}

bool Server::writeAll(int fd, Outgoing& out) const {
    const auto deadline = Clock::now() + limits.writeTimeout;
    while (!out.sent()) {
        const ssize_t n = sendSome(fd, out);
        if (n > 0) {
            out.done += size_t(n);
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

// The status goes out and the write side is shut, so that the client reads the answer
// and its end; what it still sends is dropped for a short while (Loop::onReadable).
void Server::refuse(Connection& c, int status) {
    const std::string body = errorBody(status);
    const std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                            "\r\nContent-Type: application/json; charset=utf-8\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    (void)!::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
    ::shutdown(c.fd, SHUT_WR);
    if (refused) refused(c.address, status);
    c.closing = true;
    c.closingSince = Clock::now();
    c.dropped = 0;
    freedBytes += c.in.capacity();
    std::string().swap(c.in);
    c.current = {};
}

// Buffers of refused or ended connections go back to the system, not only to the
// allocator, so that the size of the process returns after an attack; at most once a
// second, and only once enough was freed for it to matter.
void Server::trimNow() {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
    if (freedBytes < kTrimAfterBytes || now - lastTrim < 1000) return;
    freedBytes = 0;
    lastTrim = now;
    ::malloc_trim(0);
}

} // namespace

HttpServer::Later& HttpServer::Later::operator=(Later&& other) noexcept {
    if (this != &other) {
        if (waiting_) pass();
        waiting_ = std::move(other.waiting_);
    }
    return *this;
}

HttpServer::Later::~Later() {
    if (waiting_ && !waiting_->dropped) pass();
}

void HttpServer::Later::answer(HttpAnswer answer) {
    post(std::move(answer));
}

void HttpServer::Later::pass() {
    post(std::nullopt);
}

void HttpServer::Later::post(std::optional<HttpAnswer> answer) {
    const std::shared_ptr<Waiting> waiting = std::exchange(waiting_, nullptr);
    if (!waiting || waiting->dropped) return;
    std::lock_guard lock(waiting->link->mutex);
    if (!waiting->link->server) return; // stopped: the connection is closed
    waiting->connection->loop->post({waiting->connection, std::move(answer)});
}

struct HttpServer::State : Server {};

HttpServer::HttpServer(HttpLimits limits, Handler handler, RefusalLog refused, HeavyPredicate heavy,
                       QuickHandler quick)
    : state_(std::make_unique<State>()) {
    state_->limits = limits;
    state_->handler = std::move(handler);
    state_->refused = std::move(refused);
    state_->heavy = std::move(heavy);
    state_->quick = std::move(quick);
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
    int loops = s.limits.loops;
    if (loops <= 0) loops = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    for (int i = 0; i < loops; ++i)
        s.loops.push_back(std::make_unique<Loop>(s));
    // The first loop accepts and hands the connections to every loop in turn.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = s.listenFd;
    ::epoll_ctl(s.loops.front()->epollFd, EPOLL_CTL_ADD, s.listenFd, &ev);
    s.light = std::make_unique<WorkQueue>(s.limits.threads, size_t(s.limits.queue), "http-worker");
    s.slow =
        std::make_unique<WorkQueue>(s.limits.heavyThreads, size_t(s.limits.queue), "http-report");
    s.running = true;
    {
        std::lock_guard lock(s.link->mutex);
        s.link->server = &s;
    }
    for (auto& loop : s.loops)
        loop->thread = std::thread([l = loop.get()] {
            ::pthread_setname_np(::pthread_self(), "http-loop");
            l->run();
        });
}

void HttpServer::stop() {
    State& s = *state_;
    {
        std::lock_guard lock(s.link->mutex);
        s.link->server = nullptr;
    }
    if (s.running.exchange(false)) {
        for (auto& loop : s.loops) {
            loop->wake();
            loop->thread.join();
        }
        // A worker writing to a client that does not read gives up at once, rather than
        // after the write timeout (the descriptors stay open until the workers ended).
        for (auto& loop : s.loops) {
            std::lock_guard lock(loop->mutex);
            for (const auto& [fd, c] : loop->connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        s.light->shutdown();
        s.slow->shutdown();
        for (auto& loop : s.loops) {
            std::lock_guard lock(loop->mutex);
            while (!loop->connections.empty())
                loop->close(loop->connections.begin()->second);
        }
    }
    s.loops.clear();
    if (s.listenFd >= 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
    }
}

size_t HttpServer::openConnections() const {
    std::lock_guard lock(state_->countMutex);
    return state_->open;
}

} // namespace service
