// The rules of the member entry grid on plain row values.
#include <algorithm>
#include <vector>

#include "core/answer.h"
#include "core/entry_rules.h"
#include "core/error.h"
#include "core/formats.h"
#include "test_support.h"

namespace {

using namespace core::entry;
using core::Answer;

// A member with 150,000 in every savings kind, 60,000 muqasah limit, three instalments
// left (250 principal and 50 margin owed, one instalment 100 + 20 + 10) and a
// disbursement of 2,000,000 with fees 40,000, 10,000 and 20,000.
Member member() {
    // Derived numbers used below: one instalment is 100 + 20 + 10 = 130, so a count of 3 gives 330
    // and 2 gives 260. The fees sum to 40,000 + 10,000 + 20,000 = 70,000, and salcnt 3 is the
    // number of instalments left.
    Member m;
    m.salskr = m.sal4pr = m.salmgo = m.sallwk = m.salbrc = 150000;
    m.totmgn = 60000;
    m.salcnt = 3;
    m.salpkk = 250;
    m.salmgn = 50;
    m.angpkk = 100;
    m.angmgn = 20;
    m.angmgo = 10;
    m.bay4pr = 40000;
    m.baykbj = 10000;
    m.baydpp = 20000;
    m.plafon = 2000000;
    return m;
}

// Only the values are defaulted; shown is set so the row's disbursement box counts for tickAll.
Row row() {
    Row r{member(), {}};
    r.values.shown = true;
    return r;
}

bool has(const std::vector<Cell>& cells, Cell cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

class EntryRules : public CoreTest {};

// Each case types into one cell of a fresh row and checks the value kept, the notice and the row
// total. Example "one above is capped": 150,001 against a 150,000 balance keeps 150,000 and
// notices "Maksimal Penarikan Rp.150,000".
TEST_F(EntryRules, WithdrawalAndMuqasahLimits) {
    struct Case {
        const char* what;
        Cell cell;
        double limit; // the member's balance of that kind
        double typed;
        double kept;
        const char* message; // "" when none
    };
    const Case cases[] = {
        {"equal passes", Cell::Debskr, 150000, 150000, 150000, ""},
        {"one above is capped", Cell::Debskr, 150000, 150001, 150000,
         "Maksimal Penarikan Rp.150,000"},
        {"4%", Cell::Deb4pr, 1234.5, 1300, 1234.5, "Maksimal Penarikan Rp.1,234.5"},
        {"Minggon", Cell::Debmgo, 80000, 80000.01, 80000, "Maksimal Penarikan Rp.80,000"},
        {"S.Pkk", Cell::Debpkk, 25000, 30000, 25000, "Maksimal Penarikan Rp.25,000"},
        {"Tab.BRC", Cell::Debbrc, 10000, 9999, 9999, ""},
        {"zero balance", Cell::Debskr, 0, 5000, 0, "Maksimal Penarikan Rp.0"},
        {"zero balance, zero typed", Cell::Debbrc, 0, 0, 0, ""},
        {"overdrawn balance caps at 0", Cell::Debskr, -3000, 1000, 0, "Maksimal Penarikan Rp.0"},
        {"muqasah equal passes", Cell::Debmqs, 60000, 60000, 60000, ""},
        {"muqasah above", Cell::Debmqs, 60000, 60001, 60000, "Maksimal Muqasah Rp.60,000"},
        {"muqasah without limit", Cell::Debmqs, 0, 1, 0, "Maksimal Muqasah Rp.0"},
        {"a negative withdrawal becomes 0", Cell::Debskr, 150000, -500, 0, ""},
        {"a negative deposit becomes 0", Cell::Creskr, 0, -500, 0, ""},
        {"deposits have no limit", Cell::Crebuk, 0, 1e9, 1e9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row r = row();
        // A deposit already in the row, so the total check also covers cells that are not
        // deposits.
        r.values[Cell::Creskr] = 200000;
        r.values.muqasahEnabled = true;
        // every kind held to the case's limit (which balance each cell reads: RowsFromAnswer)
        Member& m = r.member;
        // All limits get the case's value, so whichever balance the cell reads, its limit is
        // c.limit.
        m.salskr = m.sal4pr = m.salmgo = m.sallwk = m.salbrc = m.totmgn = c.limit;
        const Outcome out = change(r, c.cell, c.typed);
        EXPECT_DOUBLE_EQ(out.values[c.cell], c.kept);
        // changed lists the cell only when the rule had to rewrite what was typed.
        EXPECT_EQ(has(out.changed, c.cell), c.typed != c.kept);
        if (*c.message) {
            ASSERT_EQ(out.notices.size(), 1u);
            EXPECT_EQ(out.notices[0].text, c.message);
            EXPECT_EQ(out.notices[0].cell, c.cell);
            EXPECT_TRUE(out.notices[0].focusCell);
        } else {
            EXPECT_TRUE(out.notices.empty());
        }
        // the row total holds the capped amount
        const double deposits =
            c.cell == Cell::Creskr ? c.kept : 200000 + (isDeposit(c.cell) ? c.kept : 0);
        EXPECT_DOUBLE_EQ(rowAmount(out.values), deposits - (isWithdrawal(c.cell) ? c.kept : 0));
    }
    EXPECT_EQ(kNoticeCaption, "Perhatian !!!");
}

// Each case starts with 3 instalments and an open muqasah holding 40. Totang uses only the whole
// part of the count: 2.5 gives 2 × 130 = 260, though the cell keeps 2.5. The muqasah stays open
// only when that whole part reaches the 3 left; closing it empties Debmqs and lists it as changed.
TEST_F(EntryRules, InstalmentCount) {
    struct Case {
        const char* what;
        double typed;
        double count;  // the cell afterwards
        double totang; // the instalment amount
        bool muqasah;  // debmqs enabled
        double debmqs; // its value (40 before)
        const char* message;
    };
    const Case cases[] = {
        {"more than left: capped", 5, 3, 330, true, 40, "Sisa Angsuran 3"},
        {"all that is left", 3, 3, 330, true, 40, ""},
        {"fewer: muqasah closed and emptied", 2, 2, 260, false, 0, ""},
        {"a fraction counts whole but stays", 2.5, 2.5, 260, false, 0, ""},
        {"a fraction above left", 3.5, 3.5, 330, true, 40, ""},
        {"none", 0, 0, 0, false, 0, ""},
        {"below zero becomes none", -1, 0, 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row r = row();
        r.values.muqasahEnabled = true;
        r.values[Cell::Debmqs] = 40;
        r.values.count = 3;
        const Outcome out = change(r, Cell::Conang, c.typed);
        EXPECT_DOUBLE_EQ(out.values.count, c.count);
        EXPECT_DOUBLE_EQ(out.values[Cell::Totang], c.totang);
        EXPECT_EQ(out.values.muqasahEnabled, c.muqasah);
        EXPECT_DOUBLE_EQ(out.values[Cell::Debmqs], c.debmqs);
        // For example, 330 - 40 = 290 while the muqasah stays open, and 260 - 0 once it is closed.
        EXPECT_DOUBLE_EQ(rowAmount(out.values), c.totang - c.debmqs);
        EXPECT_EQ(has(out.changed, Cell::Debmqs), !c.muqasah);
        if (*c.message) {
            ASSERT_EQ(out.notices.size(), 1u);
            EXPECT_EQ(out.notices[0].text, c.message);
            EXPECT_FALSE(out.notices[0].focusCell); // the focus stays where it went
        } else {
            EXPECT_TRUE(out.notices.empty());
        }
    }
}

// From a count of 1 to 3, the muqasah opens again but Debmqs stays 0. The total 3 × 130 = 330 is
// formatted with a trailing space.
TEST_F(EntryRules, CountReopensMuqasahWithoutValue) {
    Row r = row();
    r.values.count = 1;
    const Outcome out = change(r, Cell::Conang, 3);
    EXPECT_TRUE(out.values.muqasahEnabled);
    EXPECT_EQ(out.values[Cell::Debmqs], 0);
    EXPECT_TRUE(has(out.changed, Cell::Debmqs));
    EXPECT_EQ(out.total, "330 ");
}

// A tick writes bay4pr, baykbj and baydpp into the three fee cells over whatever was typed, and an
// untick zeroes them. The total is their sum: 70,000 shows as "70,000 ".
TEST_F(EntryRules, DropingTickOverwritesFees) {
    struct Case {
        const char* what;
        bool before;
        double typed; // what the user had typed into the three fee cells
        bool after;
        double cre4pr, crekbj, credpp;
    };
    const Case cases[] = {
        {"tick fills the fees", false, 0, true, 40000, 10000, 20000},
        {"tick overwrites typed fees", false, 7000, true, 40000, 10000, 20000},
        {"untick empties them", true, 0, false, 0, 0, 0},
        {"untick empties typed ones too", true, 7000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row r = row();
        r.values.ticked = c.before;
        r.values[Cell::Cre4pr] = r.values[Cell::Crekbj] = r.values[Cell::Credpp] = c.typed;
        const Outcome out = change(r, Cell::Droping, c.after);
        EXPECT_EQ(out.values.ticked, c.after);
        EXPECT_EQ(out.values[Cell::Cre4pr], c.cre4pr);
        EXPECT_EQ(out.values[Cell::Crekbj], c.crekbj);
        EXPECT_EQ(out.values[Cell::Credpp], c.credpp);
        EXPECT_EQ(out.total, core::formatFloat(",0.##", c.cre4pr + c.crekbj + c.credpp) + " ");
    }
}

// Each rule that sets a cell runs that cell's rule, as its change handler would.
TEST_F(EntryRules, RulesNest) {
    struct Case {
        const char* what;
        Cell cell;
        double typed;
        std::vector<Cell> ran;
    };
    const Case cases[] = {
        {"a passing withdrawal", Cell::Debskr, 100, {Cell::Debskr}},
        {"a capped withdrawal runs its limit again",
         Cell::Debskr,
         200000,
         {Cell::Debskr, Cell::Debskr}},
        {"a capped count runs the count again", Cell::Conang, 5, {Cell::Conang, Cell::Conang}},
        {"a count that closes the muqasah runs its limit",
         Cell::Conang,
         1,
         {Cell::Conang, Cell::Debmqs}},
        {"each fee set runs the deposit rule",
         Cell::Droping,
         1,
         {Cell::Droping, Cell::Cre4pr, Cell::Crekbj, Cell::Credpp}},
        {"a negative deposit set to 0", Cell::Crebuk, -1, {Cell::Crebuk, Cell::Crebuk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row r = row();
        r.values.muqasahEnabled = true;
        r.values[Cell::Debmqs] = 40;
        r.values.count = 3;
        EXPECT_EQ(change(r, c.cell, c.typed).ran, c.ran);
    }
    // a fee already at its amount does not change, so its rule does not run
    Row r = row();
    // Cre4pr already equals bay4pr (40,000), so only Crekbj and Credpp get set and run their rule.
    r.values[Cell::Cre4pr] = 40000;
    EXPECT_EQ(change(r, Cell::Droping, 1).ran,
              (std::vector<Cell>{Cell::Droping, Cell::Crekbj, Cell::Credpp}));
}

// Row 0 holds deposits 1,000 + 500 = 1,500 less a withdrawal of 200, giving 1,300; row 1 holds
// 300. The footer sums these per kind: Creskr 1,300, all deposits 1,800, withdrawals 200, net
// 1,600.
TEST_F(EntryRules, FooterOfTwoRows) {
    std::vector<Row> rows{row(), row()};
    rows[0].values[Cell::Creskr] = 1000;
    rows[0].values[Cell::Crebuk] = 500;
    rows[0].values[Cell::Debskr] = 200;
    rows[1].values[Cell::Creskr] = 300;
    EXPECT_EQ(rowTotal(rows[0].values), "1,300 ");
    EXPECT_EQ(rowTotal(rows[1].values), "300 ");

    const Footer footer = footerOf(rows);
    const std::vector<std::pair<QString, QString>> expected = {
        {"pnl_totdrp", "0 "},     {"pnl_totpkk", "0 "},    {"pnl_totang", "0 "},
        {"pnl_totskr", "1,300 "}, {"pnl_tot4pr", "0 "},    {"pnl_totkbj", "0 "},
        {"pnl_totdpp", "0 "},     {"pnl_totbuk", "500 "},  {"pnl_totbrc", "0 "},
        {"pnl_totcre", "1,800 "}, {"pnl_totdskr", "200 "}, {"pnl_totd4pr", "0 "},
        {"pnl_totdmgo", "0 "},    {"pnl_totdpkk", "0 "},   {"pnl_totdbrc", "0 "},
        {"pnl_totdmqs", "0 "},    {"pnl_totdeb", "200 "},  {"pnl_totaltran", "1,600 "}};
    // Panels come in a fixed order, and each hint repeats its caption.
    const std::vector<FooterPanel> panels = footer.panels();
    ASSERT_EQ(panels.size(), expected.size());
    for (std::size_t i = 0; i < panels.size(); ++i) {
        EXPECT_EQ(panels[i].name, expected[i].first);
        EXPECT_EQ(panels[i].caption, expected[i].second) << expected[i].first.toStdString();
        EXPECT_EQ(panels[i].hint, panels[i].caption);
    }
}

// Withdrawals include Minggon and muqasah: 5,000 + 1,000 = 6,000. Droping sums the plafon of
// ticked rows only: 2,000,000 + 750,000. Net is deposits less withdrawals, 130 - 6,000 = -5,870,
// with droping left out.
TEST_F(EntryRules, FooterCountsMinggonAndTickedRows) {
    std::vector<Row> rows{row(), row(), row()};
    rows[0].values[Cell::Debmgo] = 5000;
    rows[0].values[Cell::Debmqs] = 1000;
    rows[1].values.ticked = true;
    rows[2].member.plafon = 750000;
    rows[2].values.ticked = true;
    rows[2].values[Cell::Totang] = 130;
    const Footer f = footerOf(rows);
    EXPECT_EQ(f.sum(Cell::Debmgo), 5000);
    EXPECT_EQ(f.withdrawals, 6000);
    EXPECT_EQ(f.droping, 2750000);
    EXPECT_EQ(f.deposits, 130);
    EXPECT_EQ(f.net, -5870);
    EXPECT_EQ(f.panels().back().caption, "-5,870 ");
}

TEST_F(EntryRules, ChangeInGridKeepsRowAndFooter) {
    std::vector<Row> rows{row(), row()};
    rows[1].values[Cell::Creskr] = 300;
    // This form takes the whole grid and a row index. It writes the capped 150,000 back into
    // rows[0] and returns a footer; net is 300 - 150,000 = -149,700.
    const Outcome out = change(rows, 0, Cell::Debskr, 150001);
    EXPECT_EQ(rows[0].values[Cell::Debskr], 150000);
    EXPECT_EQ(out.total, "-150,000 ");
    ASSERT_TRUE(out.footer.has_value());
    EXPECT_EQ(out.footer->sum(Cell::Debskr), 150000);
    EXPECT_EQ(out.footer->net, -149700);
    // The single-row form returns no footer.
    EXPECT_FALSE(change(rows[1], Cell::Creskr, 1).footer.has_value());
}

TEST_F(EntryRules, TickAllTicksOnlyShownBoxes) {
    std::vector<Row> rows{row(), row(), row(), row()};
    rows[1].values.ticked = true; // ticked by the user, fees since changed
    rows[1].values[Cell::Cre4pr] = 1000;
    rows[2].values.shown = false; // no disbursement: never charged its fees
    rows[2].values[Cell::Cre4pr] = 5000;
    rows[3].member.plafon = 500000;

    // Ticking all changes only rows that are shown and not yet ticked: rows 0 and 3, which get the
    // fees. Droping then counts rows 0, 1 and 3. Credpp sums to 40,000 because row 1 was never
    // given fees.
    TickAllOutcome on = tickAll(rows, true);
    EXPECT_EQ(on.rows, (std::vector<int>{0, 3}));
    EXPECT_TRUE(rows[0].values.ticked);
    EXPECT_EQ(rows[0].values[Cell::Cre4pr], 40000);
    EXPECT_EQ(rows[1].values[Cell::Cre4pr], 1000); // already ticked: left as it was
    EXPECT_FALSE(rows[2].values.ticked);
    EXPECT_EQ(rows[2].values[Cell::Cre4pr], 5000);
    EXPECT_EQ(rows[2].values[Cell::Crekbj], 0);
    EXPECT_EQ(on.footer.droping, 2000000 + 2000000 + 500000);
    EXPECT_EQ(on.footer.sum(Cell::Credpp), 40000);

    rows[0].values.ticked = false; // unticked by hand, keeps its fees
    rows[0].values[Cell::Cre4pr] = 3000;
    // Unticking all changes only ticked rows, 1 and 3, and zeroes their fees. The Cre4pr sum 8,000
    // is 3,000 from row 0 plus 5,000 from row 2, both untouched.
    TickAllOutcome off = tickAll(rows, false);
    EXPECT_EQ(off.rows, (std::vector<int>{1, 3}));
    EXPECT_EQ(rows[0].values[Cell::Cre4pr], 3000);
    for (int i : {1, 3}) {
        EXPECT_FALSE(rows[i].values.ticked);
        EXPECT_EQ(rows[i].values[Cell::Cre4pr], 0);
        EXPECT_EQ(rows[i].values[Cell::Credpp], 0);
    }
    EXPECT_EQ(off.footer.droping, 0);
    EXPECT_EQ(off.footer.sum(Cell::Cre4pr), 8000);
}

// Setting the attendance mark on every row leaves the footer net unchanged. An empty mark clears
// it.
TEST_F(EntryRules, AttendanceForEveryRow) {
    std::vector<Row> rows{row(), row()};
    rows[0].values[Cell::Creskr] = 1000;
    const double before = footerOf(rows).net;
    setAbsensAll(rows, "S");
    EXPECT_EQ(rows[0].values.absens, "S");
    EXPECT_EQ(rows[1].values.absens, "S");
    EXPECT_EQ(footerOf(rows).net, before);
    setAbsensAll(rows, "");
    EXPECT_TRUE(rows[1].values.absens.isEmpty());
}

TEST_F(EntryRules, RowsFromAnswer) {
    const Answer rows = Answer::parse(R"([
      {"FLVISB": "Y", "FLDROP": "Y", "CONBYR": 3, "SALCNT": 3, "STSPYD": "1", "ABSENS": " H ",
       "CRELWK": 5000, "TOTANG": 330, "CRESKR": "12.5", "CRE4PR": 0, "CREKBJ": 0, "CREDPP": 0,
       "CREBUK": 0, "CREBRC": 0, "DEBSKR": 0, "DEB4PR": 0, "DEBMGO": 0, "DEBLWK": 200,
       "DEBBRC": 0, "DEBMQS": 0, "SALSKR": 10, "SAL4PR": 20, "SALMGO": 30, "SALLWK": 40,
       "SALBRC": 50, "TOTMGN": 60, "SALPKK": 250, "SALMGN": 50, "ANGPKK": 100, "ANGMGN": 20,
       "ANGMGO": 10, "BAY4PR": 1, "BAYKBJ": 2, "BAYDPP": 3, "PLAFON": 2000000},
      {"FLVISB": "y", "FLDROP": "Y", "CONBYR": 2, "SALCNT": 3, "STSPYD": "1", "ABSENS": null,
       "CRELWK": 0, "TOTANG": 0, "CRESKR": 0, "CRE4PR": 0, "CREKBJ": 0, "CREDPP": 0,
       "CREBUK": 0, "CREBRC": 0, "DEBSKR": 0, "DEB4PR": 0, "DEBMGO": 0, "DEBLWK": 0,
       "DEBBRC": 0, "DEBMQS": 0, "SALSKR": 0, "SAL4PR": 0, "SALMGO": 0, "SALLWK": 0,
       "SALBRC": 0, "TOTMGN": 0, "SALPKK": 0, "SALMGN": 0, "ANGPKK": 0, "ANGMGN": 0,
       "ANGMGO": 0, "BAY4PR": 0, "BAYKBJ": 0, "BAYDPP": 0, "PLAFON": 0}
    ])");
    // Each object becomes a Row. CRELWK and DEBLWK land in Crepkk and Debpkk, ABSENS is trimmed,
    // and the muqasah opens because CONBYR 3 reaches SALCNT 3. The total is 5,000 + 330 + 12.5 -
    // 200 = 5,142.5.
    const std::vector<Row> read = rowsOf(rows);
    ASSERT_EQ(read.size(), 2u);
    const RowValues& a = read[0].values;
    EXPECT_TRUE(a.shown);
    EXPECT_TRUE(a.ticked);
    EXPECT_TRUE(a.muqasahEnabled);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.absens, "H");
    EXPECT_EQ(a[Cell::Crepkk], 5000);
    EXPECT_EQ(a[Cell::Creskr], 12.5);
    EXPECT_EQ(a[Cell::Debpkk], 200);
    EXPECT_EQ(rowTotal(a), "5,142.5 ");
    const Member& m = read[0].member;
    // Each withdrawal cell takes its limit from one balance: SALLWK limits Debpkk, and TOTMGN
    // limits Debmqs.
    EXPECT_EQ(m.limitOf(Cell::Debskr), 10);
    EXPECT_EQ(m.limitOf(Cell::Deb4pr), 20);
    EXPECT_EQ(m.limitOf(Cell::Debmgo), 30);
    EXPECT_EQ(m.limitOf(Cell::Debpkk), 40);
    EXPECT_EQ(m.limitOf(Cell::Debbrc), 50);
    EXPECT_EQ(m.limitOf(Cell::Debmqs), 60);
    EXPECT_EQ(m.salcnt, 3);
    EXPECT_EQ(m.baydpp, 3);
    EXPECT_EQ(m.plafon, 2000000);

    const RowValues& b = read[1].values;
    EXPECT_FALSE(b.shown); // the flag is compared exactly
    // Row b is not ticked although its FLDROP is "Y"; its muqasah is closed because CONBYR 2 is
    // below SALCNT 3.
    EXPECT_FALSE(b.ticked);
    EXPECT_FALSE(b.muqasahEnabled);
    EXPECT_TRUE(b.absens.isEmpty());

    // A row that lacks members raises AnswerError, and the message carries the source path.
    const QString missing = messageOf<core::AnswerError>(
        [] { rowsOf(Answer::parse(R"([{"FLVISB": "Y"}])", "/inp_trans/set_inptran.php")); });
    EXPECT_TRUE(missing.contains("/inp_trans/set_inptran.php")) << missing.toStdString();
}

// A count or balance sent with a fraction reads as the grid shows it: the count cut to
// its whole part, the muqasah open when CONBYR is at least SALCNT as sent.
TEST_F(EntryRules, FractionalCountReadsAsShown) {
    // The first case cuts 2.6 to a count of 2. The second is open although its count of 2 is below
    // 2.6, because 2.7 is compared with 2.6 before any cut.
    struct Case {
        double conbyr, salcnt, count;
        bool open;
    } cases[] = {{2.6, 5, 2, false}, {2.7, 2.6, 2, true}, {2.4, 2.6, 2, false}, {3, 3, 3, true}};
    for (const Case& c : cases) {
        const Answer rows = Answer::parse(
            QStringLiteral(
                R"([{"FLVISB": "T", "FLDROP": "T", "CONBYR": %1, "SALCNT": %2, "STSPYD": "1",)"
                R"( "ABSENS": "", "CRELWK": 0, "TOTANG": 0, "CRESKR": 0, "CRE4PR": 0,)"
                R"( "CREKBJ": 0, "CREDPP": 0, "CREBUK": 0, "CREBRC": 0, "DEBSKR": 0, "DEB4PR": 0,)"
                R"( "DEBMGO": 0, "DEBLWK": 0, "DEBBRC": 0, "DEBMQS": 0, "SALSKR": 0, "SAL4PR": 0,)"
                R"( "SALMGO": 0, "SALLWK": 0, "SALBRC": 0, "TOTMGN": 0, "SALPKK": 0, "SALMGN": 0,)"
                R"( "ANGPKK": 0, "ANGMGN": 0, "ANGMGO": 0, "BAY4PR": 0, "BAYKBJ": 0, "BAYDPP": 0,)"
                R"( "PLAFON": 0}])")
                .arg(c.conbyr)
                .arg(c.salcnt)
                .toStdString());
        const RowValues v = rowsOf(rows).at(0).values;
        EXPECT_EQ(v.count, c.count) << c.conbyr << " " << c.salcnt;
        EXPECT_EQ(v.muqasahEnabled, c.open) << c.conbyr << " " << c.salcnt;
    }
}

TEST_F(EntryRules, CellNames) {
    EXPECT_EQ(cellName(Cell::Crepkk), "crepkk");
    EXPECT_EQ(cellName(Cell::Debpkk), "debpkk");
    EXPECT_EQ(cellName(Cell::Debmqs), "debmqs");
    EXPECT_EQ(cellName(Cell::Conang), "conang");
    // Droping's name does not follow the pattern of the other cells.
    EXPECT_EQ(cellName(Cell::Droping), "ckdroping");
}

} // namespace
