/*
 * Applies the member entry grid's rules to plain row values. Member and RowValues are read from an
 * Answer item. change copies a row's values into an Outcome, and the Rules class edits that copy
 * in place: each set of a cell runs that cell's rule again, nested, and records notices, changed
 * cells and the rules that ran. Callers working on a span write the returned values back into
 * their row before the footer is summed over every row.
 */
#include "entry_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "answer.h"
#include "formats.h"

namespace core::entry {
namespace {

// Shared by row totals, footer panels and the limit messages, so all amounts read alike.
const QString kAmountFormat = QStringLiteral(",0.##");

QString amountText(double value) {
    return formatFloat(kAmountFormat, value) + ' ';
}

// The enum position, which indexes RowValues::amounts, Footer::sums and the cellName table.
int index(Cell cell) {
    return static_cast<int>(cell);
}

// Runs a cell's rule and, nested, the rules of the cells it sets, as their change
// handlers would run in the window.
class Rules {
  public:
    // v_ refers to out.values, so every rule writes straight into the outcome that change returns.
    Rules(const Member& member, Outcome& out) : m_(member), out_(out), v_(out.values) {}

    void run(Cell cell) {
        // A rule only sets a cell to a value that passes its own rule, so nesting ends
        // after two levels; the guard keeps a fault from recursing without end.
        if (++depth_ > 16) return;
        // Recorded before the rule runs, so nested rules follow the one that set them off. For
        // example, a capped withdrawal lists the same cell twice.
        out_.ran.push_back(cell);
        if (cell == Cell::Conang)
            instalment();
        else if (cell == Cell::Droping)
            droping();
        else if (isWithdrawal(cell))
            limit(cell);
        else
            notNegative(cell);
        --depth_;
    }

  private:
    // Keeps each cell once, in the order it first changed.
    void mark(Cell cell) {
        if (std::find(out_.changed.begin(), out_.changed.end(), cell) == out_.changed.end())
            out_.changed.push_back(cell);
    }
    // A rule sets a cell: the cell's own rule runs when its value changes (the
    // instalment amount has none).
    void set(Cell cell, double value) {
        // The instalment count lives in count, not in the amounts array.
        double& current = cell == Cell::Conang ? v_.count : v_[cell];
        // The chain ends here: a nested run of a value that is already right sets nothing.
        if (current == value) return;
        current = value;
        mark(cell);
        if (cell != Cell::Totang) run(cell);
    }
    void notify(Cell cell, const QString& text, bool focusCell) {
        out_.notices.push_back({cell, text, focusCell});
    }

    // A negative amount would act as the opposite movement (a negative deposit as a
    // withdrawal past every limit): it becomes 0.
    bool notNegative(Cell cell) {
        if (v_[cell] >= 0) return true; // also false for a value that is no number
        set(cell, 0);
        return false;
    }

    // Example: Debskr 200000 with salskr 150000 gives the notice "Maksimal Penarikan Rp.150,000"
    // and sets 150000. That set runs limit once more, which now passes.
    void limit(Cell cell) {
        if (!notNegative(cell)) return;
        // A negative balance caps the withdrawal at 0 rather than at a negative value.
        const double most = std::max(m_.limitOf(cell), 0.0);
        if (v_[cell] <= most) return;
        const QString text = cell == Cell::Debmqs ? QStringLiteral("Maksimal Muqasah Rp.")
                                                  : QStringLiteral("Maksimal Penarikan Rp.");
        notify(cell, text + formatFloat(kAmountFormat, most), true);
        set(cell, most);
    }

    void instalment() {
        // Negative or not a number. Setting 0 reruns this rule nested, which works out the amount
        // and the muqasah, so the outer call only returns.
        if (!(v_.count >= 0)) {
            set(Cell::Conang, 0);
            return;
        }
        // Example: salcnt 3 and a count of 5 give "Sisa Angsuran 3" and a count of 3. A count of
        // 2.5 gives n = 2, so the muqasah is closed.
        const int left = std::max(m_.salcnt, 0);
        if (std::trunc(v_.count) > left) {
            notify(Cell::Conang, QStringLiteral("Sisa Angsuran %1").arg(left), false);
            set(Cell::Conang, left);
        }
        // Taken again after the cap; a fraction is dropped for the amount and the switch
        // but stays in the cell.
        const int n = static_cast<int>(std::trunc(std::min<double>(v_.count, left)));
        set(Cell::Totang, instalmentOf(n, m_.terms()).total());
        // The muqasah is open once the last instalments are paid.
        const bool open = n >= left;
        // The enabled state can change while the muqasah value does not, so Debmqs is marked here
        // rather than through set.
        if (open != v_.muqasahEnabled) {
            v_.muqasahEnabled = open;
            mark(Cell::Debmqs);
        }
        // If the muqasah held an amount, setting it to 0 runs the muqasah limit nested.
        if (!open) set(Cell::Debmqs, 0);
    }

    void droping() {
        // Each fee that changes runs the deposit rule, so a negative member fee ends up as 0.
        const bool on = v_.ticked;
        set(Cell::Cre4pr, on ? m_.bay4pr : 0);
        set(Cell::Crekbj, on ? m_.baykbj : 0);
        set(Cell::Credpp, on ? m_.baydpp : 0);
    }

    const Member& m_;
    Outcome& out_;
    RowValues& v_;
    int depth_ = 0;
};

double numberOf(const Answer& item, const char* key) {
    return item.field(QLatin1String(key)).number();
}
QString textOf(const Answer& item, const char* key) {
    return item.field(QLatin1String(key)).text();
}
// Rounds to the nearest whole number (SALCNT 2.6 gives 3), unlike CONBYR, which rowValuesOf
// truncates.
int wholeOf(const Answer& item, const char* key) {
    return static_cast<int>(std::lround(numberOf(item, key)));
}

} // namespace

// The ranges rely on the enum order: amounts at 0 to 13, deposits at 0 to 7, withdrawals at 8 to
// 13.
bool isAmount(Cell cell) {
    return index(cell) < kAmountCells;
}
bool isDeposit(Cell cell) {
    return index(cell) <= index(Cell::Crebrc);
}
bool isWithdrawal(Cell cell) {
    return index(cell) >= index(Cell::Debskr) && index(cell) <= index(Cell::Debmqs);
}

QString cellName(Cell cell) {
    // Must follow the enum order exactly, including conang and ckdroping at 14 and 15.
    static const char* const names[] = {
        "crepkk", "totang", "creskr", "cre4pr", "crekbj", "credpp", "crebuk", "crebrc",
        "debskr", "deb4pr", "debmgo", "debpkk", "debbrc", "debmqs", "conang", "ckdroping"};
    return QLatin1String(names[index(cell)]);
}

InstalmentTerms Member::terms() const {
    return {salcnt, salpkk, salmgn, angpkk, angmgn, angmgo};
}

// Debpkk is held to sallwk; cells that are not withdrawals get 0.
double Member::limitOf(Cell cell) const {
    switch (cell) {
    case Cell::Debskr:
        return salskr;
    case Cell::Deb4pr:
        return sal4pr;
    case Cell::Debmgo:
        return salmgo;
    case Cell::Debpkk:
        return sallwk;
    case Cell::Debbrc:
        return salbrc;
    case Cell::Debmqs:
        return totmgn;
    default:
        return 0;
    }
}

Member memberOf(const Answer& item) {
    Member m;
    m.salskr = numberOf(item, "SALSKR");
    m.sal4pr = numberOf(item, "SAL4PR");
    m.salmgo = numberOf(item, "SALMGO");
    m.sallwk = numberOf(item, "SALLWK");
    m.salbrc = numberOf(item, "SALBRC");
    m.totmgn = numberOf(item, "TOTMGN");
    m.salcnt = wholeOf(item, "SALCNT");
    m.salpkk = numberOf(item, "SALPKK");
    m.salmgn = numberOf(item, "SALMGN");
    m.angpkk = numberOf(item, "ANGPKK");
    m.angmgn = numberOf(item, "ANGMGN");
    m.angmgo = numberOf(item, "ANGMGO");
    m.bay4pr = numberOf(item, "BAY4PR");
    m.baykbj = numberOf(item, "BAYKBJ");
    m.baydpp = numberOf(item, "BAYDPP");
    m.plafon = numberOf(item, "PLAFON");
    return m;
}

RowValues rowValuesOf(const Answer& item) {
    // S.Pkk is read from the CRELWK and DEBLWK keys.
    static const std::pair<Cell, const char*> keys[] = {
        {Cell::Crepkk, "CRELWK"}, {Cell::Totang, "TOTANG"}, {Cell::Creskr, "CRESKR"},
        {Cell::Cre4pr, "CRE4PR"}, {Cell::Crekbj, "CREKBJ"}, {Cell::Credpp, "CREDPP"},
        {Cell::Crebuk, "CREBUK"}, {Cell::Crebrc, "CREBRC"}, {Cell::Debskr, "DEBSKR"},
        {Cell::Deb4pr, "DEB4PR"}, {Cell::Debmgo, "DEBMGO"}, {Cell::Debpkk, "DEBLWK"},
        {Cell::Debbrc, "DEBBRC"}, {Cell::Debmqs, "DEBMQS"}};
    RowValues v;
    for (const auto& [cell, key] : keys)
        v[cell] = numberOf(item, key);
    // As the grid shows them: the count without its fraction, the muqasah open when
    // CONBYR is at least SALCNT as sent (both plain numbers).
    v.count = std::trunc(numberOf(item, "CONBYR"));
    v.shown = textOf(item, "FLVISB") == QLatin1String("Y");
    v.ticked = v.shown && textOf(item, "FLDROP") == QLatin1String("Y");
    // Compares the raw numbers, so CONBYR 2.5 with SALCNT 3 leaves the muqasah disabled even
    // though the count shows 2.
    v.muqasahEnabled = numberOf(item, "CONBYR") >= numberOf(item, "SALCNT") &&
                       textOf(item, "STSPYD") == QLatin1String("1");
    v.absens = textOf(item, "ABSENS").trimmed();
    return v;
}

Row rowOf(const Answer& item) {
    return {memberOf(item), rowValuesOf(item)};
}

std::vector<Row> rowsOf(const Answer& items) {
    std::vector<Row> rows;
    rows.reserve(items.count());
    for (int i = 0; i < items.count(); ++i)
        rows.push_back(rowOf(items.child(i)));
    return rows;
}

// Example: Crepkk 10000 plus Totang 50000, minus Debskr 20000, gives 40000.
double rowAmount(const RowValues& values) {
    double deposits = 0, withdrawals = 0;
    for (Cell cell : kAmounts)
        (isDeposit(cell) ? deposits : withdrawals) += values[cell];
    return deposits - withdrawals;
}

QString rowTotal(const RowValues& values) {
    return amountText(rowAmount(values));
}

std::vector<FooterPanel> Footer::panels() const {
    // In the order of the footer panels; sums by column, then the deposit, withdrawal and net
    // totals.
    const std::pair<const char*, double> amounts[] = {{"pnl_totdrp", droping},
                                                      {"pnl_totpkk", sum(Cell::Crepkk)},
                                                      {"pnl_totang", sum(Cell::Totang)},
                                                      {"pnl_totskr", sum(Cell::Creskr)},
                                                      {"pnl_tot4pr", sum(Cell::Cre4pr)},
                                                      {"pnl_totkbj", sum(Cell::Crekbj)},
                                                      {"pnl_totdpp", sum(Cell::Credpp)},
                                                      {"pnl_totbuk", sum(Cell::Crebuk)},
                                                      {"pnl_totbrc", sum(Cell::Crebrc)},
                                                      {"pnl_totcre", deposits},
                                                      {"pnl_totdskr", sum(Cell::Debskr)},
                                                      {"pnl_totd4pr", sum(Cell::Deb4pr)},
                                                      {"pnl_totdmgo", sum(Cell::Debmgo)},
                                                      {"pnl_totdpkk", sum(Cell::Debpkk)},
                                                      {"pnl_totdbrc", sum(Cell::Debbrc)},
                                                      {"pnl_totdmqs", sum(Cell::Debmqs)},
                                                      {"pnl_totdeb", withdrawals},
                                                      {"pnl_totaltran", net}};
    std::vector<FooterPanel> panels;
    panels.reserve(std::size(amounts));
    for (const auto& [name, amount] : amounts) {
        const QString text = amountText(amount);
        panels.push_back({QLatin1String(name), text, text});
    }
    return panels;
}

// An empty span gives all zeros. Column sums take every row, shown or not, while droping adds
// PLAFON only for ticked rows.
Footer footerOf(std::span<const Row> rows) {
    Footer f;
    for (const Row& row : rows) {
        if (row.values.ticked) f.droping += row.member.plafon;
        for (int c = 0; c < kAmountCells; ++c)
            f.sums[c] += row.values.amounts[c];
    }
    for (Cell cell : kAmounts)
        (isDeposit(cell) ? f.deposits : f.withdrawals) += f.sum(cell);
    f.net = f.deposits - f.withdrawals;
    return f;
}

Outcome change(const Row& row, Cell cell, double value) {
    Outcome out;
    out.values = row.values;
    // Any non-zero value ticks the box; shown is not checked here.
    if (cell == Cell::Droping)
        out.values.ticked = value != 0;
    else if (cell == Cell::Conang)
        out.values.count = value;
    else
        out.values[cell] = value;
    // The temporary Rules writes into out.values, so the total is computed after every nested
    // rule.
    Rules(row.member, out).run(cell);
    out.total = rowTotal(out.values);
    return out;
}

Outcome change(std::span<Row> rows, int index, Cell cell, double value) {
    // The index is not range-checked. The row is stored before footerOf so that the footer
    // includes the change.
    Row& row = rows[static_cast<std::size_t>(index)];
    Outcome out = change(row, cell, value);
    row.values = out.values;
    out.footer = footerOf(rows);
    return out;
}

TickAllOutcome tickAll(std::span<Row> rows, bool ticked) {
    TickAllOutcome all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // Hidden boxes and boxes already in the wanted state are left alone, so their fees are not
        // reset.
        if (!row.values.shown || row.values.ticked == ticked) continue;
        // Passes 1 or 0. Only the values are kept; the notices and changed lists of each row are
        // dropped.
        row.values = change(row, Cell::Droping, ticked).values;
        all.rows.push_back(static_cast<int>(i));
    }
    all.footer = footerOf(rows);
    return all;
}

void setAbsensAll(std::span<Row> rows, const QString& code) {
    // Only the code is assigned; no rule runs.
    for (Row& row : rows)
        row.values.absens = code;
}

} // namespace core::entry
