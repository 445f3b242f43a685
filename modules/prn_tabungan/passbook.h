#pragma once
// The passbook's data: the member, the savings movements of a date range with their row
// numbers and running balances, the balances before the range, and the member search.
// Every query runs on the data module's one transaction.
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/formats.h"
#include "core/ui/mem_table.h"

namespace tabungan {

// Fields of the member looked up (CDS_idanggota) and of the movements (cds_htrn).
QList<ui::FieldDef> memberFields();
QList<ui::FieldDef> movementFields();
QList<ui::FieldDef> searchFields();

// Balances before the first date, in the member's favour; zero when the member gives no
// row (only members with status "1" do).
struct Opening {
    double wajib = 0;
    double sukarela = 0;
};

// A text that reads as a date under "dd/mm/yyyy" (the regional separator or "/").
bool isDateText(const QString& text);
core::DateTimeValue dateOfText(const QString& text); // isDateText must hold

class PassbookData {
  public:
    explicit PassbookData(core::db::Transaction& transaction) : tr_(transaction) {}

    // Fills `member` with the member of that id (one row or none).
    int lookupMember(ui::MemTable& member, const QString& nonasb);
    Opening openingBalances(const QString& idanggota, core::DateTimeValue tgl1);
    // Fills `movements` with the member's movements from tgl1 to tgl2, numbered from 1,
    // each with the running balances that start at `opening`.
    int loadMovements(ui::MemTable& movements, const QString& nonasb, core::DateTimeValue tgl1,
                      core::DateTimeValue tgl2, const Opening& opening);
    // Members whose name and group name match the patterns.
    int searchMembers(ui::MemTable& found, const QString& nmnasb, const QString& namamajelis);

  private:
    core::db::Transaction& tr_;
};

// Writes the row number and the two running balances into every row, in order.
void runBalances(ui::MemTable& movements, const Opening& opening);

} // namespace tabungan
