/*
 * Picks the client address of a request: the peer itself unless it is a configured proxy,
 * otherwise the X-Forwarded-For entries walked from the right.
 */
#include "client_address.h"

#include <arpa/inet.h>

namespace service {
namespace {

bool isAddress(const QString& text) {
    unsigned char bytes[16];
    const QByteArray latin = text.toLatin1();
    return ::inet_pton(AF_INET, latin.constData(), bytes) == 1 ||
           ::inet_pton(AF_INET6, latin.constData(), bytes) == 1;
}

} // namespace

QString clientAddress(const std::string& peer, const std::vector<std::string>& forwarded,
                      const QStringList& proxies) {
    QString address = QString::fromStdString(peer);
    if (!proxies.contains(address)) return address;
    QStringList hops;
    for (const std::string& line : forwarded)
        hops << QString::fromLatin1(line.c_str()).split(',');
    for (auto hop = hops.crbegin(); hop != hops.crend(); ++hop) {
        const QString entry = hop->trimmed();
        if (!isAddress(entry)) break;
        address = entry;
        if (!proxies.contains(entry)) break;
    }
    return address;
}

} // namespace service
