#pragma once
// Password checks of the sign-in endpoints, throttled per user id and client address:
// wrong passwords from one address make that address wait before its next attempt on
// that user id, ever longer, and then lock it out for a while; the lock ends by itself.
// Another address, and the sessions already open, are never touched by it. The counts
// live in the central database (table gagal_masuk, one row per user id and address,
// changed under its row lock), so that every instance of the service sees them.
//
// Every attempt, for a known user id or not, reads the same rows, writes the same row
// and checks one hash of the same cost, so that neither its time nor what it writes
// tells whether the user id exists.
#include <atomic>
#include <chrono>
#include <optional>

#include <QString>

#include "central.h"

namespace service {

class SignInGuard {
  public:
    // Wrong passwords from one address on one user id that wait for nothing...
    static constexpr int kFreeFailures = 3;
    // ...and the one that locks (its wait is the lock). The waits in between double.
    static constexpr int kLockAfter = 10;

    struct Timing {
        std::chrono::milliseconds delay{1000};  // the wait after the first counted failure
        std::chrono::milliseconds lock{900000}; // the lock; also how long failures count
    };

    SignInGuard(Central& central, Timing timing);

    // The user when `password` is right and no administrator locked the user. The
    // attempt is counted as wrong before the password is checked (so that attempts sent
    // at once cannot pass a wait together) and the count is cleared once it is right; a
    // right password of a hash of an earlier kind is hashed anew. While the user id
    // waits or is locked for `address` the attempt is refused with HttpError 429 and
    // the time the wait ends, whatever the password; an administrator's lock (kunci)
    // with 403 once the password is right.
    std::optional<User> verify(const QString& userid, const QString& password,
                               const QString& address);

    // The wait after `failures` wrong passwords in a row (zero for the first few).
    std::chrono::milliseconds waitAfter(int failures) const;

  private:
    Central& central_;
    Timing timing_;
    QString noUser_;                  // an Argon2id hash no password matches
    std::atomic<int> pbkdf2Left_{-1}; // hashes of the earlier kind left; -1: not known yet
};

} // namespace service
