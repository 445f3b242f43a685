#pragma once
// Transaction numbers handed out by /notran.php: recorded per session and branch in the
// central database, so that a new header is accepted only under a number issued to its
// own session, and limited per user (over all the user's sessions, ended ones included)
// so that no loop of requests or of sign-ins can use up the year's sequence.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include <QString>

#include "db_pool.h"
#include "sessions.h"

namespace service {

class IssuedNumbers {
  public:
    // At most kBurst numbers per user in any kWindow...
    static constexpr int kBurst = 5;
    static constexpr std::chrono::seconds kWindow{10};
    // ...and at most kUnused numbers issued to the user for a branch in the last day
    // that no header took.
    static constexpr int kUnused = 20;

    explicit IssuedNumbers(DbPool& central) : pool_(central) {}

    // A number from `draw` (the branch's sequence), recorded as issued to the session,
    // in one transaction of the central database: HttpError 429 when the session may not
    // have another number now (nothing drawn then); what `draw` throws leaves nothing
    // recorded.
    QString issue(const SessionUser& session, const QString& namadb,
                  const std::function<QString()>& draw);
    // Issued to this session and not used by a header yet.
    bool available(const SessionUser& session, const QString& namadb, const QString& notran);
    // A header took the number.
    void markUsed(const SessionUser& session, const QString& namadb, const QString& notran);

  private:
    using Clock = std::chrono::steady_clock;
    using Issued = std::tuple<QString, QString, QString>; // session key, namadb, notran

    // HttpError 429 when the user drew kBurst numbers within kWindow; counts this one.
    void admitBurst(const QString& userid);

    DbPool& pool_;
    std::mutex mutex_;
    std::map<QString, std::deque<Clock::time_point>> recent_; // per user id
    // Numbers this process issued that no header took yet, so that a header need not
    // ask the central database; a number missing here (issued before a restart) is
    // looked up there.
    std::map<Issued, Clock::time_point> unused_;
};

} // namespace service
