#include "entry_store.h"

#include <algorithm>
#include <optional>

#include "http_error.h"
#include "json_text.h"
#include "json_values.h"
#include "open_save.h"
#include "pending_use.h"

namespace service {

using core::db::Query;
using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

namespace {

// -0 (a balance stored negative and turned round) is written as 0.
double amount(double v) {
    return v == 0 ? 0.0 : v;
}

// Member, balances and the member's financings running ("1", with the balance rs) or
// awaiting disbursement ("0"): one row per such financing (one with nulls when there is
// none), so a member's rows follow each other; the row source follows. Reading the
// financings in the join, rather than a subquery per kind, visits each once.
const char* const kMemberColumns =
    "select a.idanggota, a.nama, a.kelomp, a.stsanggota, a.fltabrc,"
    " s.sawskr + s.salskr, s.saw4pr + s.sal4pr, s.sawmgo + s.salmgo, s.sawpkk + s.salpkk,"
    " s.sawbrc + s.salbrc,"
    " p.nompyd, p.stspyd, p.angpkk, p.angmgn, p.angmgo, rs.salpkk, rs.salmgn, rs.salcnt,"
    " p.plafon, p.bay4pr, p.baykbj, p.baydpp";
const char* const kMemberJoins =
    " left join anggota_saldo s on s.idanggota = a.idanggota"
    " left join pyd_mast p on p.idanggota = a.idanggota and p.stspyd in ('0', '1')"
    " left join pyd_saldo rs on rs.nompyd = p.nompyd and p.stspyd = '1'";
constexpr int kMemberColumnCount = 22;

// Whether financing number a sorts before b as the database compares texts (the
// shorter one padded with blanks).
bool sortsBefore(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    if (const int c = a.substr(0, common).compare(b.substr(0, common)); c != 0) return c < 0;
    const auto rest = [](std::string_view s, int sign) {
        for (const char ch : s)
            if (ch != ' ') return sign * (static_cast<unsigned char>(ch) < ' ' ? -1 : 1);
        return 0;
    };
    return a.size() > common ? rest(a.substr(common), 1) < 0 : rest(b.substr(common), -1) < 0;
}

// One row of set_inptran, gathered from the statement's rows of one member (or line).
// Texts are written trimmed, except the remark, which is written as stored.
struct MemberRow {
    long long nourut = 0, kelomp = 0, conbyr = 0;
    std::string idanggota, nama, stsanggota, fltabrc, lineNompyd, absens, ketera;
    double salskr = 0, sal4pr = 0, salmgo = 0, sallwk = 0, salbrc = 0;
    const char* fldrop = "T";
    double crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, credpp = 0, crebuk = 0, crebrc = 0;
    double totang = 0, deblwk = 0, debskr = 0, deb4pr = 0, debmgo = 0, debbrc = 0, debmqs = 0;
    // the member's first running financing and first one awaiting disbursement
    bool running = false, waiting = false;
    std::string runningNompyd, waitingNompyd;
    double angpkk = 0, angmgn = 0, angmgo = 0, salpkk = 0, salmgn = 0;
    long long salcnt = 0;
    double plafon = 0, bay4pr = 0, baykbj = 0, baydpp = 0;

    // The member's part of a statement row (kMemberColumns); no line entered yet.
    void readMember(const Query& q, long long number) {
        *this = MemberRow();
        nourut = number;
        idanggota = q.textCell(0);
        nama = q.textCell(1);
        kelomp = static_cast<long long>(q.numberCell(2));
        stsanggota = q.textCell(3);
        fltabrc = q.textCell(4);
        // savings balances are stored negative for credit
        salskr = amount(-q.numberCell(5));
        sal4pr = amount(-q.numberCell(6));
        salmgo = amount(-q.numberCell(7));
        sallwk = amount(-q.numberCell(8));
        salbrc = amount(-q.numberCell(9));
    }
    // The financing of a statement row, kept when it comes first of its kind.
    void readFinancing(const Query& q) {
        if (q.isNullCell(10)) return;
        const std::string_view nompyd = q.textCell(10);
        const std::string_view status = q.textCell(11);
        if (status == "1" && (!running || sortsBefore(nompyd, runningNompyd))) {
            running = true;
            runningNompyd = nompyd;
            angpkk = amount(q.numberCell(12));
            angmgn = amount(q.numberCell(13));
            angmgo = amount(q.numberCell(14));
            salpkk = amount(q.numberCell(15));
            salmgn = amount(q.numberCell(16));
            salcnt = static_cast<long long>(q.numberCell(17));
        } else if (status == "0" && (!waiting || sortsBefore(nompyd, waitingNompyd))) {
            waiting = true;
            waitingNompyd = nompyd;
            plafon = amount(q.numberCell(18));
            bay4pr = amount(q.numberCell(19));
            baykbj = amount(q.numberCell(20));
            baydpp = amount(q.numberCell(21));
        }
    }
    // The line's part of a statement row (the columns after kMemberColumns).
    void readLine(const Query& q) {
        const int c = kMemberColumnCount;
        idanggota = q.textCell(c + 1);
        lineNompyd = q.textCell(c + 2);
        fldrop = q.numberCell(c + 3) > 0 ? "Y" : "T";
        crelwk = amount(q.numberCell(c + 4));
        creskr = amount(q.numberCell(c + 5));
        cre4pr = amount(q.numberCell(c + 6));
        crekbj = amount(q.numberCell(c + 7));
        credpp = amount(q.numberCell(c + 8));
        totang = amount(q.numberCell(c + 9) + q.numberCell(c + 10) + q.numberCell(c + 11));
        crebuk = amount(q.numberCell(c + 12));
        crebrc = amount(q.numberCell(c + 13));
        conbyr = static_cast<long long>(q.numberCell(c + 14));
        deblwk = amount(q.numberCell(c + 15));
        debskr = amount(q.numberCell(c + 16));
        deb4pr = amount(q.numberCell(c + 17));
        debmgo = amount(q.numberCell(c + 18));
        debbrc = amount(q.numberCell(c + 19));
        debmqs = amount(q.numberCell(c + 20));
        absens = q.textCell(c + 21);
        ketera = q.textCell(c + 22);
    }
    // What the member's other pending and draft transactions take is not there.
    void subtract(const PendingUse& use) {
        double* savings[kSavingsKinds] = {&sallwk, &salmgo, &sal4pr, &salskr, &salbrc};
        for (int k = 0; k < kSavingsKinds; ++k)
            *savings[k] = available(*savings[k], use.withdrawn[size_t(k)]);
        if (running) {
            const core::InstalmentTerms left =
                availableTerms({int(salcnt), salpkk, salmgn, angpkk, angmgn, angmgo}, use);
            salcnt = left.left;
            salpkk = left.principalLeft;
            salmgn = left.marginLeft;
        }
        // a financing another transaction disburses waits no more
        if (use.disbursed) waiting = false;
        muqasahTaken = use.muqasah;
    }
    // The muqasah limit: the margin still owed, less the muqasah pending elsewhere.
    double totmgn() const { return std::max(0.0, salmgn - muqasahTaken); }
    double muqasahTaken = 0;

    // The financing shown: the line's own, else the running one, else the waiting one.
    std::string_view nompyd() const {
        if (!QString::fromUtf8(lineNompyd).trimmed().isEmpty()) return lineNompyd;
        return running ? runningNompyd : waiting ? waitingNompyd : std::string_view();
    }
};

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
    out.text("FLVISB", m.waiting ? "Y" : "T");
    out.trimmed("IDANGGOTA", m.idanggota);
    out.whole("KELOMP", m.kelomp);
    out.text("KETERA", m.ketera);
    out.trimmed("NAMA", m.nama);
    out.trimmed("NOMPYD", m.nompyd());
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
    out.text("STSPYD", m.running ? "1" : m.waiting ? "0" : "");
    out.number("TOTANG", m.totang);
    out.number("TOTMGN", m.totmgn());
    out.text("VINS", "");
    out.endObject();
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

QString numberPrefix(Transaction& tr) {
    auto rows = tr.select("select first 1 nokant from pas_kant");
    const QDate day = branchDate(tr);
    if (rows.empty() || !day.isValid()) return QStringLiteral("-"); // no number begins so
    return rows.front()[0].toText().trimmed() + day.toString(QStringLiteral("yyMMdd"));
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
        throw HttpError(
            409, QStringLiteral("Transaksi %1 sudah diotorisasi; tidak dapat diubah atau dihapus.")
                     .arg(notran));
    if (h->idinpt != userid)
        throw HttpError(403,
                        QStringLiteral("Transaksi %1 milik %2; hanya %2 yang dapat mengubahnya.")
                            .arg(notran, h->idinpt));
    return h;
}

Header savedHeader(Transaction& tr, const QString& notran) {
    // The header row is locked, so that a completion runs alone on its transaction:
    // writing the lines, counting them and storing the header.
    auto rows = tr.select("select flotor, idinpt, idmajelis from tra_mast where notran = :notran"
                          " with lock",
                          {{"notran", notran}});
    if (rows.empty()) throw deletedWhileSaved(notran);
    const Header h{rows.front()[0].toText().trimmed(), rows.front()[1].toText().trimmed(),
                   rows.front()[2].toText().trimmed()};
    if (h.flotor == QLatin1String("Y"))
        throw HttpError(409, QStringLiteral("Transaksi %1 sudah diotorisasi selagi disimpan: "
                                            "perubahannya tidak disimpan (notran)")
                                 .arg(notran));
    return h;
}

HttpError deletedWhileSaved(const QString& notran) {
    return HttpError(409, QStringLiteral("Transaksi %1 sudah dihapus sebelum selesai disimpan: "
                                         "tekan Simpan lagi untuk menyimpannya dari awal "
                                         "(notran)")
                              .arg(notran));
}

bool hasLines(Transaction& tr, const QString& notran) {
    return !tr.select("select first 1 1 from tra_detl where notran = :notran", {{"notran", notran}})
                .empty();
}

QStringList drafts(Transaction& tr, const QString& idinpt) {
    QStringList numbers;
    for (const Row& r : tr.select("select notran from tra_mast where idinpt = :idinpt"
                                  " and flotor = 'D' order by notran",
                                  {{"idinpt", idinpt}}))
        numbers << r[0].toText().trimmed();
    return numbers;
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
        throw badRequest(QStringLiteral("Baris tersimpan (%1) tidak sama dengan jumlah anggota "
                                        "(%2); simpan lagi. (kunci jumlah)")
                             .arg(r[0].toInt())
                             .arg(lines));
    if (!r[1].isNull())
        throw badRequest(QStringLiteral("Anggota %2 bukan anggota rembug %3; muat ulang anggota "
                                        "lalu simpan lagi. (baris nourut %1)")
                             .arg(r[1].toInt())
                             .arg(r[2].toText().trimmed(), header.idmajelis));
    if (!r[3].isNull())
        throw badRequest(QStringLiteral("Anggota %1 tercatat di lebih dari satu baris; muat ulang "
                                        "anggota lalu simpan lagi.")
                             .arg(r[3].toText().trimmed()));
}

void completeHeader(Transaction& tr, const QString& notran, const HeaderValues& values) {
    tr.execute("update tra_mast set norefs = :norefs, tglbyr = :tglbyr, iddesa = :iddesa,"
               " idmajelis = :idmajelis, kdtelr = :kdtelr, flotor = 'T'"
               " where notran = :notran and flotor in ('D', 'T')",
               {{"notran", notran},
                {"norefs", values.norefs},
                {"tglbyr", dateValue(values.tglbyr)},
                {"iddesa", values.iddesa},
                {"idmajelis", values.idmajelis},
                {"kdtelr", values.kdtelr}});
}

namespace {
// Writes a row per member (per line with `lines`), gathering the statement rows of each,
// less what `uses` takes of each member.
void writeRows(JsonText& out, Query& q, bool lines, const PendingUses& uses) {
    MemberRow m;
    bool gathering = false;
    long long count = 0;
    const auto finish = [&] {
        if (auto use = uses.find(QString::fromUtf8(m.idanggota).trimmed()); use != uses.end())
            m.subtract(use->second);
        write(out, m);
    };
    for (q.open(); q.fetchCells();) {
        const long long nourut =
            lines ? static_cast<long long>(q.numberCell(kMemberColumnCount)) : count + 1;
        // the next member (line) or another financing of the one being gathered
        const bool next = !gathering || (lines ? nourut != m.nourut : q.textCell(0) != m.idanggota);
        if (next) {
            if (gathering) finish();
            m.readMember(q, nourut);
            if (lines) m.readLine(q);
            gathering = true;
            ++count;
        }
        m.readFinancing(q);
    }
    if (gathering) finish();
}
} // namespace

std::string memberRows(Transaction& tr, const QString& iddesa, const QString& idmajelis,
                       const QString& notran, const QString& exceptNotran) {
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
        writeRows(out, q, false, pendingUseOfGroup(tr, idmajelis, exceptNotran));
    } else {
        Query q(tr, QString::fromLatin1(kMemberColumns) +
                        ", d.nourut, d.idanggota, d.nompyd, d.debdrp, d.crelwk, d.creskr,"
                        " d.cre4pr, d.crekbj, d.creasu, d.crepkk, d.cremgn, d.cremgo, d.crebuk,"
                        " d.crebrc, d.conbyr, d.deblwk, d.debskr, d.deb4pr, d.debmgo, d.debbrc,"
                        " d.debmqs, d.absens, d.ketera"
                        " from tra_detl d left join anggota a on a.idanggota = d.idanggota" +
                        kMemberJoins + " where d.notran = :notran order by d.nourut");
        q.setParam("notran", notran);
        writeRows(out, q, true, pendingUseOfLines(tr, notran));
    }
    out.endArray();
    return text;
}

} // namespace service
