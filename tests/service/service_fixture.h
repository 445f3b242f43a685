#pragma once
// A running web service for one test: its own data folder, its own central database,
// its own free port on 127.0.0.1, and an HTTP client that sends every value
// percent-encoded as the system's clients do and, once a sign-in gave it one, its
// session in the session header.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/database.h"
#include "core/web_client.h"
#include "lib/central.h"
#include "lib/config.h"
#include "lib/service.h"
#include "requests.h"

namespace servicetest {

inline const char* kToken = "TOKEN-UJI-01";
inline const char* kEmail = "staf@koperasi.test";

struct Reply {
    int status = 0;
    nlohmann::json body;
    bool resendSave = false; // the answer asks for the whole save to be sent again
};

class Client {
  public:
    // `from`: the loopback address the requests come from (another client's address).
    explicit Client(int port, const std::string& from = {}) : http_("127.0.0.1", port) {
        http_.set_read_timeout(60, 0);
        if (!from.empty()) http_.set_interface(from);
    }

    // GET path with token, email, then the pairs.
    Reply get(const std::string& path, const Pairs& pairs = {}, const char* token = kToken,
              const char* email = kEmail) {
        Pairs all{{"token", token}, {"email", email}};
        all.insert(all.end(), pairs.begin(), pairs.end());
        return raw(path + query(all));
    }
    // GET of a path and query exactly as given.
    Reply raw(const std::string& target, const httplib::Headers& extra = {}) {
        httplib::Headers all = headers();
        all.insert(extra.begin(), extra.end());
        auto res = http_.Get(target.c_str(), all);
        return toReply(res);
    }
    Reply postForm(const std::string& path, const Pairs& fields) {
        std::string body;
        for (const auto& [key, value] : fields)
            body += key + "=" + percentEncode(value) + "&";
        auto res = http_.Post(path.c_str(), headers(), body, "application/x-www-form-urlencoded");
        return toReply(res);
    }
    // The user check of the sign-in form (it opens a session when every check passes).
    Reply checkUser(const std::string& user, const std::string& password = "demo",
                    const std::string& nokant = "0001") {
        return get("/login/cek_user.php",
                   {{"userid", user}, {"paswrd", password}, {"nokant", nokant}});
    }
    // The sign-on flag: "Y" signs on at `nokant`, "T" signs out (no office).
    Reply signOn(const std::string& user, const std::string& flag,
                 const std::string& password = "demo", const std::string& nokant = "0001") {
        return get("/login/upd_signos.php", {{"userid", user},
                                             {"paswrd", password},
                                             {"signos", flag},
                                             {"nokant", flag == "Y" ? nokant : ""}});
    }
    // The sign-in of the shell: the user check and the sign-on. True when a session was
    // opened and signed on.
    bool signIn(const std::string& user, const std::string& password = "demo",
                const std::string& nokant = "0001") {
        if (checkUser(user, password, nokant).status != 200 || session.empty()) return false;
        return signOn(user, "Y", password, nokant).status == 200;
    }
    httplib::Client& http() { return http_; }

    std::string session; // the secret of the last session header received

  private:
    httplib::Headers headers() const {
        if (session.empty()) return {};
        return {{"X-Wivsar-Session", session}};
    }
    Reply toReply(const httplib::Result& res) {
        Reply r;
        if (!res) return r;
        r.status = res->status;
        r.body = nlohmann::json::parse(res->body, nullptr, false);
        if (res->has_header("X-Wivsar-Session"))
            session = res->get_header_value("X-Wivsar-Session");
        r.resendSave = res->get_header_value(core::kResendHeader) == "save";
        return r;
    }
    httplib::Client http_;
};

inline QStringList sysdba() {
    return {"user_name=SYSDBA", "password=masterkey"};
}

// The service over a data folder the test fills first (or leaves with no branch).
class ServiceTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    service::Config config;
    std::unique_ptr<service::Service> svc;
    std::unique_ptr<Client> client;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        core::db::useEmbeddedEngine();
        config.dataFolder = dir.path();
        config.port = 0;
        config.threads = 8;
        config.dbUser = "SYSDBA";
        config.dbPassword = "masterkey";
        config.logFile = dir.path() + "/service.log";
        config.access = {{kToken, kEmail}};
        config.signInDelayMs = 20;
        config.finish();
    }
    void TearDown() override {
        client.reset();
        if (svc) svc->stop();
        svc.reset();
    }
    void start() {
        svc = std::make_unique<service::Service>(config);
        svc->start();
        client = std::make_unique<Client>(svc->port());
    }
    // Two desktops of one user, each with a session of its own: both pass the user check
    // before either signs on (the sign-on of the first serves both).
    std::pair<std::unique_ptr<Client>, std::unique_ptr<Client>>
    twoDesks(const std::string& user = "DEMO") {
        auto second = newClient();
        EXPECT_EQ(client->signOn(user, "T").status, 200);
        auto first = newClient();
        first->checkUser(user);
        second->checkUser(user);
        EXPECT_EQ(first->signOn(user, "Y").status, 200);
        EXPECT_FALSE(first->session.empty());
        EXPECT_FALSE(second->session.empty());
        EXPECT_NE(first->session, second->session);
        return {std::move(first), std::move(second)};
    }
    // Another client of the running service, signed in as `user` when one is given.
    std::unique_ptr<Client> newClient(const std::string& user = "",
                                      const std::string& nokant = "0001") {
        auto c = std::make_unique<Client>(svc->port());
        if (!user.empty()) {
            EXPECT_TRUE(c->signIn(user, "demo", nokant)) << user;
        }
        return c;
    }
};

} // namespace servicetest
