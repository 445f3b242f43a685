// The ledger balance procedure against the definition it replaced, kept here as the
// oracle (the account's whole history in one pass, the balance before the day as the
// current balance less the movements from the day on): for every account of generated
// data, at dates before, on, between and after its movements, for a null date and for an
// unknown account, osalsek - ojumtra (the one value its callers read) is the same, up to
// the rounding of the oracle's own subtraction, and the same to the cent.
#include <cmath>

#include <gtest/gtest.h>

#include "generated_data.h"
#include "temp_database.h"

using namespace core::db;

namespace {

const char* const kEarlierDefinition = R"sql(
create procedure pgl_salawl_earlier (inoacct varchar(30), itgl date)
returns (osalsek double precision, ojumtra double precision)
as
declare variable moved double precision;
begin
  select coalesce(sum(jumtra), 0), coalesce(sum(iif(tgltra >= :itgl, jumtra, 0)), 0)
  from gl_hstrn where noacct = :inoacct
  into :moved, :ojumtra;
  osalsek = coalesce((select salawl from gl_chart where noacct = :inoacct), 0) + moved;
  suspend;
end)sql";

// Amounts that do not add up exactly in binary, on an account that already has rows, so
// that any change in what is added shows.
const char* const kOddAmounts =
    "insert into gl_hstrn (notran, nourut, noacct, tgltra, jumtra) "
    "select 'UJI' || lpad(cast(n as varchar(12)), 12, '0'), 1, '2101002', tgl, jml from ("
    "select first 1 0.1 jml, 1 n, min(tgltra) tgl from gl_hstrn union all "
    "select first 1 0.2, 2, max(tgltra) from gl_hstrn union all "
    "select first 1 -0.3000000001, 3, max(tgltra) - 3 from gl_hstrn union all "
    "select first 1 1e-9, 4, min(tgltra) + 10 from gl_hstrn)";

} // namespace

TEST(LedgerBalance, SameOpeningBalanceAsTheEarlierDefinition) {
    QTemporaryDir dir;
    const QStringList files = testdb::tinyOfficeFiles(dir, 7);
    ASSERT_EQ(files.size(), 2);

    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        Database db(path, testdb::sysdba());
        {
            Transaction tr(db);
            tr.execute(kEarlierDefinition);
            tr.commit();
            tr.execute(kOddAmounts);
            tr.commit();
        }
        Transaction tr(db);
        std::vector<Value> accounts{Value("9999999"), Value()};
        for (const Row& row :
             tr.select("select noacct from gl_chart union select noacct from gl_hstrn"))
            accounts.push_back(row[0]);
        std::vector<Value> dates{Value()};
        for (const Row& row : tr.select("select distinct tgltra from gl_hstrn union "
                                        "select min(tgltra) - 1 from gl_hstrn union "
                                        "select max(tgltra) + 1 from gl_hstrn"))
            dates.push_back(row[0]);
        ASSERT_GT(dates.size(), 10u);
        ASSERT_GT(accounts.size(), 20u);

        Query fixed(tr, "select osalsek, ojumtra from pgl_salawl(:inoacct, :itgl)");
        Query oracle(tr, "select osalsek, ojumtra from pgl_salawl_earlier(:inoacct, :itgl)");
        // What the oracle's sums add: the rounding of its subtraction is within this.
        Query size(tr, "select coalesce((select abs(salawl) from gl_chart where noacct = "
                       ":inoacct), 0) + coalesce((select sum(abs(jumtra)) from gl_hstrn where "
                       "noacct = :inoacct), 0) from rdb$database");
        int nonZero = 0;
        for (const Value& account : accounts) {
            size.setParam("inoacct", account);
            const double magnitude = size.fetchAll()[0][0].toDouble();
            for (const Value& date : dates) {
                std::vector<Row> answers[2];
                for (int i = 0; i < 2; ++i) {
                    Query& q = i == 0 ? fixed : oracle;
                    q.setParam("inoacct", account);
                    q.setParam("itgl", date);
                    answers[i] = q.fetchAll();
                }
                SCOPED_TRACE((account.toText() + " " + date.toText()).toStdString());
                ASSERT_EQ(answers[0].size(), 1u);
                ASSERT_EQ(answers[1].size(), 1u);
                EXPECT_FALSE(answers[0][0][0].isNull());
                EXPECT_EQ(answers[0][0][1].toDouble(), 0.0);
                const double opening = answers[0][0][0].toDouble() - answers[0][0][1].toDouble();
                const double expected = answers[1][0][0].toDouble() - answers[1][0][1].toDouble();
                if (date.isNull())
                    EXPECT_EQ(opening, expected); // every movement, added alike
                else
                    EXPECT_NEAR(opening, expected, 1e-12 * magnitude);
                EXPECT_EQ(std::llround(opening * 100), std::llround(expected * 100));
                nonZero += answers[1][0][1].toDouble() != 0;
            }
        }
        EXPECT_GT(nonZero, 100);
    }
}
