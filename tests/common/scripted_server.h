#pragma once
// A web service for the tests: answers each path with the reply scripted for it and
// records every request target (path and query exactly as sent).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/loopback_http.h"
#include <QString>
#include <QStringList>

class ScriptedServer {
  public:
    ScriptedServer() {
        http_.server().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                targets_ << QString::fromStdString(request.target);
                if (auto once = once_.find(request.path); once != once_.end()) {
                    response.status = once->second.status;
                    for (const auto& [name, value] : once->second.headers)
                        response.set_header(name, value);
                    response.set_content(once->second.body, "application/json");
                    once_.erase(once);
                    return;
                }
                for (const auto& [path, part, reply] : partReplies_)
                    if (path == request.path && request.target.find(part) != std::string::npos) {
                        response.status = reply.status;
                        response.set_content(reply.body, "application/json");
                        return;
                    }
                const auto found = replies_.find(request.path);
                if (found == replies_.end()) {
                    response.status = 404;
                    return;
                }
                response.status = found->second.status;
                response.set_content(found->second.body, "application/json");
            });
    }

    QString url() const { return http_.base(); }

    void reply(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        replies_[path] = {status, body, {}};
    }
    // The next request of `path` only is answered so (with `headers`), then the scripted
    // reply again.
    void replyOnce(const std::string& path, const std::string& body, int status,
                   std::map<std::string, std::string> headers = {}) {
        std::lock_guard lock(mutex_);
        once_[path] = {status, body, std::move(headers)};
    }
    // The reply to the requests of `path` whose target holds `part`, before the path's own.
    void replyWhen(const std::string& path, const std::string& part, const std::string& body,
                   int status = 200) {
        std::lock_guard lock(mutex_);
        partReplies_.push_back({path, part, {status, body, {}}});
    }
    void reset() {
        std::lock_guard lock(mutex_);
        replies_.clear();
        once_.clear();
        partReplies_.clear();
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
        std::map<std::string, std::string> headers;
    };
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, Reply> once_;
    struct PartReply {
        std::string path, part;
        Reply reply;
    };
    std::vector<PartReply> partReplies_;
    QStringList targets_;
    LoopbackHttp http_; // last: stops before the state its handler uses goes away
};
