/*
 * Throttles sign-in password checks per user id. verify() takes the failure count from the central
 * database for a known user, or from an in-memory map for an unknown one, then has wait() sleep
 * for a time that doubles with each failure, and finally checks the password and records the
 * outcome.
 */
#include "signin_guard.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "http_error.h"
#include "password.h"

namespace service {
namespace {

// A stored hash that matches no password; checked for unknown and locked users too, so
// that the answer time does not tell them apart.
const QString kNoUser = QStringLiteral("pbkdf2-sha256$20000$00$00");

// Bound on the remembered unknown user ids (each at most 10 characters).
constexpr size_t kUnknownLimit = 10000;

} // namespace

void SignInGuard::wait(const QString& userid, int failures) {
    if (failures < kSlowAfter) return;
    {
        std::lock_guard lock(mutex_);
        // Only one attempt per user id may sleep at a time, and the set of sleepers is bounded, so
        // extra attempts get 429 instead of holding a thread.
        if (waiting_.size() >= kMaxWaiting && !waiting_.count(userid))
            throw HttpError(
                429, QStringLiteral("Terlalu banyak percobaan masuk; ulangi sebentar lagi."));
        if (!waiting_.insert(userid).second)
            throw HttpError(
                429, QStringLiteral(
                         "Terlalu banyak percobaan masuk untuk %1; tunggu sebentar lalu ulangi.")
                         .arg(userid));
    }
    // The first slowed attempt waits delayMs_; each further failure doubles it, capped at
    // kLockAfter - kSlowAfter - 1 doublings.
    const int doublings = std::min(failures - kSlowAfter, kLockAfter - kSlowAfter - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(delayMs_) << doublings));
    std::lock_guard lock(mutex_);
    waiting_.erase(userid);
}

std::optional<User> SignInGuard::verify(const QString& userid, const QString& password) {
    std::optional<User> user = central_.user(userid);
    int failures = 0;
    if (user) {
        failures = user->failures;
    } else {
        std::lock_guard lock(mutex_);
        auto it = unknownFailures_.find(userid);
        failures = it == unknownFailures_.end() ? 0 : it->second;
    }
    wait(userid, failures);

    const bool locked = user && user->locked;
    // The trailing conditions keep an unknown or locked user from passing even if kNoUser
    // verified.
    const bool right =
        verifyPassword(password, user && !locked ? user->password : kNoUser) && user && !locked;
    if (right) {
        if (failures > 0) central_.clearFailures(userid);
        return user;
    }
    if (user) {
        if (!locked) central_.recordFailure(userid, kLockAfter);
    } else {
        std::lock_guard lock(mutex_);
        // When full, the whole map is dropped, resetting every unknown id's count.
        if (unknownFailures_.size() >= kUnknownLimit) unknownFailures_.clear();
        ++unknownFailures_[userid];
    }
    return std::nullopt;
}

} // namespace service
