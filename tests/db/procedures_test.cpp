// The branch database's stored procedures on the fixture database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "branch_fixture.h"
#include "modules/apv_setoran/sql.h"
#include "modules/rpt_sisapby/sql.h"

using namespace core::db;

namespace {

// Each test gets a fresh fixture database in its own temporary directory. dir is declared first so
// it exists when createFixture runs and is destroyed after db.
struct ProceduresTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Database> db = testdb::createFixture(dir);

    // Returns the first column of the first row, or 0 when the query returns no rows.
    double number(Transaction& tr, const QString& sql,
                  const std::vector<std::pair<QString, Value>>& params = {}) {
        const auto rows = tr.select(sql, params);
        return rows.empty() ? 0 : rows[0][0].toDouble();
    }
    // Expects the query to return at least one row, because it indexes row 0 without checking.
    QString text(Transaction& tr, const QString& sql) { return tr.select(sql)[0][0].toText(); }
    // Uses the module's own otor text, so these tests run exactly the statement the authorisation
    // window sends.
    void authorise(Transaction& tr, const QString& notran, const QString& by = "TOLVEK") {
        Query q(tr, apv_setoran::qry_otor.join("\n"));
        q.setParam("inotran", notran);
        q.setParam("iidotor", by);
        q.execute();
    }
    // A pending transaction's header of the inputter CITRA for group `idmajelis`.
    static void pendingHeader(Transaction& tr, const QString& notran, const char* idmajelis) {
        // Every header made here is pending, dated 20/03/2026 and entered by CITRA.
        tr.execute("insert into tra_mast (notran, tglbyr, idmajelis, kdtelr, idinpt) values "
                   "(:n, '2026-03-20', :g, 'K0101001', 'CITRA')",
                   {{"n", notran}, {"g", idmajelis}});
    }
    // Firebird's text of the error `run` raises; "no error" when it raises none.
    static QString refusal(const std::function<void()>& run) {
        // Only DbError is turned into text; any other exception still propagates to the test.
        try {
            run();
        } catch (const DbError& e) {
            return e.status();
        }
        return "no error";
    }
    // Sum of the ledger lines of a transaction on one account.
    double ledger(Transaction& tr, const QString& notran, const QString& account) {
        return number(
            tr, "select sum(jumtra) from gl_hstrn where notran = :notran and noacct = :noacct",
            {{"notran", notran}, {"noacct", account}});
    }
};

// pgl_salawl returns a balance and the movement it includes, and the opening is their difference.
// For 06/03 it is 7000 + 1000 + 50000 = 58000; for 01/04 the -20000 brings it to 38000.
TEST_F(ProceduresTest, OpeningBalanceExcludesTheDayItself) {
    // 1102001: 7000 on 28/02, 1000 on 01/03, 50000 on 05/03, -20000 on 12/03
    const struct {
        const char* account;
        int day;
        int month;
        double opening;
    } cases[] = {
        {"1102001", 28, 2, 0},   // the movement on the day is not yet in
        {"1102001", 1, 3, 7000}, // the day before is
        {"1102001", 6, 3, 58000},
        {"1102001", 1, 4, 38000}, // after every movement: the current balance
        {"1101001", 1, 3, 1000},  // opening of the year, no movements
        {"9999999", 1, 3, 0},     // unknown account: one row of zeros
    };
    Transaction tr(*db);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + std::to_string(c.day) + "/" +
                     std::to_string(c.month));
        const auto rows =
            tr.select("select osalsek, ojumtra from pgl_salawl(:inoacct, :itgl)",
                      {{"inoacct", c.account},
                       {"itgl", Value::dateTime(testdb::days(2026, c.month, c.day))}});
        // Asserted rather than expected, because the checks below index row 0.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_FALSE(rows[0][0].isNull());
        EXPECT_FALSE(rows[0][1].isNull());
        EXPECT_DOUBLE_EQ(rows[0][0].toDouble() - rows[0][1].toDouble(), c.opening);
    }
}

TEST_F(ProceduresTest, AuthorisingPostsInstallmentsSavingsAndLedger) {
    Transaction tr(*db);
    const QString notran = "010126032000001";
    // 010126032000001 is a pending transaction in the fixture.
    authorise(tr, notran);

    // Concatenating flotor and idotor checks both the new flag and the authoriser's name in one
    // comparison.
    EXPECT_EQ(
        text(tr, "select flotor || trim(idotor) from tra_mast where notran = '010126032000001'"),
        "YTOLVEK");
    EXPECT_DOUBLE_EQ(number(tr, "select tglotor from tra_mast where notran = '010126032000001'"),
                     testdb::days(2026, 3, 20));

    // savings of member 1: voluntary +1234.56 -2000, 4 % +1000, minggon +5000
    EXPECT_DOUBLE_EQ(number(tr, "select salskr from anggota_saldo where idanggota = '0101000001'"),
                     -20000 - 1234.56 + 2000);
    // Member balances are kept negated: the 1234.56 deposit lowers salskr from -20000 and the 2000
    // withdrawal raises it, giving -19234.56.
    EXPECT_DOUBLE_EQ(number(tr, "select sal4pr from anggota_saldo where idanggota = '0101000001'"),
                     -1000);
    EXPECT_DOUBLE_EQ(number(tr, "select salmgo from anggota_saldo where idanggota = '0101000001'"),
                     -5000 - 5000);
    // One history row for each kind moved for member 1.
    EXPECT_EQ(number(tr, "select count(*) from anggota_htrn where notran = '010126032000001'"), 4);
    EXPECT_DOUBLE_EQ(number(tr, "select jumtra from anggota_htrn where notran = '010126032000001' "
                                "and jnapli = '4' and kdtran = 'TAR'"),
                     2000);
    // Tab.BRC of member 2: balance only
    EXPECT_DOUBLE_EQ(number(tr, "select salbrc from anggota_saldo where idanggota = '0101000002'"),
                     -500);

    // installment 5 of the running financing, which fell due on 06/02
    EXPECT_DOUBLE_EQ(number(tr, "select salpkk from pyd_saldo where nompyd = '010100000102'"),
                     500000);
    EXPECT_DOUBLE_EQ(number(tr, "select salmgn from pyd_saldo where nompyd = '010100000102'"),
                     100000);
    EXPECT_EQ(number(tr, "select salcnt from pyd_saldo where nompyd = '010100000102'"), 5);
    EXPECT_DOUBLE_EQ(number(tr, "select tgbyat from pyd_saldo where nompyd = '010100000102'"),
                     testdb::days(2026, 3, 20));
    // Days from 13/02 to 20/03: 15 left in February plus 20 in March gives 35.
    EXPECT_EQ(number(tr, "select hartgk from pyd_saldo where nompyd = '010100000102'"),
              35); // since 13/02
    // The paid instalment is flagged Y and stamped with the transaction number, while the next one
    // stays T.
    EXPECT_EQ(
        text(tr,
             "select flbyr || notran from pyd_tabang where nompyd = '010100000102' and angke = 5"),
        "Y" + notran);
    EXPECT_EQ(text(tr, "select flbyr from pyd_tabang where nompyd = '010100000102' and angke = 6"),
              "T");

    // ledger: kinds, product and muqasah against the field officer's cash
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "1201001"), -100000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "4101001"), -20000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2102001"), -1234.56 + 2000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2101003"), -1000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2101002"), -5000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2102002"), -500);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "5101001"), 300);
    // The cash account takes the opposite of all the other lines: 100000 + 20000 + 1234.56 - 2000
    // + 1000 + 5000 + 500 - 300 = 125434.56. NEAR absorbs the rounding of the sum.
    EXPECT_NEAR(ledger(tr, notran, "1102001"),
                100000 + 20000 + 1234.56 - 2000 + 1000 + 5000 + 500 - 300, 1e-6);
    // Every posting balances, so the ledger lines of one transaction add up to zero.
    EXPECT_NEAR(number(tr, "select sum(jumtra) from gl_hstrn where notran = '010126032000001'"), 0,
                1e-6);
    // Every ledger line takes the meeting date as both its transaction date and its payment date.
    EXPECT_EQ(number(tr, "select count(*) from gl_hstrn where notran = '010126032000001' and "
                         "(tgltra <> '2026-03-20' or tglbyr <> '2026-03-20')"),
              0);
}

TEST_F(ProceduresTest, AuthorisingADisbursementOpensTheFinancing) {
    Transaction tr(*db);
    const QString notran = "010126032000003";
    authorise(tr, notran);
    EXPECT_EQ(text(tr, "select stspyd from pyd_mast where nompyd = '010100000501'"), "1");
    EXPECT_DOUBLE_EQ(number(tr, "select tgdrop from pyd_mast where nompyd = '010100000501'"),
                     testdb::days(2026, 3, 20));
    // The first instalment falls a week after the disbursement, and the tenth nine weeks later, on
    // 29/05.
    EXPECT_DOUBLE_EQ(number(tr, "select tglang from pyd_mast where nompyd = '010100000501'"),
                     testdb::days(2026, 3, 27));
    EXPECT_DOUBLE_EQ(number(tr, "select tgjtmp from pyd_mast where nompyd = '010100000501'"),
                     testdb::days(2026, 5, 29));
    // Principal 2000000 plus margin 400000; the instalment table's principal adds back to 2000000
    // below.
    EXPECT_DOUBLE_EQ(
        number(tr, "select salpkk + salmgn from pyd_saldo where nompyd = '010100000501'"), 2400000);
    EXPECT_EQ(number(tr, "select salcnt from pyd_saldo where nompyd = '010100000501'"), 10);
    // until the first payment the last payment date is the disbursement date
    EXPECT_DOUBLE_EQ(number(tr, "select tgbyat from pyd_saldo where nompyd = '010100000501'"),
                     testdb::days(2026, 3, 20));
    EXPECT_EQ(number(tr, "select hartgk from pyd_saldo where nompyd = '010100000501'"), 0);
    EXPECT_EQ(
        number(tr, "select count(*) from pyd_tabang where nompyd = '010100000501' and flbyr = 'T'"),
        10);
    EXPECT_DOUBLE_EQ(number(tr, "select sum(angpkk) from pyd_tabang where nompyd = '010100000501'"),
                     2000000);
    // fees: 4 % to the member's savings, Kebajikan and insurance to their accounts
    EXPECT_DOUBLE_EQ(number(tr, "select sal4pr from anggota_saldo where idanggota = '0101000005'"),
                     -20000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "1201001"), 2000000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2201001"), -5000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2201002"), -10000);
    // The fees 20000, 5000 and 10000 are kept back from the 2000000 paid out, so cash moves by
    // -1965000.
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "1102001"), -2000000 + 20000 + 5000 + 10000);

    // the outstanding report now lists it, nothing in arrears yet
    Query outstanding(tr, rpt_sisapby::sql::qry_outstanding.join("\n"));
    const auto rows = outstanding.fetchAll();
    EXPECT_EQ(rows.size(), 3u);
    const auto disbursed = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
        return r[outstanding.columnIndex("NOMPYD")].toText() == "010100000501";
    });
    ASSERT_NE(disbursed, rows.end());
    // With hartgk at 0, no instalment is overdue and the collectability code is '1'.
    EXPECT_EQ((*disbursed)[outstanding.columnIndex("CONTGK")].toInt(), 0);
    EXPECT_EQ((*disbursed)[outstanding.columnIndex("KODE")].toText(), "1");
}

TEST_F(ProceduresTest, AuthorisingEveryOtherKindAndActivatingAMember) {
    Transaction tr(*db);
    const QString notran = "010126032000009";
    // Built here so that one transaction carries the kinds the fixture's transactions do not.
    tr.execute("insert into tra_mast (notran, tgltra, tglbyr, idmajelis, kdtelr, idinpt) values "
               "(:n, '2026-03-20', '2026-03-20', '01010002', 'K0101001', 'CITRA')",
               {{"n", notran}});
    tr.execute("insert into tra_detl (notran, nourut, idanggota, crelwk, crebuk, creskr) values "
               "(:n, 1, '0101000003', 50000, 5000, 1000)",
               {{"n", notran}});
    tr.execute("insert into tra_detl (notran, nourut, idanggota, deblwk, debmgo, deb4pr, debskr, "
               "crekbj, cre4pr) "
               "values (:n, 2, '0101000002', 50, 1000, 100, 500, 700, 300)",
               {{"n", notran}});
    authorise(tr, notran);

    // Member 0101000003 becomes status '1' once its first line is authorised.
    EXPECT_EQ(text(tr, "select stsanggota from anggota where idanggota = '0101000003'"), "1");
    EXPECT_DOUBLE_EQ(number(tr, "select salpkk from anggota_saldo where idanggota = '0101000003'"),
                     -50000);
    EXPECT_DOUBLE_EQ(number(tr, "select salpkk from anggota_saldo where idanggota = '0101000002'"),
                     50);
    EXPECT_DOUBLE_EQ(number(tr, "select salmgo from anggota_saldo where idanggota = '0101000002'"),
                     1000);
    // On the same line the withdrawal of 100 raises sal4pr and the deposit of 300 lowers it,
    // giving -200.
    EXPECT_DOUBLE_EQ(number(tr, "select sal4pr from anggota_saldo where idanggota = '0101000002'"),
                     100 - 300);
    EXPECT_DOUBLE_EQ(number(tr, "select salskr from anggota_saldo where idanggota = '0101000002'"),
                     500);
    // jnapli codes per column as these lines use them: '1' for crelwk and deblwk, '2' for debmgo,
    // '3' for cre4pr and deb4pr, '4' for creskr and debskr. Deposits are SET rows with negative
    // amounts and withdrawals are TAR rows with positive ones.
    const struct {
        const char* jnapli;
        const char* kdtran;
        double jumtra;
    } history[] = {{"1", "SET", -50000}, {"4", "SET", -1000}, {"1", "TAR", 50}, {"2", "TAR", 1000},
                   {"3", "TAR", 100},    {"3", "SET", -300},  {"4", "TAR", 500}};
    for (const auto& h : history)
        EXPECT_DOUBLE_EQ(number(tr,
                                "select sum(jumtra) from anggota_htrn where notran = :n and jnapli "
                                "= :j and kdtran = :k",
                                {{"n", notran}, {"j", h.jnapli}, {"k", h.kdtran}}),
                         h.jumtra)
            << h.jnapli << h.kdtran;
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2101001"), -50000 + 50);
    // crebuk posts only to the ledger; no member balance or history row carries it.
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "4102001"), -5000);
    EXPECT_DOUBLE_EQ(ledger(tr, notran, "2201001"), -700);
    EXPECT_NEAR(number(tr, "select sum(jumtra) from gl_hstrn where notran = '010126032000009'"), 0,
                1e-6);
}

// A line without an account number pays or disburses the member's own financing;
// a member without one makes the whole authorisation fail.
TEST_F(ProceduresTest, LinesFindTheMembersFinancing) {
    // A null error marks a case that must authorise. Otherwise it gives the text the refusal must
    // contain.
    const struct {
        const char* member;
        const char* column;
        const char* error;
    } cases[] = {
        {"0101000002", "conbyr", nullptr}, // pays 010100000201
        {"0101000005", "debdrp", nullptr}, // takes 010100000501
        {"0101000003", "conbyr", "tidak punya pembiayaan berjalan"},
        {"0101000002", "debdrp", "tidak punya pembiayaan yang menunggu pencairan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.column);
        Transaction tr(*db);
        const QString notran = "010126032000009";
        tr.execute("insert into tra_mast (notran, tglbyr, idmajelis, kdtelr, idinpt) values "
                   "(:n, '2026-03-20', '01010002', 'K0101001', 'CITRA')",
                   {{"n", notran}});
        // The column name is spliced in with arg, and nompyd is left empty so the procedure must
        // find the financing from the member.
        tr.execute(QString("insert into tra_detl (notran, nourut, idanggota, %1, crepkk) values "
                           "(:n, 1, :m, 1, 0)")
                       .arg(c.column),
                   {{"n", notran}, {"m", c.member}});
        if (!c.error) {
            authorise(tr, notran);
            // Exactly one active financing of the member was paid on the meeting day.
            EXPECT_EQ(
                number(tr,
                       "select count(*) from pyd_mast m join pyd_saldo s on s.nompyd = m.nompyd "
                       "where m.idanggota = :m and m.stspyd = '1' and s.tgbyat = '2026-03-20'",
                       {{"m", c.member}}),
                1);
        } else {
            try {
                authorise(tr, notran);
                // Reached only when authorise did not throw.
                FAIL() << "no error";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.status().contains(c.error)) << e.status().toStdString();
            }
        }
        // Each case rolls back so the next one starts from the fixture and can reuse the same
        // transaction number.
        tr.rollback();
    }
}

TEST_F(ProceduresTest, AuthorisingWhatIsNotPendingFails) {
    // The first number is already authorised in the fixture and the second does not exist; both
    // get the same refusal.
    for (const char* notran : {"010126031900001", "999999999999999"}) {
        SCOPED_TRACE(notran);
        Transaction tr(*db);
        try {
            authorise(tr, notran);
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.status().contains("tidak menunggu otorisasi"))
                << e.message().toStdString();
            // The error carries the statement text that failed, as the module joined it.
            EXPECT_EQ(e.statementLine(), "execute procedure otrtra_mast (:inotran, :iidotor)");
        }
    }
}

TEST_F(ProceduresTest, BatchWhoseThirdFailsLeavesNothingPosted) {
    {
        Transaction tr(*db);
        for (int i = 1; i <= 5; ++i) {
            const QString notran = QString("01012603200010%1").arg(i);
            tr.execute(
                "insert into tra_mast (notran, tglbyr, idmajelis, kdtelr, idinpt, flotor) values "
                "(:n, '2026-03-20', '01010001', 'K0101001', 'CITRA', :f)",
                {{"n", notran}, {"f", i == 3 ? "Y" : "T"}}); // the third was processed meanwhile
            tr.execute("insert into tra_detl (notran, nourut, idanggota, creskr) values (:n, 1, "
                       "'0101000001', 1000)",
                       {{"n", notran}});
        }
        tr.commit();
    }
    // the authorisation window's batch: one transaction, rolled back on the first error
    Transaction tr(*db);
    // Prepared once, with the parameters bound again for each number, as the window's batch does.
    Query otor(tr, apv_setoran::qry_otor.join("\n"));
    int done = 0;
    try {
        for (int i = 1; i <= 5; ++i) {
            otor.setParam("inotran", QString("01012603200010%1").arg(i));
            otor.setParam("iidotor", "TOLVEK");
            otor.execute();
            ++done;
        }
        tr.commit();
    } catch (const DbError&) {
        tr.rollback();
    }
    // The first two ran and the third threw, so the fourth and fifth never ran.
    EXPECT_EQ(done, 2);
    // A new transaction sees only what was committed: numbers 1, 2, 4 and 5 still pending, nothing
    // posted, and the balance as in the fixture.
    Transaction check(*db);
    EXPECT_EQ(number(check, "select count(*) from tra_mast where notran starting with "
                            "'0101260320001' and flotor = 'T'"),
              4);
    EXPECT_EQ(
        number(check, "select count(*) from gl_hstrn where notran starting with '0101260320001'"),
        0);
    EXPECT_EQ(
        number(check,
               "select count(*) from anggota_htrn where notran starting with '0101260320001'"),
        0);
    EXPECT_DOUBLE_EQ(
        number(check, "select salskr from anggota_saldo where idanggota = '0101000001'"), -20000);
}

// Two pending meetings that each withdraw a member's whole balance of one kind: the
// first one leaves the balance at zero, the second one is refused with the transaction,
// the member and the kind named, and the batch posts nothing.
TEST_F(ProceduresTest, TwoMeetingsCannotTakeABalanceBelowZero) {
    // member 0101000002: S.Pkk 50000, minggon 20000, voluntary 40000, Tab.BRC 3000
    const struct {
        const char* column;
        double balance;
        const char* kind;
    } cases[] = {{"deblwk", 50000, "S.Pkk"},
                 {"debmgo", 20000, "Minggon"},
                 {"debskr", 40000, "Tab.Skr"},
                 {"debbrc", 3000, "Tab.BRC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Transaction tr(*db);
        for (const char* notran : {"010126032000101", "010126032000102"}) {
            pendingHeader(tr, notran, "01010002");
            tr.execute(QString("insert into tra_detl (notran, nourut, idanggota, %1) values "
                               "(:n, 1, '0101000002', :v)")
                           .arg(c.column),
                       {{"n", notran}, {"v", c.balance}});
        }
        // Committing makes the two headers outlive the rollback below, which undoes only the
        // authorisations.
        tr.commit();
        authorise(tr, "010126032000101");
        const QString why = refusal([&] { authorise(tr, "010126032000102"); });
        // arg(double) prints 50000 without decimals, so the expected text matches how the
        // procedure writes the amount.
        EXPECT_TRUE(why.contains(QString("Transaksi 010126032000102, anggota 0101000002: "
                                         "penarikan %1 %2 melebihi saldo 0. Ubah atau hapus "
                                         "transaksi itu.")
                                     .arg(c.kind)
                                     .arg(c.balance)))
            << why.toStdString();
        tr.rollback();
        Transaction check(*db);
        EXPECT_EQ(number(check, "select count(*) from anggota_htrn where notran starting with "
                                "'01012603200010'"),
                  0);
        EXPECT_EQ(number(check, "select count(*) from gl_hstrn where notran starting with "
                                "'01012603200010'"),
                  0);
        EXPECT_EQ(number(check, "select count(*) from tra_mast where notran starting with "
                                "'01012603200010' and flotor = 'T'"),
                  2);
        EXPECT_DOUBLE_EQ(number(check, "select salskr + salpkk + salmgo + salbrc from "
                                       "anggota_saldo where idanggota = '0101000002'"),
                         0);
        // The committed headers are still pending, so they can be deleted; this lets the next case
        // reuse the numbers.
        check.execute("delete from tra_mast where notran starting with '01012603200010'");
        check.commit();
    }
}

// A withdrawal netted against a deposit of the same kind on its line is held to the
// balance as the line leaves it; a deposit never is.
TEST_F(ProceduresTest, AWithdrawalIsHeldToTheBalanceItsLineLeaves) {
    const struct {
        const char* columns;
        double deposit, withdrawal;
        bool refused;
    } cases[] = {
        {"creskr, debskr", 1000, 41000, false}, // 40000 + 1000 deposited on the line
        {"creskr, debskr", 1000, 41000.5, true},
        {"cre4pr, deb4pr", 0, 0.01, true}, // a balance of 0
        {"cre4pr, deb4pr", 500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.columns) + " " + std::to_string(c.withdrawal));
        Transaction tr(*db);
        pendingHeader(tr, "010126032000101", "01010002");
        // The deposit and withdrawal bind to the two columns in the order they are listed.
        tr.execute(QString("insert into tra_detl (notran, nourut, idanggota, %1) values "
                           "('010126032000101', 1, '0101000002', :d, :w)")
                       .arg(c.columns),
                   {{"d", c.deposit}, {"w", c.withdrawal}});
        // 41000 passes against 40000 + 1000 deposited on the same line, while 41000.5 is refused
        // for the extra 0.5.
        const QString why = refusal([&] { authorise(tr, "010126032000101"); });
        EXPECT_EQ(why.contains("melebihi saldo"), c.refused) << why.toStdString();
        tr.rollback();
    }
}

// Two pending meetings each paying four of the six instalments left: the second one is
// refused and nothing is posted; so is any line paying more instalments, principal or
// margin than is left.
TEST_F(ProceduresTest, AFinancingIsNeverPaidTwice) {
    // 010100000102: 6 instalments left, principal 600000, margin 120000
    {
        Transaction tr(*db);
        for (const char* notran : {"010126032000101", "010126032000102"}) {
            pendingHeader(tr, notran, "01010001");
            tr.execute("insert into tra_detl (notran, nourut, idanggota, nompyd, conbyr, crepkk,"
                       " cremgn, cremgo) values (:n, 1, '0101000001', '010100000102', 4, 400000,"
                       " 80000, 20000)",
                       {{"n", notran}});
        }
        tr.commit();
        // The first payment of four leaves two instalments, so the second payment of four is
        // refused.
        authorise(tr, "010126032000101");
        const QString why = refusal([&] { authorise(tr, "010126032000102"); });
        EXPECT_TRUE(why.contains("Transaksi 010126032000102, anggota 0101000001: bayar angsuran "
                                 "4 melebihi sisa 2 (pembiayaan 010100000102)"))
            << why.toStdString();
        tr.rollback();
        Transaction check(*db);
        // After the rollback the financing is back to the fixture's 6 remaining and 4 paid.
        EXPECT_EQ(number(check, "select salcnt from pyd_saldo where nompyd = '010100000102'"), 6);
        EXPECT_EQ(number(check, "select count(*) from pyd_tabang where nompyd = '010100000102'"
                                " and flbyr = 'Y'"),
                  4);
        EXPECT_EQ(number(check, "select count(*) from gl_hstrn where notran starting with "
                                "'01012603200010'"),
                  0);
        check.execute("delete from tra_mast where notran starting with '01012603200010'");
        check.commit();
    }
    const struct {
        int conbyr;
        double crepkk, cremgn;
        const char* refused; // the kind named, none when it passes
    } cases[] = {
        {6, 600000, 120000, nullptr},
        {7, 600000, 120000, "bayar angsuran 7 melebihi sisa 6"},
        {1, 600000.5, 0, "bayar pokok 600000.5 melebihi sisa 600000"},
        {1, 0, 120001, "bayar margin 120001 melebihi sisa 120000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conbyr);
        Transaction tr(*db);
        pendingHeader(tr, "010126032000101", "01010001");
        // paid off by the first line that passes: the financing runs no more
        const bool paidOff = !c.refused && c.conbyr == 6;
        tr.execute("insert into tra_detl (notran, nourut, idanggota, conbyr, crepkk, cremgn)"
                   " values ('010126032000101', 1, '0101000001', :c, :p, :m)",
                   {{"c", c.conbyr}, {"p", c.crepkk}, {"m", c.cremgn}});
        const QString why = refusal([&] { authorise(tr, "010126032000101"); });
        if (!c.refused) {
            EXPECT_EQ(why, "no error");
            if (paidOff) {
                // A paid-off financing moves to stspyd '2'.
                EXPECT_EQ(text(tr, "select stspyd from pyd_mast where nompyd = '010100000102'"),
                          "2");
            }
        } else {
            EXPECT_TRUE(why.contains(c.refused)) << why.toStdString();
        }
        tr.rollback();
    }
}

// Only an active user of the branch authorises; the name given is what the books show.
TEST_F(ProceduresTest, AnAuthoriserMustBeAnActiveUserOfTheBranch) {
    {
        Transaction tr(*db);
        // Committed so that CITRA is inactive for every authorisation attempt below.
        tr.execute("update sec_user set stuser = '0' where userid = 'CITRA'");
        tr.commit();
    }
    // An unknown name, an inactive user and an empty name all get the same refusal.
    for (const char* who : {"NOBODY", "CITRA", ""}) {
        SCOPED_TRACE(who);
        Transaction tr(*db);
        const QString why = refusal([&] { authorise(tr, "010126032000001", who); });
        EXPECT_TRUE(why.contains("bukan pengguna aktif kantor ini")) << why.toStdString();
        tr.rollback();
    }
    Transaction check(*db);
    // None of the refused attempts changed the header's flotor.
    EXPECT_EQ(text(check, "select flotor from tra_mast where notran = '010126032000001'"), "T");
}

// An authorised transaction stays as posted, whoever connects; pending ones may still be
// changed and deleted.
TEST_F(ProceduresTest, AnAuthorisedTransactionCannotBeChangedOrDeleted) {
    // The unfiltered delete and the update moving a pending line into 010126031900001 are refused
    // too, because each touches the authorised transaction.
    const char* const refused[] = {
        "delete from tra_mast where notran = '010126031900001'",
        "delete from tra_mast",
        "update tra_mast set norefs = 'X' where notran = '010126031900001'",
        "update tra_mast set flotor = 'T' where notran = '010126031900001'",
        "delete from tra_detl where notran = '010126031900001'",
        "update tra_detl set creskr = 0 where notran = '010126031900001'",
        "update tra_detl set notran = '010126031900001', nourut = 9"
        " where notran = '010126032000001' and nourut = 1",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        Transaction tr(*db);
        const QString why = refusal([&] { tr.execute(sql); });
        EXPECT_TRUE(why.contains("Transaksi 010126031900001 sudah diotorisasi"))
            << why.toStdString();
        tr.rollback();
    }
    // Edits to pending rows go through, and deleting every pending header leaves only the
    // authorised one.
    Transaction tr(*db);
    tr.execute("update tra_mast set norefs = 'X' where notran = '010126032000001'");
    tr.execute("update tra_detl set ketera = 'X' where notran = '010126032000001'");
    tr.execute("delete from tra_mast where flotor = 'T'");
    tr.commit();
    // The authorised transaction's line survived the deletion.
    EXPECT_EQ(number(tr, "select count(*) from tra_detl where notran = '010126031900001'"), 1);
    EXPECT_EQ(number(tr, "select count(*) from tra_mast"), 1);
}

TEST_F(ProceduresTest, AuthorisedMeanwhileByAnotherUserFails) {
    // A second connection, so its transaction is separate from the one that authorises first.
    Database other(db->databaseName(), testdb::sysdba());
    Transaction late(other);
    late.select("select count(*) from tra_mast"); // its snapshot starts here
    {
        Transaction first(*db);
        authorise(first, "010126032000001");
        first.commit();
    }
    // Its snapshot predates the first commit, yet authorising again still fails rather than
    // posting twice.
    EXPECT_THROW(authorise(late, "010126032000001"), DbError);
    late.rollback();
    Transaction check(*db);
    // History shows one posting of four rows, not two.
    EXPECT_EQ(number(check, "select count(*) from anggota_htrn where notran = '010126032000001'"),
              4);
}

TEST_F(ProceduresTest, DeletingAHeaderRemovesItsLines) {
    {
        Transaction tr(*db);
        Query hapus(tr, apv_setoran::qry_hapus.join("\n"));
        hapus.setParam("notran", "010126032000001");
        hapus.execute();
        // Only the header counts as affected; the check below shows that its lines are removed
        // with it.
        EXPECT_EQ(hapus.rowsAffected(), 1);
        tr.commit();
    }
    Transaction tr(*db);
    EXPECT_EQ(number(tr, "select count(*) from tra_detl where notran = '010126032000001'"), 0);
    EXPECT_EQ(number(tr, "select count(*) from tra_detl"), 2);
}

TEST_F(ProceduresTest, TransactionNumbersStayUniqueUnderConcurrentUsers) {
    constexpr int perUser = 150;
    std::vector<QStringList> drawn(2);
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u)
        users.emplace_back([&, u] {
            // Each thread opens its own connection instead of sharing db.
            Database own(db->databaseName(), testdb::sysdba());
            for (int i = 0; i < perUser; ++i) {
                Transaction tr(own);
                drawn[u] << tr.select("select onotran from pgen_notran")[0][0].toText();
                // Only odd draws commit; the rolled-back even draws still use up their numbers.
                if (i % 2)
                    tr.commit(); // a number drawn in a transaction rolled back is not reused either
            }
        });
    for (auto& t : users)
        t.join();
    QStringList all = drawn[0] + drawn[1];
    for (const QStringList& own : drawn) {
        ASSERT_EQ(own.size(), perUser);
        for (int i = 1; i < own.size(); ++i)
            EXPECT_LT(own[i - 1], own[i]); // later numbers sort later
    }
    for (const QString& n : all) {
        EXPECT_EQ(n.size(), 15);
        EXPECT_TRUE(n.startsWith("0101260320")) << n.toStdString();
    }
    all.removeDuplicates();
    // No number was drawn twice across both users.
    EXPECT_EQ(all.size(), 2 * perUser);
}

TEST_F(ProceduresTest, TransactionNumbersRunOutWithAClearError) {
    Transaction tr(*db);
    // Committed so that the next draw uses generator value 99999, the last one that fits in the
    // number's final five characters.
    tr.execute("set generator gen_notran to 99998");
    tr.commit();
    EXPECT_EQ(text(tr, "select onotran from pgen_notran"), "010126032099999");
    try {
        // The generator now passes 99999, and the draw must fail with the refusal text instead of
        // returning a longer number.
        tr.select("select onotran from pgen_notran");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.status().contains("Nomor transaksi habis")) << e.status().toStdString();
    }
}

} // namespace
