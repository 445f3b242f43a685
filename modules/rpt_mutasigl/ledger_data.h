#pragma once
// The ledger report's data: the account list, the heading and the rows of MemData (an
// opening row, then the account's lines with a running balance).
#include <vector>

#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/formats.h"
#include "core/ui/mem_table.h"

namespace rpt_mutasigl {

inline const QString kOpeningText = QStringLiteral("SALDO AWAL");

// MemData: tgltra, tglbyr (dates), ketera (50 characters), debet, kredit, saldo.
QList<ui::FieldDef> memDataFields();

// One ledger line as qry_neraca reads it; a positive amount is a debit.
struct LedgerLine {
    core::db::Value tgltra, tglbyr;
    QString ketera;
    double jumtra = 0;
};

// Empties MemData and fills it: the opening row dated the day before `firstDate`, then one
// row per line with its debit, credit and the balance after it.
void fillMemData(ui::MemTable& memData, core::DateTimeValue firstDate, double opening,
                 const std::vector<LedgerLine>& lines);

class LedgerData {
  public:
    explicit LedgerData(core::db::Transaction& tr) : tr_(tr) {}

    // Selectable accounts by number: NOACCT, NMACCT.
    std::vector<core::db::Row> accounts();
    // NOKANT, NMKANT, NMLEMB of the office; empty when the office table is.
    core::db::Row heading();

    std::vector<LedgerLine> lines(const QString& account, core::DateTimeValue from,
                                  core::DateTimeValue to);
    // The account's balance before `date`.
    double openingBalance(const QString& account, core::DateTimeValue date);

    // Reads the lines and the opening balance, and only then refills MemData: a failed
    // read leaves the previous rows.
    void run(ui::MemTable& memData, const QString& account, core::DateTimeValue from,
             core::DateTimeValue to);

  private:
    core::db::Transaction& tr_;
};

} // namespace rpt_mutasigl
