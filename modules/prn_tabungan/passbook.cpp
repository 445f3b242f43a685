/*
 * Savings passbook data: the field lists of the member, movement and search tables, day-first date
 * text parsing, and PassbookData, which runs the module's SQL texts on one transaction into
 * in-memory tables. loadMovements fills the movements, then runBalances numbers them and carries
 * the wajib and sukarela balances forward from the opening amounts. openingBalances therefore has
 * to be called first, for the same start date.
 */
#include "passbook.h"

#include <QRegularExpression>

#include "core/regional.h"
#include "core/ui/query_table.h"
#include "sql.h"

namespace tabungan {

using core::db::Query;
using core::db::Value;

QList<ui::FieldDef> memberFields() {
    return {{"nmkant", ui::FieldType::Text},     {"nonasb", ui::FieldType::Text},
            {"nmnasb", ui::FieldType::Text},     {"rumpun", ui::FieldType::Text},
            {"tglreg", ui::FieldType::DateTime}, {"salskr", ui::FieldType::Float},
            {"salwjb", ui::FieldType::Float},    {"presdir", ui::FieldType::Text}};
}

QList<ui::FieldDef> movementFields() {
    return {{"nomor", ui::FieldType::Integer}, {"tglbyr", ui::FieldType::DateTime},
            {"kode", ui::FieldType::Text},     {"jtrawjb", ui::FieldType::Float},
            {"salwjb", ui::FieldType::Float},  {"jtraskr", ui::FieldType::Float},
            {"salskr", ui::FieldType::Float},  {"idinpt", ui::FieldType::Text}};
}

QList<ui::FieldDef> searchFields() {
    return {{"NONASB", ui::FieldType::Text},
            {"NMNASB", ui::FieldType::Text},
            {"REMBUG", ui::FieldType::Text}};
}

// The accepted separators are the regional one plus "/", escaped for the character class. The date
// is day first, then month, then a one- to four-digit year; a year of two digits or fewer gets
// 2000 added. "5/3/24" is accepted as 5 March 2024, while "31/2/2024" fails because QDate rejects
// it.
bool isDateText(const QString& text) {
    const QString separators =
        QRegularExpression::escape(QString(core::regional().dateSeparator) + QStringLiteral("/"));
    static const QString pattern =
        QStringLiteral("^\\s*(\\d{1,2})[%1](\\d{1,2})[%1](\\d{1,4})\\s*$");
    const QRegularExpressionMatch m = QRegularExpression(pattern.arg(separators)).match(text);
    if (!m.hasMatch()) return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() <= 2) year += 2000;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

// Splits on every non-digit, so it reads the same three numbers isDateText matched. "05/03/24"
// becomes 5 March 2024; missing parts read as 0.
core::DateTimeValue dateOfText(const QString& text) {
    const QStringList parts =
        text.trimmed().split(QRegularExpression(QStringLiteral("[^0-9]")), Qt::SkipEmptyParts);
    int year = parts.value(2).toInt();
    if (parts.value(2).size() <= 2) year += 2000;
    return core::toDateValue(QDate(year, parts.value(1).toInt(), parts.value(0).toInt()));
}

int PassbookData::lookupMember(ui::MemTable& member, const QString& nonasb) {
    Query q(tr_, tabungansql::qrl_idanggota.join('\n'));
    q.setParam("nonasb", nonasb);
    // Returns the number of rows filled: one, or zero when the member is not found.
    return ui::fillFromQuery(member, q);
}

Opening PassbookData::openingBalances(const QString& idanggota, core::DateTimeValue tgl1) {
    Query q(tr_, tabungansql::qrl_salawl.join('\n'));
    q.setParam("tgl1", Value::dateTime(tgl1));
    q.setParam("idanggota", idanggota);
    Opening opening;
    q.open();
    // Without a row, both balances stay at zero.
    if (q.fetch()) {
        opening.sukarela = q.value("salawlskr").toDouble();
        opening.wajib = q.value("salawlwjb").toDouble();
    }
    q.close();
    return opening;
}

int PassbookData::loadMovements(ui::MemTable& movements, const QString& nonasb,
                                core::DateTimeValue tgl1, core::DateTimeValue tgl2,
                                const Opening& opening) {
    Query q(tr_, tabungansql::qrl_htrn.join('\n'));
    q.setParam("nonasb", nonasb);
    q.setParam("tgl1", Value::dateTime(tgl1));
    q.setParam("tgl2", Value::dateTime(tgl2));
    // The returned count is taken before the balances are written and is unaffected by them.
    const int rows = ui::fillFromQuery(movements, q);
    runBalances(movements, opening);
    return rows;
}

int PassbookData::searchMembers(ui::MemTable& found, const QString& nmnasb,
                                const QString& namamajelis) {
    Query q(tr_, tabungansql::qry_cariNonasb.join('\n'));
    q.setParam("nmnasb", nmnasb);
    q.setParam("namamajelis", namamajelis);
    return ui::fillFromQuery(found, q);
}

// With opening wajib 100 and wajib movements of 20 and then -10, the rows get nomor 1 and 2 and
// salwjb 120 and 110. sukarela runs the same way. The cursor ends on row 0.
void runBalances(ui::MemTable& movements, const Opening& opening) {
    double wajib = opening.wajib;
    double sukarela = opening.sukarela;
    for (int row = 0; row < movements.rowCount(); ++row) {
        movements.setCurrentRow(row);
        wajib += movements.number("jtrawjb");
        sukarela += movements.number("jtraskr");
        movements.setValue("nomor", row + 1);
        movements.setValue("salwjb", wajib);
        movements.setValue("salskr", sukarela);
    }
    movements.setCurrentRow(0);
}

} // namespace tabungan
