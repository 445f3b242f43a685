#pragma once
// The address of the client a request comes from. Behind a reverse proxy every request
// comes from the proxy, which names the client in X-Forwarded-For (appending the
// address it saw to what the request carried). The header is believed only from a
// configured proxy: read from its right end, the first address that is not a proxy's
// own is the client; an entry that is not an IP address ends the walk there.
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace service {

// `forwarded`: the values of every X-Forwarded-For header line, in order.
QString clientAddress(const std::string& peer, const std::vector<std::string>& forwarded,
                      const QStringList& proxies);

} // namespace service
