#pragma once
// Password hashes of the users of the central database: Argon2id through libsodium
// (crypto_pwhash_str), stored in its own text form "$argon2id$v=19$m=...,t=...,p=1$...".
// Hashes of earlier releases, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
// (PBKDF2 with HMAC-SHA256), still verify; needsRehash tells the caller to store a new
// hash once such a password was typed right.
#include <QByteArray>
#include <QString>

namespace service {

// Argon2id cost of a new hash: 2 passes over 19 MiB (the least the usual guidance
// accepts), some 20 ms on a current core.
constexpr unsigned long long kHashPasses = 2;
constexpr size_t kHashMemory = 19u * 1024 * 1024;

// A new stored form for `password` with a random salt.
QString hashPassword(const QString& password);

// True when `password` matches the stored form (either kind; compared in constant time).
bool verifyPassword(const QString& password, const QString& stored);

// A stored form of an earlier release, or an Argon2id one of other costs than today's.
bool needsRehash(const QString& stored);
bool isPbkdf2Hash(const QString& stored);

// PBKDF2-HMAC-SHA256, for the hashes of earlier releases.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length);

} // namespace service
