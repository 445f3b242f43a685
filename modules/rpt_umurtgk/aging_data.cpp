#include "aging_data.h"

#include "core/error.h"
#include "core/ui/answer_table.h"
#include "requests.h"

namespace rpt_umurtgk {

QList<ui::FieldDef> rxMemDataFields() {
    using ui::FieldType;
    return {{"kode", FieldType::Text, 1},    {"ketera", FieldType::Text, 50},
            {"percpp", FieldType::Float},    {"nompyd", FieldType::Text, 12},
            {"nama", FieldType::Text, 50},   {"namamajelis", FieldType::Text, 50},
            {"tgdrop", FieldType::DateTime}, {"tgjtmp", FieldType::DateTime},
            {"tgbyat", FieldType::DateTime}, {"salpkk", FieldType::Float},
            {"jwaktu", FieldType::Integer},  {"cntbyr", FieldType::Integer},
            {"toban", FieldType::Float},     {"totang", FieldType::Float},
            {"swaktu", FieldType::Text, 5},  {"hartgk", FieldType::Integer},
            {"contgk", FieldType::Integer}};
}

void loadAgingData(const core::Answer& root, AgingHeading& heading, ui::MemTable& rows) {
    AgingHeading read;
    const QString tglsek = root.field(requests::tglsek).text();
    const std::optional<core::DateTimeValue> day = core::shortTextToDate(tglsek);
    if (!day) throw core::ConvertError(QStringLiteral("'%1' is not a valid date").arg(tglsek));
    read.tglsek = *day;
    read.nmlemb = root.field(requests::nmlemb).text();
    read.nmkant = root.field(requests::nmkant).text();
    ui::MemTable scratch(rows.fields());
    ui::fillFromAnswer(scratch, root.field(requests::data), requests::dataKeys);

    heading = read;
    rows.close();
    rows.open();
    for (int r = 0; r < scratch.rowCount(); ++r) {
        rows.append();
        for (int c = 0; c < scratch.fields().size(); ++c)
            rows.setValueAt(r, c, scratch.valueAt(r, c));
    }
    if (rows.rowCount() > 0) rows.setCurrentRow(0);
}

} // namespace rpt_umurtgk
