/*
 * Builds the financing purpose recap from the database. heading() reads the office row with the
 * four totals, and divisorsOf() turns those totals into percentage divisors. rows() assembles the
 * list in memory from four separate reads. fill() copies that list into the window's table and
 * adds each row's two percentages against its kind's divisors. The window calls heading() once and
 * fill() on every run, so the shares stay measured against the first totals read.
 */
#include "recap_data.h"

#include <algorithm>
#include <optional>

#include <QHash>

#include "core/ui/rows_table.h"
#include "sql.h"

using core::db::Row;
using core::db::Value;

namespace rpt_pbyguna {

namespace {

// Heading columns of the divisors, in the order of qrl_nmlemb.
enum HeadingColumn { kTotangpro = 4, kTotoutpro, kTotanginv, kTotoutinv, kHeadingColumns };

// Positions of the cells in a list row; they also match the first six fields of rektujuFields(),
// so fill() can copy cell c into table column c.
enum ListColumn { kJnuntuk, kJntujuan, kKode, kKetera, kJmlang, kNompkk, kListColumns };

} // namespace

double percentage(const QVariant& value, double divisor) {
    // Worked number: a value of 25 with a divisor of 200 gives 25 / 200 x 100 = 12.5.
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
    // The fallback row has kHeadingColumns (eight) cells, so divisorsOf() can still read cells 4
    // to 7 when the office table is empty.
    return rows.empty() ? Row(kHeadingColumns) : rows.front();
}

Divisors RecapData::divisorsOf(const Row& heading) {
    return {heading[kTotangpro].toDouble(), heading[kTotoutpro].toDouble(),
            heading[kTotanginv].toDouble(), heading[kTotoutinv].toDouble()};
}

std::vector<Row> RecapData::rows() {
    struct Purpose {
        QString jnuntuk, kode, ketera;
    };
    std::vector<Purpose> purposes;
    for (const Row& row : tr_.select(sql::qry_peruntukan.join("\n")))
        purposes.push_back({row[0].toText(), row[1].toText(), row[2].toText()});

    // Running accounts: of current members by purpose; of any member by village kind.
    struct Sum {
        qint64 count = 0;
        // Stays empty until a non-null amount arrives, so a purpose whose balances are all null
        // ends with a null NOMPKK rather than 0.
        std::optional<double> amount;
    };
    QHash<QString, Sum> byPurpose;
    QHash<QString, qint64> accountsByKind;
    for (const Row& row : tr_.select(sql::qry_pembiayaan.join("\n"))) {
        // A null status becomes a null text, which fails the "0"/"1" test below, so the row is
        // left out of the purpose sums.
        const QString status = row[1].isNull() ? QString() : row[1].toText();
        // Counted before the status test, so the per-kind account count takes in running accounts
        // of members with any status.
        if (!row[2].isNull()) accountsByKind[row[2].toText()] += row[3].toInt();
        if (status != "0" && status != "1") continue;
        // Keyed by kdtuju here and looked up by each purpose's kode below; a purpose with no
        // running account gets a default Sum with count 0 and no amount.
        Sum& sum = byPurpose[row[0].toText()];
        sum.count += row[3].toInt();
        if (!row[4].isNull()) sum.amount = sum.amount.value_or(0) + row[4].toDouble();
    }
    // Members by village kind and status.
    qint64 membersProductive = 0, membersInvestment = 0;
    for (const Row& row : tr_.select(sql::qry_anggota.join("\n"))) {
        const QString kind = row[0].toText(), status = row[1].toText();
        // Kind "Y" feeds the productive pre-financing row and kind "T" the investment one; "Y"
        // counts statuses "0" and "1", while "T" counts only "1".
        if (kind == "Y" && (status == "0" || status == "1")) membersProductive += row[2].toInt();
        if (kind == "T" && status == "1") membersInvestment += row[2].toInt();
    }
    const qint64 offices = tr_.select(sql::qry_kantor.join("\n"))[0][0].toInt();

    std::vector<Row> rows;
    auto kindName = [](const QString& jnuntuk) {
        return QString(jnuntuk == "01" ? "PEMBIAYAAN PRODUKTIF" : "PEMBIAYAAN INVESTASI");
    };
    for (const Purpose& p : purposes) {
        const Sum sum = byPurpose.value(p.kode);
        rows.push_back({Value(p.jnuntuk), Value(kindName(p.jnuntuk)), Value(p.kode),
                        Value(p.ketera), Value(qint64(sum.count)),
                        sum.amount ? Value(*sum.amount) : Value()});
    }
    for (qint64 o = 0; o < offices; ++o) {
        // Example: 120 productive members less 45 running accounts in "Y" villages prints 75 in
        // the "01" row with code "999".
        rows.push_back({Value("01"), Value(kindName("01")), Value("999"), Value("PRA PEMBIAYAAN"),
                        Value(qint64(membersProductive - accountsByKind.value("Y"))), Value(0)});
        rows.push_back({Value("02"), Value(kindName("02")), Value("999"), Value("PRA PEMBIAYAAN"),
                        Value(qint64(membersInvestment - accountsByKind.value("T"))), Value(0)});
    }
    // ORDER BY 1,3: kind, then code.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Keys compare as text; the stable sort keeps rows with equal kind and code, such as the
        // per-office "999" rows, in the order they were pushed.
        return std::pair(a[0].toText(), a[2].toText()) < std::pair(b[0].toText(), b[2].toText());
    });
    return rows;
}

void RecapData::fill(ui::MemTable& table, const Divisors& divisors) {
    // The list is read before the table is closed, so the table is cleared only after every query
    // has returned.
    const std::vector<Row> list = rows();
    table.close();
    table.open();
    for (const Row& row : list) {
        table.append();
        const int current = table.currentRow();
        for (int c = 0; c < kListColumns; ++c)
            table.setValueAt(current, c, ui::variantOf(row[c]));
        // Any kind other than "01" is divided by the investment totals, which matches the split
        // that kindName() makes.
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
