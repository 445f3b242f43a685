#pragma once
// Sessions: opened by a sign-in whose checks pass, kept in the central database (the
// secret only as its SHA-256, so a copy of the database opens no session) and ended by
// sign-out, reset, an inactive or locked user, or a long idle time.
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include <QString>

#include "db_pool.h"
#include "periodic.h"

namespace service {

struct SessionUser {
    QString key; // SHA-256 of the secret, hexadecimal
    QString userid;
};

class Sessions {
  public:
    // A session found allowed on an office is taken as such for this long without
    // asking the central database again (sign-out and reset through the service end it
    // at once; a change made in the database directly counts after this time).
    static constexpr std::chrono::seconds kRecheck{5};
    // A session used within this time is checked again by a thread of its own shortly
    // before kRecheck runs out, so that its requests do not wait on the central database.
    static constexpr std::chrono::minutes kKeptChecked{2};
    // A user's newest sessions kept when another one opens; a loop of sign-ins cannot
    // fill the central database.
    static constexpr int kPerUser = 10;

    Sessions(DbPool& central, int idleMinutes) : pool_(central), idleSeconds_(idleMinutes * 60) {}

    // A new session of `userid`; returns its secret (64 hexadecimal characters).
    QString open(const QString& userid);
    // The session's user when the session is open, its user active, signed on and with
    // access to office `nokant`; HttpError 403 saying which of them fails otherwise.
    // `memoryOnly`: NotInMemory where the central database would be asked.
    SessionUser require(const QString& secret, const QString& nokant, bool memoryOnly = false);
    // The session is open and not idle for too long.
    bool alive(const QString& key);
    // Ends every session of the user (sign-out, reset) with the numbers they held.
    void endAll(const QString& userid);

    static QString keyOf(const QString& secret);

  private:
    using Clock = std::chrono::steady_clock;
    struct Allowed {
        QString userid;
        Clock::time_point checked;
        Clock::time_point used;
    };

    void end(core::db::Transaction& tr, const QString& key);
    // Ends the session in a write transaction of its own when it is still idle for too
    // long or its user still inactive or locked.
    void endIfStillDue(const QString& key);
    // Reads the session in the shared read transaction; writes only to end it or to
    // stamp its last use, when it was used `usedAgo` seconds ago.
    SessionUser check(const QString& key, const QString& nokant, qint64 usedAgo = 0);
    // The sessions in use whose check runs out soon, checked again.
    void recheckInUse();

    DbPool& pool_;
    int idleSeconds_;
    std::mutex mutex_;
    std::map<std::pair<QString, QString>, Allowed> allowed_; // (key, nokant)
    Periodic rechecker_{std::chrono::milliseconds(500), [this] { recheckInUse(); }};
};

} // namespace service
