// The aging report's accounts query against the text it replaced, kept here as the oracle
// (four subqueries per account over its schedule): the same accounts with the same values,
// the same counts, the paid amounts to the bit, and the same days in arrears, on an empty
// branch, on one account, on accounts built for the edge cases, and on generated data at
// several system dates.
#include <map>

#include <gtest/gtest.h>

#include "branch_fixture.h"
#include "generated_data.h"
#include "service/lib/aging_query.h"

using namespace core::db;
namespace aging = service::aging;

namespace {

const char* const kOracle =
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
    " where p.stspyd = '1'";

std::map<QString, Row> byAccount(Transaction& tr, const char* sql, const Value& tglsek) {
    std::map<QString, Row> rows;
    for (Row& row : tr.select(sql, {{"tglsek", tglsek}})) {
        const QString nompyd = row[0].toText();
        EXPECT_TRUE(rows.emplace(nompyd, std::move(row)).second) << nompyd.toStdString();
    }
    return rows;
}

QDate dayOf(const Value& v) {
    return v.isNull() ? QDate() : core::dateOf(v.toDateTime());
}

// Compares both texts at `tglsek`; returns the number of accounts.
size_t expectSameAccounts(Transaction& tr, const QDate& tglsek) {
    const Value day = Value::dateTime(core::toDateValue(tglsek));
    const auto expected = byAccount(tr, kOracle, day);
    const auto actual = byAccount(tr, aging::kAccounts, day);
    EXPECT_EQ(expected.size(), actual.size());
    for (const auto& [nompyd, want] : expected) {
        SCOPED_TRACE(nompyd.toStdString() + " on " + tglsek.toString(Qt::ISODate).toStdString());
        const auto found = actual.find(nompyd);
        if (found == actual.end()) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const Row& got = found->second;
        for (int c = aging::Nompyd; c <= aging::Totang; ++c)
            EXPECT_EQ(got[c], want[c]) << "column " << c;
        EXPECT_EQ(got[aging::Cntbyr].toInt(), want[aging::Cntbyr].toInt());
        // the same installments added in the same order: the same double
        const double paid = want[aging::Toban].isNull() ? 0.0 : want[aging::Toban].toDouble();
        EXPECT_EQ(got[aging::Toban].toDouble(), paid);
        EXPECT_EQ(got[aging::Contgk].toInt(), want[aging::Contgk].toInt());
        // The first unpaid due date counts only when it is overdue; the query reads no
        // installment that is not.
        const QDate firstUnpaid = dayOf(want[aging::FirstOverdue]);
        const QDate firstOverdue = dayOf(got[aging::FirstOverdue]);
        if (firstUnpaid.isValid() && firstUnpaid < tglsek)
            EXPECT_EQ(got[aging::FirstOverdue], want[aging::FirstOverdue]);
        else
            EXPECT_FALSE(firstOverdue.isValid());
        EXPECT_EQ(aging::daysInArrears(firstOverdue, tglsek),
                  aging::daysInArrears(firstUnpaid, tglsek));
    }
    return expected.size();
}

// One running financing of member 0101000003 with its balance and schedule:
// (installment, due date, paid, amounts); a schedule given out of installment order is
// stored out of it.
struct Installment {
    int angke;
    const char* tglang;
    const char* flbyr;
    double angpkk, angmgn, angmgo;
};

void addAccount(Transaction& tr, const QString& nompyd, const std::vector<Installment>& schedule,
                const char* stspyd = "1", bool balance = true, const char* tgdrop = "2026-01-02",
                const char* tgbyat = "2026-02-27") {
    tr.execute("insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, tgdrop, tgjtmp, plafon,"
               " margin, jwaktu, angpkk, angmgn, angmgo, stspyd) values (:n, '0101000003', 'MBU',"
               " '101', :d, '2026-12-31', 1000000, 200000, 10, 100000.1, 20000.2, 0.3, :s)",
               {{"n", nompyd}, {"d", tgdrop ? Value(tgdrop) : Value()}, {"s", stspyd}});
    if (balance)
        tr.execute("insert into pyd_saldo values (:n, 0.7, 0.1, 3, :b, 0)",
                   {{"n", nompyd}, {"b", tgbyat ? Value(tgbyat) : Value()}});
    for (const Installment& i : schedule)
        tr.execute("insert into pyd_tabang (nompyd, angke, tglang, angpkk, angmgn, angmgo, flbyr)"
                   " values (:n, :k, :t, :p, :m, :o, :f)",
                   {{"n", nompyd},
                    {"k", i.angke},
                    {"t", i.tglang},
                    {"p", i.angpkk},
                    {"m", i.angmgn},
                    {"o", i.angmgo},
                    {"f", i.flbyr}});
}

} // namespace

TEST(AgingQuery, NoAccounts) {
    testdb::TempDatabase temp;
    auto db = branchdb::createBranchDatabase(temp.dir.path() + "/empty.fdb", testdb::sysdba());
    Transaction tr(*db);
    EXPECT_EQ(expectSameAccounts(tr, QDate(2026, 3, 20)), 0u);
}

TEST(AgingQuery, OneAccount) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db);
    tr.execute("delete from pyd_tabang");
    tr.execute("delete from pyd_saldo");
    tr.execute("delete from pyd_mast where stspyd = '1'");
    addAccount(tr, "UJI000000001",
               {{1, "2026-03-06", "Y", 100000, 20000, 5000},
                {2, "2026-03-13", "T", 100000, 20000, 5000},
                {3, "2026-03-27", "T", 100000, 20000, 5000}});
    for (const QDate& day : {QDate(2026, 3, 1), QDate(2026, 3, 20), QDate(2026, 4, 1)})
        EXPECT_EQ(expectSameAccounts(tr, day), 1u);
}

TEST(AgingQuery, EdgeCases) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db);
    // no schedule at all; no disbursement or payment date
    addAccount(tr, "UJI000000001", {}, "1", true, nullptr, nullptr);
    // every installment paid, two of them ahead of their due dates; amounts that do not
    // add up exactly in binary, stored out of installment order: added in installment
    // order they make 1.7000000000000002, in the order stored 1.7
    addAccount(tr, "UJI000000002",
               {{1, "2026-02-20", "Y", 0.1, 0, 0},
                {2, "2026-02-27", "Y", 0.3, 0, 0},
                {4, "2026-04-03", "Y", 0.6, 0, 0},
                {3, "2026-03-27", "Y", 0.7, 0, 0}});
    addAccount(tr, "UJI000000009",
               {{3, "2026-03-06", "Y", 0.1, 0.2, 0.3000000001},
                {1, "2026-02-20", "Y", 0.7, 1e-9, 0.1},
                {2, "2026-02-27", "T", 0.3, 0.6, 1e-7},
                {4, "2026-03-13", "Y", 3.3, 2.2, 1.1}});
    // nothing paid, nothing due yet
    addAccount(tr, "UJI000000003",
               {{1, "2026-03-27", "T", 10, 2, 1}, {2, "2026-04-03", "T", 10, 2, 1}});
    // unpaid before a paid one, one unpaid due on the system date itself (not overdue),
    // one due later that day
    addAccount(tr, "UJI000000004",
               {{1, "2026-02-27", "T", 10, 2, 1},
                {2, "2026-03-06", "Y", 10.01, 2.02, 1.03},
                {3, "2026-03-13", "T", 10, 2, 1},
                {4, "2026-03-20", "T", 10, 2, 1},
                {5, "2026-03-20 10:00:00", "T", 10, 2, 1},
                {6, "2026-03-27", "T", 10, 2, 1}});
    // an installment neither paid nor unpaid ("X") counts for nothing
    addAccount(tr, "UJI000000005",
               {{1, "2026-02-27", "X", 10, 2, 1}, {2, "2026-03-06", "Y", 0.1, 0.2, 0.3}});
    // running without a balance row, and paid off: not listed
    addAccount(tr, "UJI000000006", {{1, "2026-02-27", "T", 10, 2, 1}}, "1", false);
    addAccount(tr, "UJI000000007", {{1, "2026-02-27", "T", 10, 2, 1}}, "2");
    // the only unpaid installment overdue by one day
    addAccount(tr, "UJI000000008", {{1, "2026-03-19", "T", 10, 2, 1}});
    for (const QDate& day : {QDate(2026, 1, 1), QDate(2026, 2, 27), QDate(2026, 3, 20),
                             QDate(2026, 3, 21), QDate(2027, 1, 1)})
        EXPECT_EQ(expectSameAccounts(tr, day), 9u); // the fixture's two and seven of the above
    const auto stored =
        tr.select("select sum(angpkk) from pyd_tabang where nompyd = 'UJI000000002'");
    EXPECT_EQ(stored[0][0].toDouble(), 1.7); // the order stored counts, not the installments'
    EXPECT_NE(((0.1 + 0.3) + 0.7) + 0.6, 1.7);
}

TEST(AgingQuery, GeneratedData) {
    QTemporaryDir dir;
    const QStringList files = testdb::tinyOfficeFiles(dir, 3);
    ASSERT_EQ(files.size(), 2);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        Database db(path, testdb::sysdba());
        Transaction tr(db);
        // amounts that do not add up exactly in binary on every third paid installment
        tr.execute("update pyd_tabang set angmgo = angmgo + 0.1 * mod(angke, 7), angmgn = angmgn "
                   "+ 1e-9 where flbyr = 'Y' and mod(angke, 3) = 0");
        const QDate tglsek =
            core::dateOf(tr.select("select tglsek from pas_hprs")[0][0].toDateTime());
        size_t accounts = 0;
        for (const QDate& day :
             {tglsek, tglsek.addDays(-30), tglsek.addDays(1), tglsek.addYears(2)})
            accounts = expectSameAccounts(tr, day);
        EXPECT_GT(accounts, 20u);
        tr.rollback();
    }
}
