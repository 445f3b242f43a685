#include "signin_guard.h"

#include <QDateTime>

#include "db_pool.h"
#include "http_error.h"
#include "password.h"

namespace service {
namespace {

// A stored hash of the earlier kind that no password matches (the cost of those stored).
const QString kNoPbkdf2User =
    QStringLiteral("pbkdf2-sha256$20000$00000000000000000000000000000000$"
                   "0000000000000000000000000000000000000000000000000000000000000000");

// Counts whose wait ended long ago are deleted at most this often.
constexpr std::chrono::minutes kForgetEvery{1};

QString clock(qint64 waitMs) {
    return QDateTime::currentDateTime().addMSecs(waitMs + 999).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

SignInGuard::SignInGuard(Central& central, Timing timing)
    : central_(central), timing_(timing),
      noUser_(hashPassword(QString::number(QDateTime::currentMSecsSinceEpoch(), 36))) {}

std::chrono::milliseconds SignInGuard::waitAfter(int failures) const {
    if (failures >= kLockAfter) return timing_.lock;
    if (failures <= kFreeFailures) return std::chrono::milliseconds(0);
    const std::chrono::milliseconds wait = timing_.delay * (1 << (failures - kFreeFailures - 1));
    return std::min(timing_.lock, wait);
}

std::optional<User> SignInGuard::verify(const QString& userid, const QString& password,
                                        const QString& address) {
    const std::optional<User> user = central_.user(userid);
    Attempt attempt;
    try {
        attempt = central_.countAttempt(userid, address, timing_.lock,
                                        [this](int failures) { return waitAfter(failures); });
    } catch (const core::db::DbError& e) {
        if (!isLockConflict(e)) throw;
        throw HttpError(429, QStringLiteral("Terlalu banyak percobaan masuk bersamaan untuk %1: "
                                            "coba lagi sebentar lagi.")
                                 .arg(userid));
    }
    if (attempt.waitMs > 0) {
        if (attempt.failures >= kLockAfter)
            throw HttpError(429, QStringLiteral("User ID %1 dikunci sementara untuk alamat ini "
                                                "karena terlalu banyak password salah: coba lagi "
                                                "setelah pukul %2.")
                                     .arg(userid, clock(attempt.waitMs)));
        throw HttpError(429, QStringLiteral("Terlalu banyak password salah untuk %1: coba lagi "
                                            "setelah pukul %2.")
                                 .arg(userid, clock(attempt.waitMs)));
    }
    // One Argon2id check for every attempt; while hashes of the earlier kind are left,
    // one PBKDF2 check as well, so that a user id with such a hash takes no longer.
    if (pbkdf2Left_ < 0) pbkdf2Left_ = central_.pbkdf2Hashes();
    const QString stored = user ? user->password : noUser_;
    const bool right = verifyPassword(password, stored) && user;
    if (pbkdf2Left_ > 0) verifyPassword(password, isPbkdf2Hash(stored) ? noUser_ : kNoPbkdf2User);

    static std::atomic<qint64> lastForget{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = lastForget;
    if (now - last >= std::chrono::milliseconds(kForgetEvery).count() &&
        lastForget.compare_exchange_strong(last, now))
        central_.forgetAttempts(timing_.lock);

    if (!right) return std::nullopt;
    central_.clearAttempt(userid, address);
    if (user->locked)
        throw HttpError(403, QStringLiteral("User ID %1 dikunci oleh administrator: minta "
                                            "administrator membuka kuncinya.")
                                 .arg(userid));
    if (needsRehash(user->password)) {
        central_.setPassword(userid, hashPassword(password));
        pbkdf2Left_ = central_.pbkdf2Hashes();
    }
    return user;
}

} // namespace service
