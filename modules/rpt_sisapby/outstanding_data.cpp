/*
 * Reads the outstanding report and its filter lists. rows() streams the financing query and builds
 * the four filter keys from the columns after the report's own. It keeps only the rows the matcher
 * accepts and drops the keys. fill() hands that result to the table. items() serves every filter
 * list: a row with a third column is a child and survives only when that column names a chosen
 * parent.
 */
#include "outstanding_data.h"

#include "core/ui/rows_table.h"
#include "sql.h"

using core::db::Query;
using core::db::Row;
using core::db::Value;

namespace rpt_sisapby {

QList<ui::FieldDef> outstandingFields() {
    using ui::FieldType;
    return {{"KODE", FieldType::Text},        {"KOLEK", FieldType::Text},
            {"NOMPYD", FieldType::Text},      {"NAMA", FieldType::Text},
            {"NAMAMAJELIS", FieldType::Text}, {"NAMADESA", FieldType::Text},
            {"TGDROP", FieldType::DateTime},  {"PLAFON", FieldType::Float},
            {"TOBANP", FieldType::Float},     {"MARGIN", FieldType::Float},
            {"TOBANM", FieldType::Float},     {"JWAKTU", FieldType::Integer},
            {"CONBYR", FieldType::Integer},   {"CONTGK", FieldType::Integer},
            {"ANGPKK", FieldType::Float},     {"ANGMGN", FieldType::Float},
            {"HARTGK", FieldType::Integer},   {"SALWJB", FieldType::Float}};
}

namespace {

// The report's columns come first in the query; the filter's keys follow them.
constexpr int kReportColumns = 18;

QString key(const Value& value) {
    // A null cell maps to a null text, which IdSet::contains rejects, so a financing with an
    // unknown group fails any non-empty village, district or group list.
    return value.isNull() ? QString() : value.toText();
}

} // namespace

Row OutstandingData::heading() {
    const auto rows = tr_.select(sql::qrl_nmlemb.join("\n"));
    // Three null cells, one for each heading column.
    return rows.empty() ? Row(3) : rows.front();
}

std::vector<Row> OutstandingData::rows(const OutstandingFilter& filter) {
    const FilterMatcher matcher(filter);
    Query query(tr_, sql::qry_outstanding.join("\n"));
    std::vector<Row> rows;
    for (query.open(); query.fetch();) {
        const Row& row = query.row();
        // Cells 18 to 21 must hold kdprod, idmajelis, iddesa and idkecamatan, in this order.
        const FinancingKeys keys{key(row[kReportColumns]), key(row[kReportColumns + 1]),
                                 key(row[kReportColumns + 2]), key(row[kReportColumns + 3])};
        // Copies cells 0 to 17, the fields of outstandingFields(), and leaves the keys out.
        if (matcher.accepts(keys)) rows.emplace_back(row.begin(), row.begin() + kReportColumns);
    }
    return rows;
}

void OutstandingData::fill(ui::MemTable& table, const OutstandingFilter& filter) {
    ui::fillFromRows(table, rows(filter));
}

std::vector<ListItem> OutstandingData::items(const QStringList& sql, const QStringList& parentIds) {
    const IdSet parents(parentIds);
    std::vector<ListItem> items;
    // A row of fewer than three cells is a top-level item and is always kept; otherwise cell 2 is
    // the parent id, trimmed of trailing blanks before the test.
    for (const Row& row : tr_.select(sql.join("\n")))
        if (row.size() < 3 || parents.contains(key(row[2])))
            items.push_back({row[0].toText(), row[1].toText()});
    return items;
}

std::vector<ListItem> OutstandingData::districts() {
    return items(sql::qry_kecamatan, {});
}
std::vector<ListItem> OutstandingData::products() {
    return items(sql::qry_produk, {});
}

std::vector<ListItem> OutstandingData::villagesOf(const QStringList& districtIds) {
    return items(sql::qry_desa, districtIds);
}

std::vector<ListItem> OutstandingData::groupsOf(const QStringList& villageIds) {
    return items(sql::qry_majelis, villageIds);
}

} // namespace rpt_sisapby
