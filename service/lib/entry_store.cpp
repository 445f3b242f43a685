#include "entry_store.h"

#include <algorithm>
#include <optional>

#include "http_error.h"
#include "json_values.h"
#include "open_save.h"

namespace service {

using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

namespace {

// -0 (a balance stored negative and turned round) is written as 0.
double amount(double v) {
    return v == 0 ? 0.0 : v;
}

// Member, balances, running financing (r, with its balance rs) and the financing
// awaiting disbursement (w) of every member row; the row source follows. The "|| ''"
// keeps Firebird from walking the whole primary key in order to find a minimum.
const char* const kMemberColumns =
    "select a.idanggota, a.nama, a.kelomp, a.stsanggota, a.fltabrc,"
    " s.sawskr + s.salskr, s.saw4pr + s.sal4pr, s.sawmgo + s.salmgo, s.sawpkk + s.salpkk, s.sawbrc "
    "+ s.salbrc,"
    " r.nompyd, r.angpkk, r.angmgn, r.angmgo, rs.salpkk, rs.salmgn, rs.salcnt,"
    " w.nompyd, w.plafon, w.bay4pr, w.baykbj, w.baydpp";
const char* const kMemberJoins =
    " left join anggota_saldo s on s.idanggota = a.idanggota"
    " left join pyd_mast r on r.nompyd = (select min(x.nompyd || '') from pyd_mast x"
    "   where x.idanggota = a.idanggota and x.stspyd = '1')"
    " left join pyd_saldo rs on rs.nompyd = r.nompyd"
    " left join pyd_mast w on w.nompyd = (select min(x.nompyd || '') from pyd_mast x"
    "   where x.idanggota = a.idanggota and x.stspyd = '0')";
constexpr int kMemberColumnCount = 22;

json memberRow(const Row& r, int nourut) {
    const bool running = !r[10].isNull();
    const bool waiting = !r[17].isNull();
    return {
        {"NOURUT", nourut},
        {"IDANGGOTA", text(r[0])},
        {"NAMA", text(r[1])},
        {"KELOMP", whole(r[2])},
        {"FLVISB", waiting ? "Y" : "T"},
        {"FLDROP", "T"},
        {"PLAFON", amount(number(r[18]))},
        {"STSANGGOTA", text(r[3])},
        {"STSPYD", running   ? "1"
                   : waiting ? "0"
                             : ""},
        {"FLTABRC", text(r[4])},
        {"CRELWK", 0.0},
        {"CRESKR", 0.0},
        {"CRE4PR", 0.0},
        {"CREKBJ", 0.0},
        {"CREDPP", 0.0},
        {"CREBUK", 0.0},
        {"CREBRC", 0.0},
        {"CONBYR", 0},
        {"TOTANG", 0.0},
        {"DEBLWK", 0.0},
        {"DEBSKR", 0.0},
        {"DEB4PR", 0.0},
        {"DEBMGO", 0.0},
        {"DEBBRC", 0.0},
        {"DEBMQS", 0.0},
        {"ABSENS", ""},
        {"KETERA", ""},
        {"NOMPYD", running   ? text(r[10])
                   : waiting ? text(r[17])
                             : ""},
        {"BAY4PR", amount(number(r[19]))},
        {"BAYKBJ", amount(number(r[20]))},
        {"BAYDPP", amount(number(r[21]))},
        // savings balances are stored negative for credit
        {"SALSKR", amount(-number(r[5]))},
        {"SAL4PR", amount(-number(r[6]))},
        {"SALMGO", amount(-number(r[7]))},
        {"SALLWK", amount(-number(r[8]))},
        {"SALBRC", amount(-number(r[9]))},
        {"TOTMGN", amount(number(r[15]))},
        {"SALCNT", whole(r[16])},
        {"SALPKK", amount(number(r[14]))},
        {"SALMGN", amount(number(r[15]))},
        {"ANGPKK", amount(number(r[11]))},
        {"ANGMGN", amount(number(r[12]))},
        {"ANGMGO", amount(number(r[13]))},
        {"VINS", ""},
    };
}

} // namespace

QDate branchDate(Transaction& tr) {
    auto rows = tr.select("select first 1 tglsek from pas_hprs");
    return rows.empty() ? QDate() : dateOf(rows.front()[0]);
}

bool dayClosed(Transaction& tr) {
    auto rows = tr.select("select first 1 stpros from pas_hprs");
    return !rows.empty() && rows.front()[0].toText().trimmed() == QLatin1String("1");
}

std::optional<Header> header(Transaction& tr, const QString& notran) {
    auto rows = tr.select("select flotor, idinpt, idmajelis from tra_mast where notran = :notran",
                          {{"notran", notran}});
    if (rows.empty()) return std::nullopt;
    const Row& r = rows.front();
    return Header{r[0].toText().trimmed(), r[1].toText().trimmed(), r[2].toText().trimmed()};
}

std::optional<Header> changeableHeader(Transaction& tr, const QString& notran,
                                       const QString& userid) {
    auto h = header(tr, notran);
    if (!h) return h;
    if (h->flotor == QLatin1String("Y"))
        throw HttpError(409, QStringLiteral("transaction %1 is authorised already").arg(notran));
    if (h->idinpt != userid)
        throw HttpError(403, QStringLiteral("transaction %1 belongs to %2").arg(notran, h->idinpt));
    return h;
}

Header draftHeader(Transaction& tr, const QString& notran) {
    // The header row is locked, so that a completion runs alone on its transaction:
    // writing the lines, counting them and turning the header.
    auto rows = tr.select("select flotor, idinpt, idmajelis from tra_mast where notran = :notran"
                          " with lock",
                          {{"notran", notran}});
    std::optional<Header> h;
    if (!rows.empty())
        h = Header{rows.front()[0].toText().trimmed(), rows.front()[1].toText().trimmed(),
                   rows.front()[2].toText().trimmed()};
    if (!h || !h->draft()) throw notSavedBySession(notran);
    return *h;
}

void checkStoredLines(Transaction& tr, const QString& notran, const Header& header, int lines) {
    // Each line was checked when it came; checked once more as a whole, since the
    // group of the header may have changed after its lines. One statement: the count,
    // the first line of a member outside the group, a member on two lines.
    const char* const stray = " from tra_detl d left join anggota a on a.idanggota = d.idanggota"
                              " where d.notran = :notran and (a.idmajelis is null"
                              " or a.idmajelis <> :idmajelis) order by d.nourut)";
    const Row r =
        tr.select(QStringLiteral("select count(*), (select first 1 d.nourut%1, "
                                 "(select first 1 d.idanggota%1,"
                                 " (select first 1 idanggota from tra_detl where notran = :notran"
                                 " group by idanggota having count(*) > 1)"
                                 " from tra_detl where notran = :notran")
                      .arg(QLatin1String(stray)),
                  {{"notran", notran}, {"idmajelis", header.idmajelis}})
            .front();
    if (r[0].toInt() != lines)
        throw badRequest(QStringLiteral("malformed key: jumlah (%1 lines stored, %2 announced)")
                             .arg(r[0].toInt())
                             .arg(lines));
    if (!r[1].isNull())
        throw badRequest(QStringLiteral("malformed line: nourut %1 (member %2 is not in group %3)")
                             .arg(r[1].toInt())
                             .arg(r[2].toText().trimmed(), header.idmajelis));
    if (!r[3].isNull())
        throw badRequest(QStringLiteral("malformed line: member %1 is on more than one line")
                             .arg(r[3].toText().trimmed()));
}

void makePending(Transaction& tr, const QString& notran) {
    tr.execute("update tra_mast set flotor = 'T' where notran = :notran and flotor = 'D'",
               {{"notran", notran}});
}

json memberRows(Transaction& tr, const QString& iddesa, const QString& idmajelis,
                const QString& notran) {
    json rows = json::array();
    if (notran.isEmpty()) {
        const QString sql =
            QString::fromLatin1(kMemberColumns) +
            " from anggota a join majelis m on m.idmajelis = a.idmajelis" + kMemberJoins +
            " where a.idmajelis = :idmajelis and m.iddesa = :iddesa and a.stsanggota <> '2'"
            " order by a.kelomp, a.idanggota";
        int nourut = 0;
        for (const Row& r : tr.select(sql, {{"idmajelis", idmajelis}, {"iddesa", iddesa}}))
            rows.push_back(memberRow(r, ++nourut));
        return rows;
    }
    if (!header(tr, notran)) throw badRequest(QStringLiteral("unknown notran: %1").arg(notran));
    const QString sql =
        QString::fromLatin1(kMemberColumns) +
        ", d.nourut, d.idanggota, d.nompyd, d.debdrp, d.crelwk, d.creskr, d.cre4pr, d.crekbj,"
        " d.creasu, d.crepkk, d.cremgn, d.cremgo, d.crebuk, d.crebrc, d.conbyr, d.deblwk,"
        " d.debskr, d.deb4pr, d.debmgo, d.debbrc, d.debmqs, d.absens, d.ketera"
        " from tra_detl d left join anggota a on a.idanggota = d.idanggota" +
        kMemberJoins + " where d.notran = :notran order by d.nourut";
    for (const Row& r : tr.select(sql, {{"notran", notran}})) {
        const int c = kMemberColumnCount;
        json row = memberRow(r, int(whole(r[c])));
        row["IDANGGOTA"] = text(r[c + 1]);
        if (!text(r[c + 2]).empty()) row["NOMPYD"] = text(r[c + 2]);
        row["FLDROP"] = number(r[c + 3]) > 0 ? "Y" : "T";
        row["CRELWK"] = amount(number(r[c + 4]));
        row["CRESKR"] = amount(number(r[c + 5]));
        row["CRE4PR"] = amount(number(r[c + 6]));
        row["CREKBJ"] = amount(number(r[c + 7]));
        row["CREDPP"] = amount(number(r[c + 8]));
        row["TOTANG"] = amount(number(r[c + 9]) + number(r[c + 10]) + number(r[c + 11]));
        row["CREBUK"] = amount(number(r[c + 12]));
        row["CREBRC"] = amount(number(r[c + 13]));
        row["CONBYR"] = whole(r[c + 14]);
        row["DEBLWK"] = amount(number(r[c + 15]));
        row["DEBSKR"] = amount(number(r[c + 16]));
        row["DEB4PR"] = amount(number(r[c + 17]));
        row["DEBMGO"] = amount(number(r[c + 18]));
        row["DEBBRC"] = amount(number(r[c + 19]));
        row["DEBMQS"] = amount(number(r[c + 20]));
        row["ABSENS"] = text(r[c + 21]);
        row["KETERA"] = r[c + 22].toText().toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace service
