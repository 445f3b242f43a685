/*
 * Turns an account's ledger lines into MemData rows for the ledger report, and reads the account
 * list and the office heading. LedgerData runs the SQL texts through one transaction. run reads
 * the lines and the opening balance first, then hands them to fillMemData, which rebuilds MemData
 * as an opening row followed by one row per line with a running balance.
 */
#include "ledger_data.h"

#include "sql.h"

using core::db::Query;
using core::db::Row;
using core::db::Value;

namespace rpt_mutasigl {

QList<ui::FieldDef> memDataFields() {
    return {{"tgltra", ui::FieldType::DateTime}, {"tglbyr", ui::FieldType::DateTime},
            {"ketera", ui::FieldType::Text, 50}, {"debet", ui::FieldType::Float},
            {"kredit", ui::FieldType::Float},    {"saldo", ui::FieldType::Float}};
}

namespace {

QVariant dateOrNull(const Value& value) {
    return value.isNull() ? QVariant() : QVariant(value.toDateTime());
}

void appendRow(ui::MemTable& memData, const QVariant& tgltra, const QVariant& tglbyr,
               const QString& ketera, double amount, double balance) {
    memData.append();
    memData.setValue("tgltra", tgltra);
    memData.setValue("tglbyr", tglbyr);
    memData.setValue("ketera", ketera);
    // The sign splits the amount: 150 goes to debet with kredit 0, -40 goes to kredit as 40, and 0
    // leaves both at zero. The opening row is split the same way.
    memData.setValue("debet", amount > 0 ? amount : 0.0);
    memData.setValue("kredit", amount < 0 ? -amount : 0.0);
    memData.setValue("saldo", balance);
}

} // namespace

void fillMemData(ui::MemTable& memData, core::DateTimeValue firstDate, double opening,
                 const std::vector<LedgerLine>& lines) {
    memData.close();
    memData.open();
    // The opening row is dated the day before the period, so a first date of 1 March gives the
    // last day of February. Balance trace: an opening of 1000 followed by lines +200 and -50 gives
    // saldo 1200, then 1150.
    const QVariant dayBefore = core::toDateValue(core::dateOf(firstDate).addDays(-1));
    appendRow(memData, dayBefore, dayBefore, kOpeningText, opening, opening);
    double balance = opening;
    for (const LedgerLine& line : lines) {
        balance += line.jumtra;
        appendRow(memData, dateOrNull(line.tgltra), dateOrNull(line.tglbyr), line.ketera,
                  line.jumtra, balance);
    }
}

std::vector<Row> LedgerData::accounts() {
    return tr_.select(sql::qrl_noacct.join("\n"));
}

Row LedgerData::heading() {
    const auto rows = tr_.select(sql::qrl_nmlemb.join("\n"));
    // An empty office table gives a row of three empty values, one for each heading column.
    return rows.empty() ? Row(3) : rows.front();
}

std::vector<LedgerLine> LedgerData::lines(const QString& account, core::DateTimeValue from,
                                          core::DateTimeValue to) {
    Query query(tr_, sql::qry_neraca.join("\n"));
    query.setParam("noacct", account);
    query.setDateTime("tgl1", from);
    query.setDateTime("tgl2", to);
    std::vector<LedgerLine> lines;
    // Columns are read by position, in the select's order: tgltra, tglbyr, ketera, jumtra.
    for (query.open(); query.fetch();)
        lines.push_back(
            {query.value(0), query.value(1), query.value(2).toText(), query.value(3).toDouble()});
    return lines;
}

double LedgerData::openingBalance(const QString& account, core::DateTimeValue date) {
    Query query(tr_, sql::qrl_salawl.join("\n"));
    query.setParam("inoacct", account);
    query.setDateTime("itgl", date);
    query.open();
    // When the query returns no row, the opening balance is 0.
    if (!query.fetch()) return 0;
    return query.value("osalsek").toDouble() - query.value("ojumtra").toDouble();
}

void LedgerData::run(ui::MemTable& memData, const QString& account, core::DateTimeValue from,
                     core::DateTimeValue to) {
    const std::vector<LedgerLine> read = lines(account, from, to);
    const double opening = openingBalance(account, from);
    fillMemData(memData, from, opening, read);
}

} // namespace rpt_mutasigl
