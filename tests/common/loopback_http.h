#pragma once
// A real HTTP server on the loopback interface, on a free port of its own, listening on
// a thread of its own for the life of the object. Tests register their handlers on
// server() before they send the first request.
#include <atomic>
#include <stdexcept>
#include <thread>

#include <QString>
#include <httplib.h>

#include "core/web_client.h"

class LoopbackHttp {
  public:
    LoopbackHttp() {
        // An answer's head and body go at once, as the service sends them, rather than
        // waiting for the client's acknowledgement of the head.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ < 0) throw std::runtime_error("no free port on 127.0.0.1 for the test server");
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            ended_ = true;
        });
        while (!server_.is_running() && !ended_)
            std::this_thread::yield();
    }
    ~LoopbackHttp() {
        // The client keeps its connection open; the server would wait for it to idle out.
        core::closeKeptConnection();
        server_.stop();
        thread_.join();
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> ended_{false};
};
