// Arrears aging: every running financing with its days and installments in arrears,
// classed by collectibility; the rows of one class are adjacent.
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "aging_query.h"
#include "json_text.h"
#include "json_values.h"
#include "service.h"

namespace service {
namespace {

using core::db::Query;
using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

// One class from aging::kClasses. An account falls in it when its days in arrears lie within
// minhari..maxhari, both ends included.
struct CollectClass {
    std::string kode, ketera;
    long long minhari = 0, maxhari = 0;
    double percpp = 0;
};

// "dd/mm/yyyy" of a date column, "" when it is null.
std::string dateCellText(const Query& q, int column) {
    // A null cell, or a date that is not valid, gives "".
    if (q.isNullCell(column)) return {};
    const QDate d = core::dateOf(q.dateCell(column));
    if (!d.isValid()) return {};
    char buffer[16];
    // Zero-padded: day 5, month 3, year 987 gives "05/03/0987", which is 10 characters and the
    // terminating null within the 16-byte buffer.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.day(), d.month(), d.year());
    return buffer;
}

// One account as read, before it is classed and ordered.
struct Account {
    // Index into the classes; it equals classes.size() when no class matched.
    size_t cls;
    std::string nompyd, nama, namamajelis, swaktu;
    std::string tgdrop, tgjtmp, tgbyat;
    double salpkk, toban, totang;
    long long jwaktu, cntbyr, contgk, hartgk;
};

// The answer as nlohmann-json writes it for the same values (an object's keys sorted), built
// straight as text: the report of a large branch has tens of thousands of accounts.
std::string answerText(const std::string& tglsek, const std::string& nmlemb,
                       const std::string& nmkant, const std::vector<CollectClass>& classes,
                       const std::vector<Account>& accounts) {
    std::string body;
    // Room for about 330 bytes per account, so large branches need few reallocations.
    body.reserve(64 + accounts.size() * 330);
    JsonText out(body);
    out.beginObject();
    out.beginArray("data");
    for (const Account& a : accounts) {
        // An account outside every class is written with KETERA "TANPA KOLEKTIBILITAS", an empty
        // KODE and PERCPP 0.
        const bool known = a.cls < classes.size();
        out.beginObject();
        // The keys are written in ascending byte order, as nlohmann's sorted objects would write
        // them; a new field must go in its place in that order.
        out.whole("CNTBYR", a.cntbyr);
        out.whole("CONTGK", a.contgk);
        out.whole("HARTGK", a.hartgk);
        out.whole("JWAKTU", a.jwaktu);
        out.text("KETERA", known ? classes[a.cls].ketera : "TANPA KOLEKTIBILITAS");
        out.text("KODE", known ? classes[a.cls].kode : "");
        out.text("NAMA", a.nama);
        out.text("NAMAMAJELIS", a.namamajelis);
        out.text("NOMPYD", a.nompyd);
        out.number("PERCPP", known ? classes[a.cls].percpp : 0.0);
        out.number("SALPKK", a.salpkk);
        out.text("SWAKTU", a.swaktu);
        out.text("TGBYAT", a.tgbyat);
        out.text("TGDROP", a.tgdrop);
        out.text("TGJTMP", a.tgjtmp);
        out.number("TOBAN", a.toban);
        out.number("TOTANG", a.totang);
        out.endObject();
    }
    out.endArray();
    out.text("nmkant", nmkant);
    out.text("nmlemb", nmlemb);
    out.text("tglsek", tglsek);
    out.endObject();
    return body;
}

json agingReport(Context& c) {
    // The answer goes out as prebuilt text in c.answer; both returned json values are empty.
    c.onBranch([&](Transaction& tr, const Branch&) {
        const auto head = tr.select(aging::kHeading);
        // The heading's first row gives the date in column 0, and nmlemb and nmkant in columns 1
        // and 2.
        const QDate tglsek = dateOf(head.at(0)[0]);

        std::vector<CollectClass> classes;
        for (const Row& r : tr.select(aging::kClasses))
            classes.push_back({text(r[0]), text(r[1]), whole(r[2]), whole(r[3]), number(r[4])});

        std::vector<Account> accounts;
        Query q(tr, aging::kAccounts);
        q.setParam("tglsek", dateValue(tglsek));
        for (q.open(); q.fetchCells();) {
            using namespace aging;
            Account a;
            // A null first-overdue date is passed to daysInArrears as an invalid QDate.
            a.hartgk = daysInArrears(
                q.isNullCell(FirstOverdue) ? QDate() : core::dateOf(q.dateCell(FirstOverdue)),
                tglsek);
            // The first class in kClasses order whose range holds hartgk wins. For example, 45
            // days with ranges 1..30 and 31..90 gives index 1.
            a.cls = classes.size();
            for (size_t i = 0; i < classes.size(); ++i)
                if (a.hartgk >= classes[i].minhari && a.hartgk <= classes[i].maxhari) {
                    a.cls = i;
                    break;
                }
            const auto trimmedText = [&](int column) {
                // Text cells are decoded from UTF-8 and trimmed.
                return text(QString::fromUtf8(q.textCell(column)).trimmed());
            };
            a.nompyd = trimmedText(Nompyd);
            a.nama = trimmedText(Nama);
            a.namamajelis = trimmedText(Namamajelis);
            a.swaktu = trimmedText(Swaktu);
            a.tgdrop = dateCellText(q, Tgdrop);
            a.tgjtmp = dateCellText(q, Tgjtmp);
            a.tgbyat = dateCellText(q, Tgbyat);
            a.salpkk = q.numberCell(Salpkk);
            a.totang = q.numberCell(Totang);
            a.toban = q.numberCell(Toban);
            // Counts arrive as numbers and are truncated toward zero.
            a.jwaktu = static_cast<long long>(q.numberCell(Jwaktu));
            a.cntbyr = static_cast<long long>(q.numberCell(Cntbyr));
            a.contgk = static_cast<long long>(q.numberCell(Contgk));
            accounts.push_back(std::move(a));
        }
        // Sorting by class index, then nompyd, keeps each class's rows adjacent; unclassed
        // accounts, whose index is classes.size(), come last.
        std::sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
            return std::tie(a.cls, a.nompyd) < std::tie(b.cls, b.nompyd);
        });
        c.answer = std::make_shared<const std::string>(answerText(
            dateText(tglsek), text(head.at(0)[1]), text(head.at(0)[2]), classes, accounts));
        return json();
    });
    return json();
}

} // namespace

void addAgingEndpoints(Routes& routes) {
    routes["/rpt_umurtgk/agingreport.php"] = agingReport;
}

} // namespace service
