#pragma once
// Password checks of the sign-in endpoints, slowed down and finally refused for a user
// id that keeps getting the password wrong.
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <QString>

#include "central.h"

namespace service {

class SignInGuard {
  public:
    // From this many wrong passwords in a row every answer about the user id waits...
    static constexpr int kSlowAfter = 5;
    // ...and from this many the user is locked until an administrator unlocks it.
    static constexpr int kLockAfter = 10;
    // At most this many such answers wait at once, over all user ids, so that guessing
    // on many user ids cannot put every worker thread to sleep.
    static constexpr size_t kMaxWaiting = 4;

    // `delayMs`: the wait after kSlowAfter wrong passwords, doubled with each further one.
    SignInGuard(Central& central, int delayMs) : central_(central), delayMs_(delayMs) {}

    // The user when `password` is right and the user is not locked. Waits first when
    // wrong passwords piled up (HttpError 429 for a second attempt meanwhile); counts a
    // wrong password and clears the count after a right one. A locked user gets the
    // answer of a wrong password whatever was typed.
    std::optional<User> verify(const QString& userid, const QString& password);

  private:
    void wait(const QString& userid, int failures);

    Central& central_;
    int delayMs_;
    std::mutex mutex_;
    std::set<QString> waiting_;
    std::map<QString, int> unknownFailures_; // user ids without a user: nothing to lock
};

} // namespace service
