/*
 * Serves every GET request on a loopback port from one handler, answering from a table of scripted
 * replies keyed by path and logging each target. The constructor blocks until the listener runs on
 * its own thread; the destructor stops it and joins. One mutex guards the table and the log, since
 * handlers run on httplib's threads while tests call in from theirs.
 */
#pragma once
// A web service for the tests: answers each path with the reply scripted for it and
// records every request target (path and query exactly as sent).
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <QString>
#include <QStringList>
#include <httplib.h>

class ScriptedServer {
  public:
    ScriptedServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            targets_ << QString::fromStdString(request.target);
            // Looked up by path without the query, while the log keeps the query, so one reply
            // serves any parameters.
            const auto found = replies_.find(request.path);
            if (found == replies_.end()) {
                response.status = 404;
                return;
            }
            response.status = found->second.status;
            response.set_content(found->second.body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waiting here means a request sent right after construction finds the listener up.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ScriptedServer() {
        server_.stop();
        thread_.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    void reply(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        replies_[path] = {status, body};
    }
    void reset() {
        std::lock_guard lock(mutex_);
        replies_.clear();
        targets_.clear();
    }
    QStringList targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    void clearTargets() {
        std::lock_guard lock(mutex_);
        targets_.clear();
    }

  private:
    struct Reply {
        int status = 200;
        std::string body;
    };
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    QStringList targets_;
};
