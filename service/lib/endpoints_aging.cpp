// Arrears aging: every running financing with its days and installments in arrears,
// classed by collectibility; the rows of one class are adjacent.
#include <algorithm>
#include <tuple>

#include "json_values.h"
#include "service.h"

namespace service {
namespace {

using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

struct CollectClass {
    std::string kode, ketera;
    long long minhari = 0, maxhari = 0;
    double percpp = 0;
};

json agingReport(Context& c) {
    return c.onBranch([](Transaction& tr, const Branch&) {
        auto head = tr.select(
            "select (select first 1 tglsek from pas_hprs), (select first 1 nmlemb from pas_dper),"
            " (select first 1 nmkant from pas_kant) from rdb$database");
        const QDate tglsek = dateOf(head.at(0)[0]);

        std::vector<CollectClass> classes;
        for (const Row& r : tr.select(
                 "select kode, ketera, minhari, maxhari, percpp from pas_kolegrup order by kode"))
            classes.push_back({text(r[0]), text(r[1]), whole(r[2]), whole(r[3]), number(r[4])});

        struct Line {
            size_t cls;
            std::string nompyd;
            json row;
        };
        std::vector<Line> lines;
        const auto rows = tr.select(
            "select p.nompyd, a.nama, m.namamajelis, p.tgdrop, p.tgjtmp, coalesce(s.tgbyat, "
            "p.tgdrop), s.salpkk, "
            "p.jwaktu, p.swaktu,"
            " p.angpkk + p.angmgn + p.angmgo,"
            " (select count(*) from pyd_tabang t where t.nompyd = p.nompyd and t.flbyr = 'Y'),"
            " (select sum(t.angpkk + t.angmgn + t.angmgo) from pyd_tabang t where t.nompyd = "
            "p.nompyd and t.flbyr = 'Y'),"
            " (select count(*) from pyd_tabang t where t.nompyd = p.nompyd and t.flbyr = 'T' and "
            "t.tglang < :tglsek),"
            " (select min(t.tglang) from pyd_tabang t where t.nompyd = p.nompyd and t.flbyr = 'T')"
            " from pyd_mast p"
            " join pyd_saldo s on s.nompyd = p.nompyd"
            " join anggota a on a.idanggota = p.idanggota"
            " left join majelis m on m.idmajelis = a.idmajelis"
            " where p.stspyd = '1'",
            {{"tglsek", dateValue(tglsek)}});
        for (const Row& r : rows) {
            // Days in arrears: since the first installment still unpaid fell due.
            const QDate firstDue = dateOf(r[13]);
            const long long hartgk =
                firstDue.isValid() && firstDue < tglsek ? firstDue.daysTo(tglsek) : 0;
            size_t cls = classes.size();
            for (size_t i = 0; i < classes.size(); ++i)
                if (hartgk >= classes[i].minhari && hartgk <= classes[i].maxhari) {
                    cls = i;
                    break;
                }
            const bool known = cls < classes.size();
            lines.push_back({cls,
                             text(r[0]),
                             {{"KODE", known ? classes[cls].kode : ""},
                              {"KETERA", known ? classes[cls].ketera : "TANPA KOLEKTIBILITAS"},
                              {"PERCPP", known ? classes[cls].percpp : 0.0},
                              {"NOMPYD", text(r[0])},
                              {"NAMA", text(r[1])},
                              {"NAMAMAJELIS", text(r[2])},
                              {"TGDROP", dateText(r[3])},
                              {"TGJTMP", dateText(r[4])},
                              {"TGBYAT", dateText(r[5])},
                              {"SALPKK", number(r[6])},
                              {"JWAKTU", whole(r[7])},
                              {"CNTBYR", whole(r[10])},
                              {"TOBAN", number(r[11])},
                              {"TOTANG", number(r[9])},
                              {"SWAKTU", text(r[8])},
                              {"HARTGK", hartgk},
                              {"CONTGK", whole(r[12])}}});
        }
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            return std::tie(a.cls, a.nompyd) < std::tie(b.cls, b.nompyd);
        });
        json data = json::array();
        for (Line& line : lines)
            data.push_back(std::move(line.row));
        return json{{"tglsek", dateText(tglsek)},
                    {"nmlemb", text(head.at(0)[1])},
                    {"nmkant", text(head.at(0)[2])},
                    {"data", std::move(data)}};
    });
}

} // namespace

void addAgingEndpoints(Routes& routes) {
    routes["/rpt_umurtgk/agingreport.php"] = agingReport;
}

} // namespace service
