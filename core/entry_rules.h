#pragma once
// The rules of the member entry grid, over plain row values: the limits of withdrawals,
// muqasah and instalment count, the instalment amount, the disbursement fees, the row
// total and the footer. A window keeps one Row per member row, calls one function per
// cell change and writes back what it returns; nothing here needs a widget.
//
// A rule that sets a cell runs that cell's own rule (as a cell's change handler
// would): a capped withdrawal runs its limit once more, each fee the droping tick
// changes runs the deposit rule, a muqasah set to 0 runs the muqasah limit. `ran` of an
// outcome lists them in order; the values returned are those after the last one.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "instalment.h"

namespace core {
class Answer;
}

namespace core::entry {

// The cells the rules read or write. The fourteen amount cells come first, deposits
// then withdrawals, in the order of their columns.
enum class Cell {
    Crepkk,  // deposits: S.Pkk
    Totang,  //   instalment amount (no rule of its own; only the instalment rule sets it)
    Creskr,  //   Tab.Skr
    Cre4pr,  //   4 %
    Crekbj,  //   Kebajikan
    Credpp,  //   Asuransi
    Crebuk,  //   Buku
    Crebrc,  //   Tab.BRC
    Debskr,  // withdrawals: Tab.Skr
    Deb4pr,  //   4%
    Debmgo,  //   Minggon
    Debpkk,  //   S.Pkk
    Debbrc,  //   Tab.BRC
    Debmqs,  //   Muqasah
    Conang,  // instalment count
    Droping, // droping box (a value other than 0 ticks it)
};
inline constexpr int kAmountCells = 14;
inline constexpr std::array<Cell, kAmountCells> kAmounts = {
    Cell::Crepkk, Cell::Totang, Cell::Creskr, Cell::Cre4pr, Cell::Crekbj,
    Cell::Credpp, Cell::Crebuk, Cell::Crebrc, Cell::Debskr, Cell::Deb4pr,
    Cell::Debmgo, Cell::Debpkk, Cell::Debbrc, Cell::Debmqs};

bool isAmount(Cell cell);
bool isDeposit(Cell cell);    // Crepkk to Crebrc
bool isWithdrawal(Cell cell); // Debskr to Debmqs
// The prefix of the cell's name in a row ("debskr", "conang", "ckdroping").
QString cellName(Cell cell);

// The member values the rules read (the member object of the row, read once per load;
// the rules never change them).
struct Member {
    double salskr = 0, sal4pr = 0, salmgo = 0, sallwk = 0, salbrc = 0; // savings balances
    double totmgn = 0;                                                 // muqasah limit
    int salcnt = 0;                                                    // instalments left
    double salpkk = 0, salmgn = 0;                                     // principal, margin left
    double angpkk = 0, angmgn = 0, angmgo = 0;                         // one instalment's parts
    double bay4pr = 0, baykbj = 0, baydpp = 0;                         // fees at disbursement
    double plafon = 0;                                                 // financing amount

    InstalmentTerms terms() const;
    // The balance a withdrawal cell is held to (TOTMGN for the muqasah); 0 for others.
    double limitOf(Cell cell) const;
};

// The values of a row's cells.
struct RowValues {
    std::array<double, kAmountCells> amounts{}; // indexed by Cell, Crepkk to Debmqs
    double count = 0;                           // conang as typed: 2.5 stays 2.5
    bool ticked = false;                        // ckdroping
    bool shown = false;                         // the droping box is shown (FLVISB "Y")
    bool muqasahEnabled = false;                // debmqs enabled
    QString absens;                             // attendance code

    double& operator[](Cell cell) { return amounts[static_cast<int>(cell)]; }
    double operator[](Cell cell) const { return amounts[static_cast<int>(cell)]; }
};

struct Row {
    Member member;
    RowValues values;
};

// A member object of the entry rows as the rules read it and as a load shows it:
// amounts, CONBYR without its fraction, FLVISB "Y" shows the box, FLDROP "Y" ticks
// a shown one, debmqs enabled when CONBYR is at least SALCNT and STSPYD is "1", the
// trimmed ABSENS. Throws AnswerError for a missing key or a value that is no number.
Member memberOf(const Answer& item);
RowValues rowValuesOf(const Answer& item);
Row rowOf(const Answer& item);
std::vector<Row> rowsOf(const Answer& items); // every element of the array

// The row total: deposits (the instalment amount included) minus withdrawals, and its
// text for the row's TOTAL panel (",0.##" and one blank).
double rowAmount(const RowValues& values);
QString rowTotal(const RowValues& values);

// A message a rule shows before it goes on: caption kNoticeCaption, exclamation icon,
// OK button. When focusCell is set the focus goes to the cell once it is closed.
inline const QString kNoticeCaption = QStringLiteral("Perhatian !!!");
struct Notice {
    Cell cell;
    QString text; // "Maksimal Penarikan Rp.150,000", "Sisa Angsuran 3"
    bool focusCell = false;
};

// The footer: column sums, droping total, deposits, withdrawals and net.
struct FooterPanel {
    QString name;    // "pnl_totcre"
    QString caption; // amount ",0.##" and one blank
    QString hint;    // the same text
};
struct Footer {
    double droping = 0;                      // PLAFON of the ticked rows
    std::array<double, kAmountCells> sums{}; // indexed by Cell
    double deposits = 0, withdrawals = 0, net = 0;

    double sum(Cell cell) const { return sums[static_cast<int>(cell)]; }
    // The eighteen panels, from pnl_totdrp to pnl_totaltran.
    std::vector<FooterPanel> panels() const;
};
// While no rows are shown the window leaves the footer as it stands: "Total " and the two
// heading controls then do nothing.
Footer footerOf(std::span<const Row> rows);

struct Outcome {
    RowValues values;             // the row once every rule has run
    std::vector<Notice> notices;  // to show in this order, before writing the values
    std::vector<Cell> changed;    // cells whose value, tick or enabled state a rule set
    std::vector<Cell> ran;        // the rules that ran, nested ones included
    QString total;                // rowTotal(values)
    std::optional<Footer> footer; // set by the form over all rows
};

// A cell of the row took `value` (the user typed it or ticked the box): runs the cell's
// rule and the rules it sets off. Amounts below zero become 0; a withdrawal above its
// balance, a muqasah above TOTMGN and a count above SALCNT are capped with their message.
Outcome change(const Row& row, Cell cell, double value);
// The same on row `index` of the grid: stores the new values in the row and adds the
// footer over all rows.
Outcome change(std::span<Row> rows, int index, Cell cell, double value);

// The heading droping box: sets the tick of every shown droping box (a member without
// a disbursement is never charged its fees); each box whose tick changes runs the
// droping rule. Returns the indexes of the rows changed, and the footer.
struct TickAllOutcome {
    std::vector<int> rows;
    Footer footer;
};
TickAllOutcome tickAll(std::span<Row> rows, bool ticked);

// The heading attendance box: every row gets the code (empty empties them). No total
// changes.
void setAbsensAll(std::span<Row> rows, const QString& code);

} // namespace core::entry
