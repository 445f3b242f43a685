// Financing card: finding an account by member and group name, and the card's data.
#include "http_error.h"
#include "json_values.h"
#include "service.h"

namespace service {
namespace {

using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

// The search lists at most this many accounts.
constexpr int kSearchLimit = 500;

// The patterns may be longer than the columns ("%" and "_" around a whole name).
json cariNompyd(Context& c) {
    // Both values go into LIKE patterns as sent, so any "%" or "_" in them acts as a wildcard. The
    // match ignores case, because both sides are upper-cased, and the stored names are trimmed
    // before comparing.
    const QString nama = c.params.text("nama", 60);
    const QString rumpun = c.params.text("rumpun", 60);
    return c.onBranchRead([&](Transaction& tr, const Branch&) {
        json rows = json::array();
        // The limit is written into the SQL text with arg. Only accounts with a drop date are
        // listed, in nompyd order, so past 500 matches the highest numbers are left out.
        const QString sql =
            QStringLiteral(
                "select first %1 p.nompyd, a.nama, m.namamajelis from pyd_mast p"
                " join anggota a on a.idanggota = p.idanggota"
                " join majelis m on m.idmajelis = a.idmajelis"
                " where p.tgdrop is not null"
                " and upper(trim(a.nama)) like upper(cast(:nama as varchar(60)))"
                " and upper(trim(m.namamajelis)) like upper(cast(:rumpun as varchar(60)))"
                " order by p.nompyd")
                .arg(kSearchLimit);
        // Each match becomes one object with NOMPYD, NAMA and RUMPUN, and no match gives an empty
        // array.
        for (const Row& r : tr.select(sql, {{"nama", nama}, {"rumpun", rumpun}}))
            rows.push_back({{"NOMPYD", text(r[0])}, {"NAMA", text(r[1])}, {"RUMPUN", text(r[2])}});
        return rows;
    });
}

// Returns an array that is empty when the number is unknown or the account has no drop date. The
// inner join on anggota drops an account without its member, while the left joins keep the row
// when the group, village, purpose or product is missing.
json kartu(Context& c) {
    const QString nompyd = c.params.code("nompyd", 12);
    return c.onBranchRead([&](Transaction& tr, const Branch&) {
        json rows = json::array();
        // KANTOR comes from a subquery taking the first pas_kant row, so it is the same for every
        // account.
        auto result = tr.select("select a.idanggota, a.nama, m.namamajelis, d.namadesa, (select "
                                "first 1 nmkant from pas_kant),"
                                " a.tglregis, p.tgdrop, p.tglang, p.tgjtmp, u.ketera, p.pydke, "
                                "p.jwaktu, p.plafon, p.margin,"
                                " p.angpkk, p.angmgn, p.angmgo, r.nmprod"
                                " from pyd_mast p"
                                " join anggota a on a.idanggota = p.idanggota"
                                " left join majelis m on m.idmajelis = a.idmajelis"
                                " left join desa d on d.iddesa = m.iddesa"
                                " left join peruntukan u on u.kode = p.kdtuju"
                                " left join pap_prpb r on r.kdprod = p.kdprod"
                                " where p.nompyd = :nompyd and p.tgdrop is not null",
                                {{"nompyd", nompyd}});
        // TOTHUT adds plafon and margin, for example 1000000 and 200000 give 1200000. TOTANG adds
        // the three instalment parts.
        for (const Row& r : result)
            rows.push_back({{"IDANGGOTA", text(r[0])},
                            {"NAMA", text(r[1])},
                            {"RUMPUN", text(r[2])},
                            {"DESA", text(r[3])},
                            {"KANTOR", text(r[4])},
                            {"TGLREG", dateText(r[5])},
                            {"TGDROP", dateText(r[6])},
                            {"TGLANG", dateText(r[7])},
                            {"TGJTMP", dateText(r[8])},
                            {"TUJUAN", text(r[9])},
                            {"PYDKE", whole(r[10])},
                            {"JWAKTU", whole(r[11])},
                            {"PLAFON", number(r[12])},
                            {"MARGIN", number(r[13])},
                            {"TOTHUT", number(r[12]) + number(r[13])},
                            {"ANGPKK", number(r[14])},
                            {"ANGMGN", number(r[15])},
                            {"ANGMGO", number(r[16])},
                            {"TOTANG", number(r[14]) + number(r[15]) + number(r[16])},
                            {"PRODUK", text(r[17])}});
        return rows;
    });
}

} // namespace

// Binds both handlers to the paths the client calls.
void addCardEndpoints(Routes& routes) {
    routes["/prn_kartupby/cari_nompyd.php"] = cariNompyd;
    routes["/prn_kartupby/prn_kartupby.php"] = kartu;
}

} // namespace service
