/*
 * Hashes and checks passwords with libsodium. New hashes are Argon2id strings. A stored
 * PBKDF2-HMAC-SHA256 form is recomputed by pbkdf2Sha256 and compared in constant time. Each public
 * function except isPbkdf2Hash starts libsodium through initSodium before using it. Argon2id work,
 * in hashing and in verifying, holds one of four slots of a shared semaphore while it runs, while
 * PBKDF2 verification takes no slot.
 */
#include "password.h"

#include <mutex>
#include <semaphore>
#include <stdexcept>

#include <QStringList>
#include <sodium.h>

namespace service {
namespace {

// If sodium_init fails, the exception leaves call_once without marking the flag done, so the next
// call tries to start libsodium again.
void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    });
}

// Each Argon2id run takes kHashMemory: a burst of sign-ins waits here rather than
// growing the process by that much per worker.
std::counting_semaphore<> hashSlots(4);

// Released in the destructor, so a slot also comes back when hashPassword throws.
struct HashSlot {
    HashSlot() { hashSlots.acquire(); }
    ~HashSlot() { hashSlots.release(); }
};

} // namespace

// Each 32-byte block is HMAC(salt + big-endian block index from 1) XORed over `iterations` chained
// rounds, and the blocks are joined and cut to `length`. For example, length 40 needs blocks 1 and
// 2, 64 bytes, of which the first 40 are kept. A length of 0 or less returns an empty array, and
// iterations below 1 act as 1.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length) {
    initSodium();
    // The keyed state is made once; every round starts from a copy of it.
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char*>(password.data()),
                                size_t(password.size()));
    QByteArray out;
    unsigned char u[crypto_auth_hmacsha256_BYTES], t[crypto_auth_hmacsha256_BYTES];
    for (quint32 block = 1; out.size() < length; ++block) {
        const unsigned char index[4] = {
            static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
            static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        crypto_auth_hmacsha256_state state = keyed;
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(salt.data()),
                                      size_t(salt.size()));
        crypto_auth_hmacsha256_update(&state, index, sizeof index);
        crypto_auth_hmacsha256_final(&state, u);
        // t starts as the first round's output, and each later round XORs into it.
        std::copy(std::begin(u), std::end(u), std::begin(t));
        for (int i = 1; i < iterations; ++i) {
            state = keyed;
            crypto_auth_hmacsha256_update(&state, u, sizeof u);
            crypto_auth_hmacsha256_final(&state, u);
            for (size_t k = 0; k < sizeof t; ++k)
                t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char*>(t), sizeof t);
    }
    // Only the intermediate buffers are wiped; the derived key goes back in `out`.
    sodium_memzero(u, sizeof u);
    sodium_memzero(t, sizeof t);
    return out.left(length);
}

QString hashPassword(const QString& password) {
    initSodium();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    // Taken after the UTF-8 conversion, so only the Argon2id run itself waits for a slot.
    HashSlot slot;
    if (crypto_pwhash_str_alg(stored, bytes.constData(), size_t(bytes.size()), kHashPasses,
                              kHashMemory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory for a password hash");
    return QString::fromLatin1(stored);
}

bool isPbkdf2Hash(const QString& stored) {
    return stored.startsWith(QLatin1String("pbkdf2-sha256$"));
}

bool verifyPassword(const QString& password, const QString& stored) {
    initSodium();
    const QByteArray bytes = password.toUtf8();
    if (!isPbkdf2Hash(stored)) {
        const QByteArray text = stored.toLatin1();
        // The "$argon2" prefix admits any Argon2 variant libsodium reads; a string of
        // crypto_pwhash_STRBYTES or more is refused before libsodium sees it.
        if (!stored.startsWith(QLatin1String("$argon2")) || text.size() >= crypto_pwhash_STRBYTES)
            return false;
        HashSlot slot;
        return crypto_pwhash_str_verify(text.constData(), bytes.constData(),
                                        size_t(bytes.size())) == 0;
    }
    // The expected form splits into four parts: the tag, the iteration count, the salt hex and the
    // hash hex.
    const QStringList parts = stored.split('$');
    if (parts.size() != 4) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound caps the work a stored count can demand.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // At most 64 bytes keeps recomputation to two blocks; an empty hash could match any password
    // and is refused.
    if (expected.isEmpty() || expected.size() > 64) return false;
    const QByteArray actual = pbkdf2Sha256(bytes, salt, iterations, int(expected.size()));
    // `actual` has exactly expected.size() bytes, because pbkdf2Sha256 cuts its output to that
    // length.
    return sodium_memcmp(expected.constData(), actual.constData(), size_t(expected.size())) == 0;
}

bool needsRehash(const QString& stored) {
    // Any form that is not Argon2id, PBKDF2 included, is flagged without starting libsodium. A
    // non-zero result below means the costs differ or the string cannot be read.
    if (!stored.startsWith(QLatin1String("$argon2id$"))) return true;
    initSodium();
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kHashPasses,
                                          kHashMemory) != 0;
}

} // namespace service
