/*
 * Defines RxMemData's fields and reads the aging answer into locals first. It checks the date, and
 * only then hands the heading and rows over to the caller.
 */
#include "aging_data.h"

#include "core/error.h"
#include "core/ui/answer_table.h"
#include "requests.h"

namespace rpt_umurtgk {

QList<ui::FieldDef> rxMemDataFields() {
    using ui::FieldType;
    // The order matches requests::dataKeys, and the widths are what text values are cut to.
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

void loadAgingData(const std::string& answer, AgingHeading& heading, ui::MemTable& rows) {
    core::AnswerMembers root;
    // Rows are typed by rows.fields() and keyed by dataKeys, and are held in values until every
    // check has passed.
    auto values = ui::readAnswerListRows(rows.fields(), answer, requests::agingreport,
                                         requests::data, requests::dataKeys, root);
    AgingHeading read;
    const QString tglsek = root.text(requests::tglsek);
    const std::optional<core::DateTimeValue> day = core::shortTextToDate(tglsek);
    // Throwing here, before either assignment, leaves heading and rows untouched.
    if (!day) throw core::ConvertError(QStringLiteral("'%1' is not a valid date").arg(tglsek));
    read.tglsek = *day;
    read.nmlemb = root.text(requests::nmlemb);
    read.nmkant = root.text(requests::nmkant);

    heading = read;
    rows.assign(std::move(values));
}

} // namespace rpt_umurtgk
