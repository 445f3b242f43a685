// The HTTP front over real sockets on 127.0.0.1: slow, endless, idle and too many
// connections are refused with their status while an ordinary request is still
// answered; keep-alive serves many requests; long reports wait in their own pool.
#include <atomic>
#include <chrono>
#include <memory>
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
    std::atomic<int> heavyDone{0}; // before the server: its workers count here until it stops
    service::HttpLimits limits;
    std::unique_ptr<service::HttpServer> server;
    int port = 0;

    void start() {
        server = std::make_unique<service::HttpServer>(
            limits,
            [this](const httplib::Request& rq, httplib::Response& rs) {
                if (rq.path == "/heavy") {
                    std::this_thread::sleep_for(400ms);
                    ++heavyDone;
                }
                rs.set_content("{\"x\":\"" + rq.get_param_value("x") + "\"}", "application/json");
            },
            nullptr, [](const std::string& path) { return path == "/heavy"; });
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
        slow.back()->send("GET /ping HTTP/1.1\r\n");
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

TEST_F(HttpLimitsTest, OversizedHeadsAreRefused) {
    start();
    std::string manyHeaders = "GET /ping HTTP/1.1\r\n";
    for (int i = 0; i < 100; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"too many header lines", manyHeaders + "\r\n", 431},
        {"too many header bytes",
         "GET /ping HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431},
        {"target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"body too large", "POST /ping HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", 413},
        {"chunked body", "POST /ping HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"other method", "DELETE /ping HTTP/1.1\r\n\r\n", 405},
        {"garbage", "\x01\x02 garbage\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        Socket s(port);
        s.send(c.bytes);
        const std::string answer = s.receive(2s);
        EXPECT_EQ(statusOf(answer), c.status) << c.what;
        EXPECT_NE(answer.find("request refused (HTTP"), std::string::npos) << c.what;
    }
    EXPECT_EQ(ordinary(), 200);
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
            s.send("GET /ping HTTP/1.1\r\n");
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
    batch += "POST /ping HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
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
        heavy.back()->send("GET /heavy HTTP/1.1\r\n\r\n");
    }
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ordinary(), 200);
    EXPECT_LE(heavyDone.load(), 1); // the light ones did not wait for the queue of reports
    for (auto& s : heavy)
        EXPECT_EQ(statusOf(s->receive(5s, "}")), 200);
}

} // namespace
