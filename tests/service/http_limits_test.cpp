// The HTTP front over real sockets on 127.0.0.1: slow, endless, idle and too many
// connections are refused with their status while an ordinary request is still
// answered; keep-alive serves many requests; long reports wait in their own pool.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lib/http_server.h"

using namespace std::chrono_literals;

namespace {

// A TCP connection to the server, from `source` (any 127.x.y.z works on loopback).
class Socket {
  public:
    Socket(int port, const char* source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Socket() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // What arrives within `wait` (until the server closes, or `until` is seen).
    std::string receive(std::chrono::milliseconds wait, const std::string& until = "") {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
            if (!until.empty() && got.find(until) != std::string::npos) break;
        }
        return got;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

const std::string kRequest = "GET /ping?x=1 HTTP/1.1\r\nHost: t\r\n\r\n";

int statusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

class HttpLimitsTest : public ::testing::Test {
  protected:
    // before the server: its workers count here until it stops
    std::atomic<int> heavyDone{0}, slowDone{0};
    // the requests to "/later", taken by the loop to be answered later
    std::mutex laterMutex;
    std::vector<service::HttpServer::Later> laters;
    service::HttpLimits limits;
    std::unique_ptr<service::HttpServer> server;
    int port = 0;

    // "/huge" is 32 MB from a worker, "/heavy" waits in the pool of long reports, "/slow" holds an
    // ordinary worker, and
    // "/memory" is answered on the loop (by a worker when it follows one's request on
    // its connection), "/later" is taken by the loop to be answered later (laters); every
    // answer is {"x":"<x or m>"}.
    void start() {
        server = std::make_unique<service::HttpServer>(
            limits,
            [this](const httplib::Request& rq, httplib::Response& rs) {
                if (rq.path == "/huge") {
                    rs.set_content(std::string(32 << 20, 'h'), "text/plain");
                    return;
                }
                if (rq.path == "/heavy" || rq.path == "/slow") {
                    std::this_thread::sleep_for(400ms);
                    ++(rq.path == "/heavy" ? heavyDone : slowDone);
                }
                const std::string x = rq.path == "/memory" ? "m" : rq.get_param_value("x");
                rs.set_content("{\"x\":\"" + x + "\"}", "application/json");
            },
            nullptr, [](const std::string& path) { return path == "/heavy"; },
            [this](const httplib::Request& rq, httplib::Response& rs,
                   service::HttpServer::Later& later) {
                if (rq.path == "/later") {
                    std::lock_guard lock(laterMutex);
                    laters.push_back(std::move(later));
                    return true;
                }
                if (rq.path != "/memory") return false;
                const std::string x = rq.has_param("big") ? std::string(8 << 20, 'b') : "m";
                rs.set_content("{\"x\":\"" + x + "\"}", "application/json");
                return true;
            });
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->start();
    }
    // An ordinary request on a new connection from `source`: its status.
    int ordinary(const char* source = "127.0.0.1") {
        Socket s(port, source);
        s.send(kRequest);
        return statusOf(s.receive(2s, "}"));
    }
};

TEST_F(HttpLimitsTest, SlowHeaderIsCutAtTheRequestDeadline) {
    limits.requestDeadline = 800ms;
    start();
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<Socket>(port));
        slow.back()->send("GET /ping HTTP/1.1\r\nHost: t\r\n");
    }
    // One header line every 200 ms keeps every read short but the request late.
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(200ms);
        for (auto& s : slow)
            s->send("X-Slow: 1\r\n");
        EXPECT_EQ(ordinary(), 200) << "round " << round;
    }
    for (auto& s : slow)
        EXPECT_EQ(statusOf(s->receive(3s)), 408);
    EXPECT_EQ(ordinary(), 200);
}

// A request the loop takes to answer later holds no worker: the answer, given from
// another thread with a body shared rather than copied, goes out whole, and only then the
// answer to the request sent behind it on the connection; one passed on is answered by a
// worker.
TEST_F(HttpLimitsTest, RequestAnsweredLaterKeepsItsPlaceOnTheConnection) {
    limits.threads = 1;
    start();
    auto taken = [&](size_t count) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(laterMutex);
                if (laters.size() >= count) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    Socket s(port);
    s.send("GET /later HTTP/1.1\r\nHost: t\r\n\r\nGET /memory HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(taken(1));
    EXPECT_EQ(s.receive(100ms), ""); // the request behind it waits too
    EXPECT_EQ(ordinary(), 200);      // and no worker is held
    auto body = std::make_shared<const std::string>(std::string(3 << 20, 'L'));
    std::thread([&] {
        service::HttpAnswer answer;
        answer.shared = body;
        answer.set_header("Content-Type", "text/plain");
        std::lock_guard lock(laterMutex);
        laters[0].answer(std::move(answer));
    }).join();
    const std::string answers = s.receive(10s, "{\"x\":\"m\"}");
    const size_t start = answers.find("\r\n\r\n") + 4;
    ASSERT_EQ(statusOf(answers), 200);
    EXPECT_NE(answers.find("Content-Length: " + std::to_string(body->size())), std::string::npos);
    EXPECT_EQ(answers.substr(start, body->size()), *body);
    EXPECT_NE(answers.find("{\"x\":\"m\"}", start + body->size()), std::string::npos);
    s.send("GET /later?x=w HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(taken(2));
    laters[1].pass();
    EXPECT_NE(s.receive(2s, "}").find("{\"x\":\"w\"}"), std::string::npos);
}

TEST_F(HttpLimitsTest, OversizedHeadsAreRefused) {
    start();
    std::string manyHeaders = "GET /ping HTTP/1.1\r\nHost: t\r\n";
    for (int i = 0; i < 100; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"too many header lines", manyHeaders + "\r\n", 431},
        {"too many header bytes",
         "GET /ping HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431},
        {"target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
        {"body too large", "POST /ping HTTP/1.1\r\nHost: t\r\nContent-Length: 100000\r\n\r\n", 413},
        {"transfer coding other than chunked",
         "POST /ping HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"other method", "DELETE /ping HTTP/1.1\r\nHost: t\r\n\r\n", 405},
        {"garbage", "\x01\x02 garbage\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        Socket s(port);
        s.send(c.bytes);
        const std::string answer = s.receive(2s);
        EXPECT_EQ(statusOf(answer), c.status) << c.what;
        EXPECT_NE(answer.find("Permintaan ditolak layanan web;"), std::string::npos) << c.what;
    }
    EXPECT_EQ(ordinary(), 200);
}

// An ambiguous head is refused and the connection closed: what follows it is never
// read as a request of its own, whichever framing a proxy in front may have taken.
TEST_F(HttpLimitsTest, AmbiguousFramingClosesTheConnection) {
    start();
    const std::string smuggled = "GET /ping?x=smuggled HTTP/1.1\r\nHost: t\r\n\r\n";
    for (const std::string& head :
         {std::string("Content-Length: 3\r\nContent-Length: 48"), std::string("Content-Length : 3"),
          std::string("Transfer-Encoding: chunked\r\nContent-Length: 3")}) {
        Socket s(port);
        s.send("POST /ping HTTP/1.1\r\nHost: t\r\n" + head + "\r\n\r\nabc" + smuggled);
        const std::string answer = s.receive(2s);
        EXPECT_EQ(statusOf(answer), 400) << head;
        EXPECT_EQ(answer.find("smuggled"), std::string::npos) << head;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << head;
    }
    EXPECT_EQ(ordinary(), 200);
}

// A chunked body is read whole and the connection serves on.
TEST_F(HttpLimitsTest, ChunkedBodyIsRead) {
    start();
    Socket s(port);
    s.send("POST /ping HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n\r\n3\r\nx=c\r\n"
           "4\r\nhunk\r\n0\r\n\r\n" +
           kRequest);
    const std::string answers = s.receive(2s, "{\"x\":\"1\"}");
    EXPECT_NE(answers.find("{\"x\":\"chunk\"}"), std::string::npos) << answers;
    EXPECT_NE(answers.find("{\"x\":\"1\"}"), std::string::npos) << answers;
}

// A header block that never ends is refused once it passes the bound; the server
// neither buffers the flood nor stops answering.
TEST_F(HttpLimitsTest, EndlessHeaderBlockIsRefused) {
    start();
    std::vector<std::thread> floods;
    std::atomic<int> refused{0};
    for (int i = 0; i < 4; ++i)
        floods.emplace_back([&] {
            Socket s(port);
            s.send("GET /ping HTTP/1.1\r\nHost: t\r\n");
            const std::string line = "X-Flood: " + std::string(100, 'f') + "\r\n";
            for (int k = 0; k < 2000 && s.send(line); ++k) {
            }
            if (statusOf(s.receive(3s)) == 431) ++refused;
        });
    EXPECT_EQ(ordinary(), 200);
    for (auto& t : floods)
        t.join();
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(ordinary(), 200);
}

// After a refusal the server reads on only briefly: a sender that never stops is cut off
// after a small budget, and a client that stops sending is closed after a short while;
// both have read the status.
TEST_F(HttpLimitsTest, RefusedClientsAreClosedSoon) {
    start();
    Socket flood(port);
    flood.send("GET /ping HTTP/1.1\r\nHost: t\r\n");
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 64; ++i)
            text += "X-Flood: " + std::string(200, 'f') + "\r\n";
        return text;
    }();
    size_t sent = 0;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until && flood.send(lines))
        sent += lines.size();
    EXPECT_LT(sent, size_t(64) << 20) << "the flood went on for 5 s";
    EXPECT_EQ(statusOf(flood.receive(1s)), 431);

    Socket quiet(port);
    quiet.send("GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: t\r\n");
    EXPECT_EQ(statusOf(quiet.receive(1s, "}")), 414);
    std::this_thread::sleep_for(limits.refusalDrainTime + 400ms);
    EXPECT_EQ(server->openConnections(), 0u); // both closed, the quiet one still open here
}

// What the loop answers from memory never waits for a worker, even when every worker
// is busy; answers of one connection keep the order of its requests.
TEST_F(HttpLimitsTest, AnswersFromMemoryDoNotWaitForWorkers) {
    limits.loops = 1;
    limits.threads = 1;
    start();
    Socket slow(port);
    slow.send("GET /slow?x=s HTTP/1.1\r\nHost: t\r\n\r\n");
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 5; ++i) {
        Socket s(port);
        s.send("GET /memory HTTP/1.1\r\nHost: t\r\n\r\n");
        const std::string answer = s.receive(2s, "}");
        EXPECT_EQ(statusOf(answer), 200);
        EXPECT_NE(answer.find("{\"x\":\"m\"}"), std::string::npos);
    }
    EXPECT_EQ(slowDone.load(), 0); // all answered while the only worker was busy
    EXPECT_EQ(statusOf(slow.receive(2s, "}")), 200);

    Socket mixed(port);
    mixed.send("GET /memory HTTP/1.1\r\nHost: t\r\n\r\nGET /ping?x=1 HTTP/1.1\r\nHost: t\r\n\r\n"
               "GET /memory HTTP/1.1\r\nHost: t\r\n\r\nGET /slow?x=2 HTTP/1.1\r\nHost: t\r\n\r\n"
               "GET /memory HTTP/1.1\r\nHost: t\r\n\r\n");
    std::string answers;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::count(answers.begin(), answers.end(), '}') < 5 &&
           std::chrono::steady_clock::now() < until)
        answers += mixed.receive(100ms);
    std::vector<std::string> bodies;
    for (size_t at = answers.find("{\"x\""); at != std::string::npos;
         at = answers.find("{\"x\"", at + 1))
        bodies.push_back(answers.substr(at + 6, answers.find('"', at + 6) - at - 6));
    EXPECT_EQ(bodies, (std::vector<std::string>{"m", "1", "m", "2", "m"}));

    // An answer larger than the socket takes waits for its reader without holding the
    // loop.
    const size_t size = 8 << 20;
    Socket big(port);
    big.send(
        "GET /memory?big=1 HTTP/1.1\r\nHost: t\r\n\r\nGET /memory HTTP/1.1\r\nHost: t\r\n\r\n");
    std::this_thread::sleep_for(100ms);
    Socket other(port);
    other.send("GET /memory HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(statusOf(other.receive(2s, "}")), 200);
    std::string got;
    const auto end = std::chrono::steady_clock::now() + 5s;
    const std::string last = "{\"x\":\"m\"}"; // the answer behind the big one
    while ((got.size() < size || got.compare(got.size() - last.size(), last.size(), last) != 0) &&
           std::chrono::steady_clock::now() < end)
        got += big.receive(50ms);
    const size_t body = got.find("{\"x\":\"");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(got.compare(body + 6, size + 2, std::string(size, 'b') + "\"}"), 0);
    EXPECT_NE(got.find(last, body + size), std::string::npos);
}

// Idle connections hold no worker: with every worker's worth of them open, a request
// is answered at once; idle ones are closed after the idle timeout.
TEST_F(HttpLimitsTest, IdleConnectionsHoldNoWorker) {
    limits.threads = 2;
    limits.perAddress = 1000;
    limits.idleTimeout = 500ms;
    start();
    std::vector<std::unique_ptr<Socket>> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<Socket>(port));
    EXPECT_EQ(ordinary(), 200);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(server->openConnections(), 0u);
    EXPECT_EQ(idle.front()->receive(200ms), ""); // closed without an answer
}

TEST_F(HttpLimitsTest, ConnectionsPerAddressAreCapped) {
    limits.perAddress = 4;
    start();
    std::vector<std::unique_ptr<Socket>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<Socket>(port));
    EXPECT_EQ(ordinary(), 429);
    EXPECT_EQ(ordinary("127.0.0.2"), 200); // another client is not held back
    held.clear();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ordinary(), 200);
}

TEST_F(HttpLimitsTest, KeepAliveServesManyRequestsOnOneConnection) {
    start();
    Socket s(port);
    for (int i = 0; i < 200; ++i) {
        const std::string x = std::to_string(i);
        ASSERT_TRUE(s.send("GET /ping?x=" + x + " HTTP/1.1\r\nHost: t\r\n\r\n")) << i;
        const std::string answer = s.receive(2s, "\"}");
        ASSERT_EQ(statusOf(answer), 200) << i;
        EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos);
        EXPECT_NE(answer.find("{\"x\":\"" + x + "\"}"), std::string::npos);
    }
    // pipelined, and a form post answered from its body
    std::string batch;
    for (int i = 0; i < 20; ++i)
        batch += kRequest;
    batch += "POST /ping HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n"
             "Content-Length: 7\r\n\r\nx=form!";
    s.send(batch);
    const std::string answers = s.receive(3s, "form!");
    size_t count = 0;
    for (size_t at = answers.find("HTTP/1.1 200"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200", at + 1))
        ++count;
    EXPECT_EQ(count, 21u);
}

// Long reports wait for their own workers; short requests pass them.
TEST_F(HttpLimitsTest, HeavyRequestsDoNotStarveLightOnes) {
    limits.heavyThreads = 1;
    start();
    std::vector<std::unique_ptr<Socket>> heavy;
    for (int i = 0; i < 4; ++i) {
        heavy.push_back(std::make_unique<Socket>(port));
        heavy.back()->send("GET /heavy HTTP/1.1\r\nHost: t\r\n\r\n");
    }
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ordinary(), 200);
    EXPECT_LE(heavyDone.load(), 1); // the light ones did not wait for the queue of reports
    for (auto& s : heavy)
        EXPECT_EQ(statusOf(s->receive(5s, "}")), 200);
}

// Stopping does not wait for clients that do not read their answers: neither for the
// worker writing to one nor for the requests still waiting for that worker.
TEST_F(HttpLimitsTest, StopDoesNotWaitForClientsThatDoNotRead) {
    limits.threads = 1;
    limits.writeTimeout = 20s;
    start();
    std::vector<std::unique_ptr<Socket>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<Socket>(port));
        readers.back()->send("GET /huge HTTP/1.1\r\nHost: t\r\n\r\n");
    }
    std::this_thread::sleep_for(300ms);
    const auto begin = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, limits.writeTimeout / 2);
    EXPECT_EQ(server->openConnections(), 0u);
}

} // namespace
