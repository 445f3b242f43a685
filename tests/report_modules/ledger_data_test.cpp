// The ledger report's rows: the opening row dated the day before the range, then the
// account's lines in transaction-number order with their debit, credit and running balance.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ledger_data.h"
#include "tests/db/branch_fixture.h"

using namespace core::db;
using rpt_mutasigl::LedgerData;

namespace {

// Lines of the fixture's account 1102001: 28/02 +7,000; then by number 12/03 -20,000,
// 05/03 +50,000, 01/03 +1,000. Added here: account 2102001 (opening -5,000 on the chart)
// with a credit in the old year and lines across the year's turn, one of them 0.
const char* const kMoreLines = R"sql(
update gl_chart set salawl = -5000 where noacct = '2102001';
insert into gl_hstrn values ('B0000000000001', 1, '2102001', '2025-12-31', '2025-12-30', 'SETORAN AKHIR TAHUN', -2500, 'ANDI');
insert into gl_hstrn values ('B0000000000002', 1, '2102001', '2026-01-01', '2026-01-02', 'KOREKSI', 0, 'ANDI');
insert into gl_hstrn values ('B0000000000003', 1, '2102001', '2026-01-31', '2026-01-31', 'PENARIKAN SUKARELA', 4000, 'ANDI');
insert into gl_hstrn values ('B0000000000004', 1, '2102001', '2026-02-01', '2026-02-01', 'SETORAN', -1500, 'ANDI');
)sql";

// One expected report row: the transaction date, the description, and the debit, credit and
// running balance.
struct Line {
    QDate tgltra;
    QString ketera;
    double debet, kredit, saldo;
};

struct Case {
    const char* name;
    QString account;
    QDate from, to;
    std::vector<Line> lines;
};

// Worked numbers for the first case: opening 7,000, then by transaction number -20,000 gives
// -13,000, +50,000 gives 37,000 and +1,000 gives 38,000, so the row order follows the number and
// not the date. For 2102001 the chart's -5,000 plus the old year's -2,500 makes an opening of
// -7,500, shown as a credit. From 13/03 all earlier March lines fold into the opening: 7,000 +
// 1,000 + 50,000 - 20,000 = 38,000, dated 12/03.
std::vector<Case> cases() {
    return {
        {"positive opening balance, lines by number across a month's turn",
         "1102001",
         {2026, 3, 1},
         {2026, 3, 15},
         {{{2026, 2, 28}, "SALDO AWAL", 7000, 0, 7000},
          {{2026, 3, 12}, "PENARIKAN", 0, 20000, -13000},
          {{2026, 3, 5}, "SETORAN REMBUG MAWAR", 50000, 0, 37000},
          {{2026, 3, 1}, "SETORAN AWAL BULAN", 1000, 0, 38000}}},
        {"negative opening balance across the year's turn, a line of 0",
         "2102001",
         {2026, 1, 1},
         {2026, 1, 31},
         {{{2025, 12, 31}, "SALDO AWAL", 0, 7500, -7500},
          {{2026, 1, 1}, "KOREKSI", 0, 0, -7500},
          {{2026, 1, 31}, "PENARIKAN SUKARELA", 4000, 0, -3500}}},
        {"opening balance of 0",
         "2101002",
         {2026, 3, 1},
         {2026, 3, 31},
         {{{2026, 2, 28}, "SALDO AWAL", 0, 0, 0}}},
        {"a range without lines: the opening row only",
         "1102001",
         {2026, 3, 13},
         {2026, 3, 31},
         {{{2026, 3, 12}, "SALDO AWAL", 38000, 0, 38000}}},
        {"the first day of a leap month's turn",
         "2102001",
         {2026, 2, 1},
         {2026, 2, 28},
         {{{2026, 1, 31}, "SALDO AWAL", 0, 3500, -3500},
          {{2026, 2, 1}, "SETORAN", 0, 1500, -5000}}},
    };
}

// The member initializer builds a new fixture for each test, and SetUp then adds the extra lines
// to it.
struct LedgerDataTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Database> db = testdb::createFixture(dir);
    void SetUp() override { branchdb::runScript(*db, kMoreLines); }
};

TEST_F(LedgerDataTest, OpeningRowRunningBalanceAndTotals) {
    // One LedgerData and one MemTable serve every case, so the row-count check also shows that
    // each run replaces the previous rows instead of adding to them.
    Transaction tr(*db, TransactionOptions::readOnlyReadCommitted());
    LedgerData data(tr);
    ui::MemTable memData(rpt_mutasigl::memDataFields());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        data.run(memData, c.account, core::toDateValue(c.from), core::toDateValue(c.to));
        ASSERT_EQ(memData.rowCount(), int(c.lines.size()));
        double debet = 0, kredit = 0;
        for (int r = 0; r < memData.rowCount(); ++r) {
            SCOPED_TRACE(r);
            memData.setCurrentRow(r);
            const Line& want = c.lines[r];
            EXPECT_EQ(core::dateOf(memData.number("tgltra")), want.tgltra);
            EXPECT_EQ(memData.text("ketera"), want.ketera);
            EXPECT_DOUBLE_EQ(memData.number("debet"), want.debet);
            EXPECT_DOUBLE_EQ(memData.number("kredit"), want.kredit);
            EXPECT_DOUBLE_EQ(memData.number("saldo"), want.saldo);
            debet += memData.number("debet");
            kredit += memData.number("kredit");
        }
        // the opening row starts from 0, so the totals close on the last balance
        EXPECT_DOUBLE_EQ(debet - kredit, c.lines.back().saldo);
    }
}

// A one-day range puts the opening row on 31/12/2025 in both date columns. The KOREKSI row's
// tglbyr of 02/01 shows that a line's second date is taken from its own record, not copied from
// tgltra.
TEST_F(LedgerDataTest, OpeningRowCarriesTheDayBeforeInBothDates) {
    Transaction tr(*db);
    ui::MemTable memData(rpt_mutasigl::memDataFields());
    LedgerData(tr).run(memData, "2102001", core::toDateValue(QDate(2026, 1, 1)),
                       core::toDateValue(QDate(2026, 1, 1)));
    memData.setCurrentRow(0);
    EXPECT_EQ(core::dateOf(memData.number("tgltra")), QDate(2025, 12, 31));
    EXPECT_EQ(core::dateOf(memData.number("tglbyr")), QDate(2025, 12, 31));
    memData.setCurrentRow(1);
    EXPECT_EQ(core::dateOf(memData.number("tglbyr")), QDate(2026, 1, 2));
}

// The first run is committed, then the database is pointed at a missing file so the second run
// fails with DbError. The four rows of the first run remain.
TEST_F(LedgerDataTest, AFailedReadKeepsThePreviousRows) {
    Transaction tr(*db);
    ui::MemTable memData(rpt_mutasigl::memDataFields());
    LedgerData data(tr);
    data.run(memData, "1102001", core::toDateValue(QDate(2026, 3, 1)),
             core::toDateValue(QDate(2026, 3, 15)));
    tr.commit();
    db->disconnect();
    db->setDatabaseName(dir.path() + "/missing.fdb");
    EXPECT_THROW(data.run(memData, "1102001", core::toDateValue(QDate(2026, 3, 1)),
                          core::toDateValue(QDate(2026, 3, 15))),
                 DbError);
    EXPECT_EQ(memData.rowCount(), 4);
}

// With an opening of 0 on 01/03 and one line of -250.5 whose second date is null, row 0 is the
// opening and row 1 is the line. The 60-character description is cut to 50, the null date stays
// invalid, and the negative amount goes to kredit as 250.5, leaving a balance of 0 - 250.5 =
// -250.5.
TEST(LedgerRows, LongDescriptionsAndEmptyDates) {
    ui::MemTable memData(rpt_mutasigl::memDataFields());
    rpt_mutasigl::fillMemData(memData, core::toDateValue(QDate(2026, 3, 1)), 0,
                              {{Value::dateTime(core::toDateValue(QDate(2026, 3, 2))), Value(),
                                QString(60, 'x'), -250.5}});
    memData.setCurrentRow(1);
    EXPECT_EQ(memData.text("ketera"), QString(50, 'x'));
    EXPECT_FALSE(memData.value("tglbyr").isValid());
    EXPECT_DOUBLE_EQ(memData.number("kredit"), 250.5);
    EXPECT_DOUBLE_EQ(memData.number("saldo"), -250.5);
}

// The fixture's chart has 13 accounts, and 1101001 comes first. Fields 1 and 2 of the heading hold
// the office name and the cooperative name.
TEST_F(LedgerDataTest, AccountsAndHeading) {
    Transaction tr(*db);
    LedgerData data(tr);
    const auto accounts = data.accounts();
    ASSERT_EQ(accounts.size(), 13u);
    EXPECT_EQ(accounts[0][0].toText(), "1101001");
    const Row heading = data.heading();
    EXPECT_EQ(heading[1].toText(), "KANTOR UJI");
    EXPECT_EQ(heading[2].toText(), "KOPERASI UJI");
}

} // namespace
