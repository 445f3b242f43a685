#pragma once
// The purpose recap's data: the heading with the divisors, read once when the window
// opens, and the list with each row's percentages of its kind's totals.
#include <QList>
#include <QVariant>

#include "core/db/database.h"
#include "core/ui/mem_table.h"

namespace rpt_pbyguna {

// The totals the percentages divide by; an empty total counts as 0.
struct Divisors {
    double membersProductive = 0; // TOTANGPRO
    double amountProductive = 0;  // TOTOUTPRO
    double membersInvestment = 0; // TOTANGINV
    double amountInvestment = 0;  // TOTOUTINV
};

// value / divisor x 100. A divisor of 0 gives 0 rather than a division fault, and so does
// an empty value (a purpose without running accounts has no amount).
double percentage(const QVariant& value, double divisor);

// CDS_rektuju: the query's columns, then the two percentages computed per row.
QList<ui::FieldDef> rektujuFields();
inline const QString kMembersPercent = QStringLiteral("PERSANG");
inline const QString kAmountPercent = QStringLiteral("PERSPKK");

class RecapData {
  public:
    explicit RecapData(core::db::Transaction& tr) : tr_(tr) {}

    // cds_nmlemb: NOKANT, NMKANT, NMLEMB, TGLSEK and the four totals; nulls when the
    // office table is empty.
    core::db::Row heading();
    static Divisors divisorsOf(const core::db::Row& heading);

    // The list: one row per purpose and a pre-financing row closing each kind (once per office
    // row), ordered by kind and code: JNUNTUK, JNTUJUAN, KODE, KETERA, JMLANG, NOMPKK.
    std::vector<core::db::Row> rows();
    // Reads the list again and refills the table; the divisors are those given. On an
    // error the table is unchanged.
    void fill(ui::MemTable& table, const Divisors& divisors);

  private:
    core::db::Transaction& tr_;
};

} // namespace rpt_pbyguna
