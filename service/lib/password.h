#pragma once
// Salted password hashes for the users of the central database: PBKDF2 with
// HMAC-SHA256. Stored as "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <QByteArray>
#include <QString>

namespace service {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length);

// A new stored form for `password` with a random salt.
QString hashPassword(const QString& password, int iterations = 20000);

// True when `password` matches the stored form (compared in constant time).
bool verifyPassword(const QString& password, const QString& stored);

} // namespace service
