#pragma once
// Every request of the entry module: the paths of the web service, the request routine
// and the text forms of the values sent. The windows, their tests and the benchmark use
// these, never copies of them.
#include <QString>
#include <QStringList>

#include "core/answer.h"
#include "core/web_client.h"

namespace ent {

namespace path {
inline const QString setDesa = QStringLiteral("/inp_trans/set_desa.php");
inline const QString setRumpun = QStringLiteral("/inp_trans/set_rumpun.php");
inline const QString setKas = QStringLiteral("/inp_trans/set_kas.php");
inline const QString setAbsen = QStringLiteral("/inp_trans/set_absen.php");
inline const QString setInptran = QStringLiteral("/inp_trans/set_inptran.php");
inline const QString setMast = QStringLiteral("/inp_trans/set_mast.php");
inline const QString cekClosing = QStringLiteral("/cek_closing.php");
inline const QString delMast = QStringLiteral("/inp_trans/del_mast.php");
inline const QString notran = QStringLiteral("/notran.php");
inline const QString postMast = QStringLiteral("/inp_trans/post_mast.php");
inline const QString delDetl = QStringLiteral("/inp_trans/del_detl.php");
inline const QString postDetl = QStringLiteral("/inp_trans/post_detl.php");
// Completes a save: the lines posted become a transaction waiting for authorisation.
inline const QString postSelesai = QStringLiteral("/inp_trans/post_selesai.php");
} // namespace path

// The keys of a member line, in the order they are sent.
inline const QStringList postDetlKeys = {
    QStringLiteral("notran"), QStringLiteral("nourut"), QStringLiteral("idanggota"),
    QStringLiteral("crelwk"), QStringLiteral("nompyd"), QStringLiteral("fldrop"),
    QStringLiteral("creskr"), QStringLiteral("cre4pr"), QStringLiteral("crekbj"),
    QStringLiteral("credpp"), QStringLiteral("conbyr"), QStringLiteral("crebuk"),
    QStringLiteral("crebrc"), QStringLiteral("deblwk"), QStringLiteral("debskr"),
    QStringLiteral("deb4pr"), QStringLiteral("debmgo"), QStringLiteral("debbrc"),
    QStringLiteral("debmqs"), QStringLiteral("absens"), QStringLiteral("ketera")};

// The module's request: hosts, notoken, email and namadb read afresh from wivsar.ini, the
// fixed pairs token, email and namadb, then `pairs` in their order, every value
// percent-encoded. Throws on a failed request or an answer that is not JSON.
core::Answer fetchJson(const QString& path, const core::QueryPairs& pairs = {});
// The same request routine for many requests to one path that do not wait for each
// other's answers (a save's member lines): sent in order, a few in flight at once
// (core::fetchJsonInOrder); `answered` gets each answer in their order, and the first
// failure ends the batch.
void fetchJsonInOrder(const QString& path, const std::vector<core::QueryPairs>& requests,
                      const std::function<void(size_t, const core::Answer&)>& answered);

// A date as the service takes it: "mm/dd/yyyy" with the regional date separator.
QString dateText(double day);

// An amount as sent: the value text of the number ("0", "12.5").
QString amountText(double value);

// A whole number as sent: the fraction dropped.
QString wholeText(double value);

// The day is closed exactly when the value text of STPROS is "1".
bool isClosedAnswer(const core::Answer& answer);

// A row of the transaction list whose save did not complete: FLOTOR "D" (a list without
// the member holds no drafts).
bool isDraftRow(const core::Answer& row);

} // namespace ent
