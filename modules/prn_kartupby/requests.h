#pragma once
// The card module's two web requests: paths and query pairs, in the order they are sent.
// Each request carries token and email from wivsar.ini first; `namadb` is read by the
// caller just before the request and passed in.
#include <QString>

#include "core/answer.h"
#include "core/ini_file.h"
#include "core/web_client.h"

namespace kartupby {

inline const QString kSearchPath = QStringLiteral("/prn_kartupby/cari_nompyd.php");
inline const QString kCardPath = QStringLiteral("/prn_kartupby/prn_kartupby.php");

// Name and group match anywhere in the value; an empty box matches everything.
inline QString containsPattern(const QString& text) {
    return QStringLiteral("%") + text + QStringLiteral("%");
}

inline core::QueryPairs searchPairs(const QString& namadb, const QString& name,
                                    const QString& group) {
    return {{QStringLiteral("namadb"), namadb},
            {QStringLiteral("nama"), name},
            {QStringLiteral("rumpun"), group}};
}

inline core::QueryPairs cardPairs(const QString& namadb, const QString& nompyd) {
    return {{QStringLiteral("namadb"), namadb}, {QStringLiteral("nompyd"), nompyd}};
}

// namadb of section serverjson, read afresh.
inline QString namadbFromIni() {
    return core::IniFile().readString(QStringLiteral("serverjson"), QStringLiteral("namadb"));
}

// GET of `path` with `pairs` after token and email, parsed; the answer's source is the path.
inline core::Answer request(const QString& path, const core::QueryPairs& pairs) {
    const std::string body = core::httpGet(core::serviceUrl(path, pairs, false));
    return core::Answer::parse(core::streamToString(body), path);
}

} // namespace kartupby
