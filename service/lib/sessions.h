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
    // Every request a worker serves reads its session in the central database, so that
    // a session ended through any instance of the service is refused by all of them at
    // once. The lines of a save, which the HTTP loops answer from memory and which store
    // nothing until the save's completing request (read like any other), are accepted
    // on a check kept in memory: for at most this long...
    static constexpr std::chrono::seconds kRecheck{5};
    // ...and dropped as soon as the service ends a session anywhere (the central
    // database's generator sesi_berakhir, looked at this often); a change made in the
    // database directly (a user made inactive) counts within kRecheck.
    static constexpr std::chrono::milliseconds kEndWatch{100};
    // A session used within this time is checked again by a thread of its own shortly
    // before kRecheck runs out, so that its lines do not wait on the central database.
    static constexpr std::chrono::minutes kKeptChecked{2};
    // A user's newest sessions kept when another one opens; a loop of sign-ins cannot
    // fill the central database.
    static constexpr int kPerUser = 10;

    Sessions(DbPool& central, int idleMinutes);

    // A new session of `userid`; returns its secret (64 hexadecimal characters).
    QString open(const QString& userid);
    // The session's user when the session is open, its user active, signed on and with
    // access to office `nokant`; HttpError 403 saying which of them fails otherwise.
    // `memoryOnly`: from the check kept in memory (above), NotInMemory where the central
    // database would be asked.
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
        qint64 ends = -1; // endsSeen_ when its check began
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
    // After a commit that ended sessions: every instance drops its kept checks.
    void announceEnded();
    // Drops the kept checks once a session was ended anywhere.
    void watchEnds();
    qint64 endsSeen();

    DbPool& pool_;
    int idleSeconds_;
    std::mutex mutex_;
    std::map<std::pair<QString, QString>, Allowed> allowed_; // (key, nokant)
    qint64 endsSeen_ = -1;                                   // sesi_berakhir when last looked at
    Periodic rechecker_{std::chrono::milliseconds(500), [this] { recheckInUse(); }};
    Periodic endWatch_{kEndWatch, [this] { watchEnds(); }};
};

} // namespace service
