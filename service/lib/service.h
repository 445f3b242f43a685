#pragma once
// The web service: an HTTP server on a bounded pool of worker threads that answers
// every endpoint from the central and the branch databases.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <QString>
#include <nlohmann/json.hpp>

#include "branches.h"
#include "central.h"
#include "config.h"
#include "db_pool.h"
#include "draft_sweep.h"
#include "http_server.h"
#include "issued_numbers.h"
#include "log.h"
#include "params.h"
#include "save_locks.h"
#include "sessions.h"
#include "signin_guard.h"

namespace service {

// What an endpoint gets for one request.
struct Context {
    Params params;
    const Config& config;
    Central& central;
    Branches& branches;
    Sessions& sessions;
    SaveLocks& saves;
    IssuedNumbers& numbers;
    SignInGuard& signIn;
    QString secret;      // the request's session header
    QString client = {}; // the client's address (behind a configured proxy: the one it names)
    std::vector<std::pair<std::string, std::string>> answerHeaders = {};
    // Set by the HTTP layer's loop: the answer must come from memory; an endpoint that
    // would read a database throws NotInMemory instead (a worker then runs it).
    bool memoryOnly = false;
    // A long report, which only reads: its onBranch transaction is read-only and never
    // waits for the database's write turn, nor holds the saves up.
    bool report = false;
    // An answer body the endpoint already holds, sent as it is (never copied) instead of
    // its returned value.
    std::shared_ptr<const std::string> answer = {};
    // How a request taken from its HTTP loop ends, from any thread: with an answer body
    // (status 200, logged as every answer), or passed to a worker, which runs it again.
    struct Later {
        std::function<void(const std::shared_ptr<const std::string>&)> answer;
        std::function<void()> pass;
    };
    // Set on a loop for a request that may be answered later: takes it (its connection
    // waits, and what the endpoint returns is not sent).
    std::function<Later()> answerLater = {};
    bool answeredLater = false;

    // The branch database named by the request's namadb (400 when unknown), once the
    // request's session may work on its office (403 otherwise).
    Branch branch();
    // The session's user; valid after branch().
    const SessionUser& user() const { return user_; }
    DbPool& pool(const Branch& b) { return branches.pool(b); }

    // The answer of `work(transaction, branch)`, run in one transaction of the request's
    // branch database (again from the start when a lock conflict retries it).
    template <typename Work> nlohmann::json onBranch(Work work) {
        const Branch b = branch();
        nlohmann::json result;
        core::db::TransactionOptions options = writeOptions();
        options.readOnly = report;
        inTransaction(
            pool(b), [&](core::db::Transaction& tr) { result = work(tr, b); }, options);
        return result;
    }

    // The answer of `work(transaction, branch)` for a request that only reads: run in
    // the read-only read-committed transaction kept open on a leased attachment of the
    // branch database, which sees every change committed before each statement starts.
    template <typename Work> nlohmann::json onBranchRead(Work work) {
        const Branch b = branch();
        nlohmann::json result;
        inReader(pool(b), [&](core::db::Transaction& tr) { result = work(tr, b); });
        return result;
    }

    // Set by branch(); not for endpoints.
    SessionUser user_ = {};
    bool authorised_ = false;
};

using Endpoint = std::function<nlohmann::json(Context&)>;
using Routes = std::map<std::string, Endpoint>;

void addLoginEndpoints(Routes& routes);
void addEntryEndpoints(Routes& routes);
void addCardEndpoints(Routes& routes);
void addAgingEndpoints(Routes& routes);

class Service {
  public:
    explicit Service(Config config);
    ~Service();

    // Binds (port 0: a free port) and serves on a background thread.
    void start();
    int port() const { return port_; }
    void stop();
    // Opens the request log file again by its name (SIGHUP, after logrotate renamed it).
    void reopenLog();

    // One request as the HTTP layer hands it over; public for the server callbacks.
    void handle(const httplib::Request& request, HttpAnswer& response);
    // The same for a request the HTTP layer's loop may answer from memory, or later
    // (`later`); false when it needs a worker.
    bool handleFromMemory(const httplib::Request& request, HttpAnswer& response,
                          HttpServer::Later& later);

  private:
    bool serve(const httplib::Request& request, HttpAnswer& response, bool memoryOnly,
               HttpServer::Later* later = nullptr);
    // The log line of an answer: its head (address, method, path), status, time and what
    // failed; posted from a loop, which never waits on the disk.
    void logAnswer(const std::string& head, int status, long long micros, const QString& failure,
                   bool fromLoop);

    Config config_;
    Log log_;
    DbPools pools_;
    Central central_;
    Branches branches_;
    Sessions sessions_;
    SaveLocks saves_;
    IssuedNumbers numbers_;
    SignInGuard signIn_;
    DraftSweep drafts_;
    Routes routes_;
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
};

// The answer body for a JSON value (invalid UTF-8 replaced, never throws).
std::string toBody(const nlohmann::json& value);

} // namespace service
