#include "entry_store.h"

#include <algorithm>
#include <optional>

#include "core/instalment.h"
#include "http_error.h"
#include "json_text.h"
#include "json_values.h"

namespace service {

using core::db::Query;
using core::db::Row;
using core::db::Transaction;
using core::db::Value;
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

// One row of set_inptran; the texts point into the statement's buffers and are
// written trimmed, except the remark, which is written as stored.
struct MemberRow {
    long long nourut = 0, kelomp = 0, conbyr = 0, salcnt = 0;
    std::string_view idanggota, nama, stsanggota, fltabrc, nompyd, absens, ketera;
    const char *flvisb = "T", *fldrop = "T", *stspyd = "";
    double plafon = 0, bay4pr = 0, baykbj = 0, baydpp = 0;
    double salskr = 0, sal4pr = 0, salmgo = 0, sallwk = 0, salbrc = 0;
    double salpkk = 0, salmgn = 0, angpkk = 0, angmgn = 0, angmgo = 0;
    double crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, credpp = 0, crebuk = 0, crebrc = 0;
    double totang = 0, deblwk = 0, debskr = 0, deb4pr = 0, debmgo = 0, debbrc = 0, debmqs = 0;
};

// The member's part of a row (the columns of kMemberColumns); no line entered yet.
MemberRow memberRow(const Query& q, long long nourut) {
    const bool running = !q.isNullCell(10);
    const bool waiting = !q.isNullCell(17);
    MemberRow m;
    m.nourut = nourut;
    m.idanggota = q.textCell(0);
    m.nama = q.textCell(1);
    m.kelomp = static_cast<long long>(q.numberCell(2));
    m.stsanggota = q.textCell(3);
    m.fltabrc = q.textCell(4);
    // savings balances are stored negative for credit
    m.salskr = amount(-q.numberCell(5));
    m.sal4pr = amount(-q.numberCell(6));
    m.salmgo = amount(-q.numberCell(7));
    m.sallwk = amount(-q.numberCell(8));
    m.salbrc = amount(-q.numberCell(9));
    m.nompyd = running ? q.textCell(10) : waiting ? q.textCell(17) : std::string_view();
    m.angpkk = amount(q.numberCell(11));
    m.angmgn = amount(q.numberCell(12));
    m.angmgo = amount(q.numberCell(13));
    m.salpkk = amount(q.numberCell(14));
    m.salmgn = amount(q.numberCell(15));
    m.salcnt = static_cast<long long>(q.numberCell(16));
    m.plafon = amount(q.numberCell(18));
    m.bay4pr = amount(q.numberCell(19));
    m.baykbj = amount(q.numberCell(20));
    m.baydpp = amount(q.numberCell(21));
    m.flvisb = waiting ? "Y" : "T";
    m.stspyd = running ? "1" : waiting ? "0" : "";
    return m;
}

// The keys in the order a json object holds them (sorted).
void write(JsonText& out, const MemberRow& m) {
    out.beginObject();
    out.trimmed("ABSENS", m.absens);
    out.number("ANGMGN", m.angmgn);
    out.number("ANGMGO", m.angmgo);
    out.number("ANGPKK", m.angpkk);
    out.number("BAY4PR", m.bay4pr);
    out.number("BAYDPP", m.baydpp);
    out.number("BAYKBJ", m.baykbj);
    out.whole("CONBYR", m.conbyr);
    out.number("CRE4PR", m.cre4pr);
    out.number("CREBRC", m.crebrc);
    out.number("CREBUK", m.crebuk);
    out.number("CREDPP", m.credpp);
    out.number("CREKBJ", m.crekbj);
    out.number("CRELWK", m.crelwk);
    out.number("CRESKR", m.creskr);
    out.number("DEB4PR", m.deb4pr);
    out.number("DEBBRC", m.debbrc);
    out.number("DEBLWK", m.deblwk);
    out.number("DEBMGO", m.debmgo);
    out.number("DEBMQS", m.debmqs);
    out.number("DEBSKR", m.debskr);
    out.text("FLDROP", m.fldrop);
    out.trimmed("FLTABRC", m.fltabrc);
    out.text("FLVISB", m.flvisb);
    out.trimmed("IDANGGOTA", m.idanggota);
    out.whole("KELOMP", m.kelomp);
    out.text("KETERA", m.ketera);
    out.trimmed("NAMA", m.nama);
    out.trimmed("NOMPYD", m.nompyd);
    out.whole("NOURUT", m.nourut);
    out.number("PLAFON", m.plafon);
    out.number("SAL4PR", m.sal4pr);
    out.number("SALBRC", m.salbrc);
    out.whole("SALCNT", m.salcnt);
    out.number("SALLWK", m.sallwk);
    out.number("SALMGN", m.salmgn);
    out.number("SALMGO", m.salmgo);
    out.number("SALPKK", m.salpkk);
    out.number("SALSKR", m.salskr);
    out.trimmed("STSANGGOTA", m.stsanggota);
    out.text("STSPYD", m.stspyd);
    out.number("TOTANG", m.totang);
    out.number("TOTMGN", m.salmgn);
    out.text("VINS", "");
    out.endObject();
}

struct Financing {
    QString nompyd;
    double plafon = 0, angpkk = 0, angmgn = 0, angmgo = 0, salpkk = 0, salmgn = 0;
    int salcnt = 0;
};

// The member's financings for a line, in one statement: whether the named financing
// is the member's, the running one and the one awaiting disbursement (each: the named
// one when it is in that state, else the member's first one).
struct MemberFinancings {
    bool namedIsMembers = false;
    std::optional<Financing> running, waiting;
};

std::optional<MemberFinancings> memberFinancings(Transaction& tr, const QString& idanggota,
                                                 const QString& named) {
    auto rows =
        tr.select("select (select count(*) from pyd_mast x where x.nompyd = :named and x.idanggota "
                  "= a.idanggota),"
                  " r.nompyd, r.plafon, r.angpkk, r.angmgn, r.angmgo, rs.salpkk, rs.salmgn, "
                  "rs.salcnt, w.nompyd, w.plafon"
                  " from anggota a"
                  " left join pyd_mast r on r.nompyd = (select first 1 x.nompyd from pyd_mast x"
                  "   where x.idanggota = a.idanggota and x.stspyd = '1' order by iif(x.nompyd = "
                  ":named, 0, 1), x.nompyd)"
                  " left join pyd_saldo rs on rs.nompyd = r.nompyd"
                  " left join pyd_mast w on w.nompyd = (select first 1 x.nompyd from pyd_mast x"
                  "   where x.idanggota = a.idanggota and x.stspyd = '0' order by iif(x.nompyd = "
                  ":named, 0, 1), x.nompyd)"
                  " where a.idanggota = :idanggota",
                  {{"idanggota", idanggota}, {"named", named}});
    if (rows.empty()) return std::nullopt;
    const Row& r = rows.front();
    MemberFinancings f;
    f.namedIsMembers = whole(r[0]) > 0;
    if (!r[1].isNull())
        f.running = Financing{r[1].toText().trimmed(),
                              number(r[2]),
                              number(r[3]),
                              number(r[4]),
                              number(r[5]),
                              number(r[6]),
                              number(r[7]),
                              int(whole(r[8]))};
    if (!r[9].isNull()) {
        f.waiting = Financing{};
        f.waiting->nompyd = r[9].toText().trimmed();
        f.waiting->plafon = number(r[10]);
    }
    return f;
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
    // The header row is locked, so that the requests of one save run one after the
    // other: a line checked against the lines stored, the completion counting them all.
    auto rows = tr.select("select flotor, idinpt, idmajelis from tra_mast where notran = :notran"
                          " with lock",
                          {{"notran", notran}});
    std::optional<Header> h;
    if (!rows.empty())
        h = Header{rows.front()[0].toText().trimmed(), rows.front()[1].toText().trimmed(),
                   rows.front()[2].toText().trimmed()};
    if (!h || !h->draft())
        throw HttpError(409, QStringLiteral("transaction %1 is not being saved by this session"
                                            " (post the header first)")
                                 .arg(notran));
    return *h;
}

void checkLine(Transaction& tr, const MemberLine& line, const Header& header) {
    if (!line.absens.isEmpty() &&
        tr.select("select 1 from pas_absen where kode = :kode", {{"kode", line.absens}}).empty())
        throw badRequest(
            QStringLiteral("malformed key: absens (no attendance code %1)").arg(line.absens));
    auto member = tr.select("select idmajelis from anggota where idanggota = :idanggota",
                            {{"idanggota", line.idanggota}});
    if (member.empty())
        throw badRequest(QStringLiteral("unknown idanggota: %1").arg(line.idanggota));
    if (member.front()[0].toText().trimmed() != header.idmajelis)
        throw badRequest(QStringLiteral("malformed key: idanggota (member %1 is not in group %2)")
                             .arg(line.idanggota, header.idmajelis));
    for (const Row& r : tr.select(
             "select nourut, idanggota from tra_detl where notran = :notran"
             " and (nourut = :nourut or idanggota = :idanggota)",
             {{"notran", line.notran}, {"nourut", line.nourut}, {"idanggota", line.idanggota}})) {
        const int nourut = int(r[0].toInt());
        const QString idanggota = r[1].toText().trimmed();
        if (nourut == line.nourut && idanggota != line.idanggota)
            throw badRequest(QStringLiteral("malformed key: nourut (line %1 belongs to member %2)")
                                 .arg(nourut)
                                 .arg(idanggota));
        if (nourut != line.nourut)
            throw badRequest(QStringLiteral("malformed key: idanggota (member %1 is on line %2)")
                                 .arg(idanggota)
                                 .arg(nourut));
    }
}

void completeSave(Transaction& tr, const QString& notran, const Header& header, int lines) {
    const auto count =
        tr.select("select count(*) from tra_detl where notran = :notran", {{"notran", notran}})
            .front()[0]
            .toInt();
    if (count != lines)
        throw badRequest(QStringLiteral("malformed key: jumlah (%1 lines stored, %2 announced)")
                             .arg(count)
                             .arg(lines));
    // Each line was checked when it came; checked once more as a whole, since the
    // group of the header may have changed after its lines.
    auto strays = tr.select("select first 1 d.nourut, d.idanggota from tra_detl d"
                            " left join anggota a on a.idanggota = d.idanggota"
                            " where d.notran = :notran and (a.idmajelis is null"
                            " or a.idmajelis <> :idmajelis) order by d.nourut",
                            {{"notran", notran}, {"idmajelis", header.idmajelis}});
    if (!strays.empty())
        throw badRequest(QStringLiteral("malformed line: nourut %1 (member %2 is not in group %3)")
                             .arg(strays.front()[0].toInt())
                             .arg(strays.front()[1].toText().trimmed(), header.idmajelis));
    auto twice = tr.select("select first 1 idanggota from tra_detl where notran = :notran"
                           " group by idanggota having count(*) > 1",
                           {{"notran", notran}});
    if (!twice.empty())
        throw badRequest(QStringLiteral("malformed line: member %1 is on more than one line")
                             .arg(twice.front()[0].toText().trimmed()));
    tr.execute("update tra_mast set flotor = 'T' where notran = :notran and flotor = 'D'",
               {{"notran", notran}});
}

std::string memberRows(Transaction& tr, const QString& iddesa, const QString& idmajelis,
                       const QString& notran) {
    std::string text;
    JsonText out(text);
    out.beginArray();
    if (notran.isEmpty()) {
        Query q(tr, QString::fromLatin1(kMemberColumns) +
                        " from anggota a join majelis m on m.idmajelis = a.idmajelis" +
                        kMemberJoins +
                        " where a.idmajelis = :idmajelis and m.iddesa = :iddesa"
                        " and a.stsanggota <> '2' order by a.kelomp, a.idanggota");
        q.setParam("idmajelis", idmajelis);
        q.setParam("iddesa", iddesa);
        text.reserve(700 * 100);
        long long nourut = 0;
        for (q.open(); q.fetchCells();)
            write(out, memberRow(q, ++nourut));
        out.endArray();
        return text;
    }
    if (!header(tr, notran)) throw badRequest(QStringLiteral("unknown notran: %1").arg(notran));
    Query q(tr, QString::fromLatin1(kMemberColumns) +
                    ", d.nourut, d.idanggota, d.nompyd, d.debdrp, d.crelwk, d.creskr, d.cre4pr,"
                    " d.crekbj, d.creasu, d.crepkk, d.cremgn, d.cremgo, d.crebuk, d.crebrc,"
                    " d.conbyr, d.deblwk, d.debskr, d.deb4pr, d.debmgo, d.debbrc, d.debmqs,"
                    " d.absens, d.ketera"
                    " from tra_detl d left join anggota a on a.idanggota = d.idanggota" +
                    kMemberJoins + " where d.notran = :notran order by d.nourut");
    q.setParam("notran", notran);
    const int c = kMemberColumnCount;
    for (q.open(); q.fetchCells();) {
        MemberRow m = memberRow(q, static_cast<long long>(q.numberCell(c)));
        m.idanggota = q.textCell(c + 1);
        if (!QString::fromUtf8(q.textCell(c + 2)).trimmed().isEmpty()) m.nompyd = q.textCell(c + 2);
        m.fldrop = q.numberCell(c + 3) > 0 ? "Y" : "T";
        m.crelwk = amount(q.numberCell(c + 4));
        m.creskr = amount(q.numberCell(c + 5));
        m.cre4pr = amount(q.numberCell(c + 6));
        m.crekbj = amount(q.numberCell(c + 7));
        m.credpp = amount(q.numberCell(c + 8));
        m.totang = amount(q.numberCell(c + 9) + q.numberCell(c + 10) + q.numberCell(c + 11));
        m.crebuk = amount(q.numberCell(c + 12));
        m.crebrc = amount(q.numberCell(c + 13));
        m.conbyr = static_cast<long long>(q.numberCell(c + 14));
        m.deblwk = amount(q.numberCell(c + 15));
        m.debskr = amount(q.numberCell(c + 16));
        m.deb4pr = amount(q.numberCell(c + 17));
        m.debmgo = amount(q.numberCell(c + 18));
        m.debbrc = amount(q.numberCell(c + 19));
        m.debmqs = amount(q.numberCell(c + 20));
        m.absens = q.textCell(c + 21);
        m.ketera = q.textCell(c + 22);
        write(out, m);
    }
    out.endArray();
    return text;
}

void storeLine(Transaction& tr, const MemberLine& line) {
    auto financings = memberFinancings(tr, line.idanggota, line.nompyd);
    if (!financings) throw badRequest(QStringLiteral("unknown idanggota: %1").arg(line.idanggota));
    if (!line.nompyd.isEmpty() && !financings->namedIsMembers)
        throw badRequest(QStringLiteral("malformed key: nompyd (%1 is no financing of member %2)")
                             .arg(line.nompyd, line.idanggota));
    const auto& running = financings->running;
    const auto& waiting = financings->waiting;

    double debdrp = 0;
    if (line.fldrop == QLatin1String("Y")) {
        if (!waiting)
            throw badRequest(
                QStringLiteral(
                    "malformed key: fldrop (member %1 has no financing awaiting disbursement)")
                    .arg(line.idanggota));
        debdrp = waiting->plafon;
    }
    // Installments: n of them, at most what is left, as the entry grid counts them.
    core::Instalment paid;
    if (line.conbyr > 0) {
        if (!running)
            throw badRequest(
                QStringLiteral("malformed key: conbyr (member %1 has no running financing)")
                    .arg(line.idanggota));
        paid = core::instalmentOf(line.conbyr, {running->salcnt, running->salpkk, running->salmgn,
                                                running->angpkk, running->angmgn, running->angmgo});
    }
    QString nompyd = line.nompyd;
    if (nompyd.isEmpty())
        nompyd = running ? running->nompyd : waiting ? waiting->nompyd : QString();

    tr.execute(
        "update or insert into tra_detl (notran, nourut, idanggota, nompyd, debdrp, crelwk, creskr,"
        " cre4pr, crekbj, creasu, crepkk, cremgn, cremgo, crebuk, crebrc, conbyr, deblwk, debskr,"
        " deb4pr, debmgo, debbrc, debmqs, absens, ketera)"
        " values (:notran, :nourut, :idanggota, :nompyd, :debdrp, :crelwk, :creskr, :cre4pr, "
        ":crekbj,"
        " :creasu, :crepkk, :cremgn, :cremgo, :crebuk, :crebrc, :conbyr, :deblwk, :debskr, :deb4pr,"
        " :debmgo, :debbrc, :debmqs, :absens, :ketera)"
        " matching (notran, nourut)",
        {{"notran", line.notran},
         {"nourut", line.nourut},
         {"idanggota", line.idanggota},
         {"nompyd", nompyd.isEmpty() ? Value() : Value(nompyd)},
         {"debdrp", debdrp},
         {"crelwk", line.crelwk},
         {"creskr", line.creskr},
         {"cre4pr", line.cre4pr},
         {"crekbj", line.crekbj},
         {"creasu", line.credpp},
         {"crepkk", paid.principal},
         {"cremgn", paid.margin},
         {"cremgo", paid.savings},
         {"crebuk", line.crebuk},
         {"crebrc", line.crebrc},
         {"conbyr", paid.count},
         {"deblwk", line.deblwk},
         {"debskr", line.debskr},
         {"deb4pr", line.deb4pr},
         {"debmgo", line.debmgo},
         {"debbrc", line.debbrc},
         {"debmqs", line.debmqs},
         {"absens", line.absens.isEmpty() ? Value() : Value(line.absens)},
         {"ketera", line.ketera}});
}

} // namespace service
