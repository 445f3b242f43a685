#include "recap_data.h"

#include "core/ui/rows_table.h"
#include "sql.h"

using core::db::Row;
using core::db::Value;

namespace rpt_pbyguna {

namespace {

// Heading columns of the divisors, in the order of qrl_nmlemb.
enum HeadingColumn { kTotangpro = 4, kTotoutpro, kTotanginv, kTotoutinv, kHeadingColumns };

enum ListColumn { kJnuntuk, kJntujuan, kKode, kKetera, kJmlang, kNompkk, kListColumns };

} // namespace

double percentage(const QVariant& value, double divisor) {
    if (divisor == 0 || !value.isValid() || value.isNull()) return 0;
    return value.toDouble() / divisor * 100;
}

QList<ui::FieldDef> rektujuFields() {
    using ui::FieldType;
    return {{"JNUNTUK", FieldType::Text},        {"JNTUJUAN", FieldType::Text},
            {"KODE", FieldType::Text},           {"KETERA", FieldType::Text},
            {"JMLANG", FieldType::Integer},      {"NOMPKK", FieldType::Float},
            {kMembersPercent, FieldType::Float}, {kAmountPercent, FieldType::Float}};
}

Row RecapData::heading() {
    const auto rows = tr_.select(sql::qrl_nmlemb.join("\n"));
    return rows.empty() ? Row(kHeadingColumns) : rows.front();
}

Divisors RecapData::divisorsOf(const Row& heading) {
    return {heading[kTotangpro].toDouble(), heading[kTotoutpro].toDouble(),
            heading[kTotanginv].toDouble(), heading[kTotoutinv].toDouble()};
}

void RecapData::fill(ui::MemTable& table, const Divisors& divisors) {
    const std::vector<Row> rows = tr_.select(sql::qry_rektuju.join("\n"));
    table.close();
    table.open();
    for (const Row& row : rows) {
        table.append();
        const int current = table.currentRow();
        for (int c = 0; c < kListColumns; ++c)
            table.setValueAt(current, c, ui::variantOf(row[c]));
        const bool productive = row[kJnuntuk].toText() == "01";
        table.setValue(kMembersPercent, percentage(ui::variantOf(row[kJmlang]),
                                                   productive ? divisors.membersProductive
                                                              : divisors.membersInvestment));
        table.setValue(kAmountPercent, percentage(ui::variantOf(row[kNompkk]),
                                                  productive ? divisors.amountProductive
                                                             : divisors.amountInvestment));
    }
    if (table.rowCount() > 0) table.setCurrentRow(0);
}

} // namespace rpt_pbyguna
