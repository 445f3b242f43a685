#pragma once
// Transaction numbers handed out by /notran.php: recorded per session and branch in the
// central database, so that a new header is accepted only under a number issued to its
// own session, and limited per user (over all the user's sessions, ended ones included)
// so that no loop of requests or of sign-ins can use up the year's sequence.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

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

    // HttpError 429 when the session may not have another number now.
    void admit(const SessionUser& session, const QString& namadb);
    void record(const SessionUser& session, const QString& namadb, const QString& notran);
    // Issued to this session and not used by a header yet.
    bool available(const SessionUser& session, const QString& namadb, const QString& notran);
    // A header took the number.
    void markUsed(const SessionUser& session, const QString& namadb, const QString& notran);

  private:
    using Clock = std::chrono::steady_clock;
    DbPool& pool_;
    std::mutex mutex_;
    std::map<QString, std::deque<Clock::time_point>> recent_; // per user id
};

} // namespace service
