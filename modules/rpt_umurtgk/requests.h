#pragma once
// The aging report's one web request: a form post of the session's token, email and
// namadb, answered with the heading and one element per financing account.
#include <QString>
#include <QStringList>

namespace rpt_umurtgk::requests {

inline const QString agingreport = QStringLiteral("/rpt_umurtgk/agingreport.php");

// Members of the answer's root object.
inline const QString tglsek = QStringLiteral("tglsek");
inline const QString nmlemb = QStringLiteral("nmlemb");
inline const QString nmkant = QStringLiteral("nmkant");
inline const QString data = QStringLiteral("data");

// The keys of a `data` element, in the order of RxMemData's fields.
inline const QStringList dataKeys = {
    "KODE",   "KETERA", "PERCPP", "NOMPYD", "NAMA",   "NAMAMAJELIS", "TGDROP", "TGJTMP", "TGBYAT",
    "SALPKK", "JWAKTU", "CNTBYR", "TOBAN",  "TOTANG", "SWAKTU",      "HARTGK", "CONTGK"};

} // namespace rpt_umurtgk::requests
