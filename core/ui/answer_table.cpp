#include "answer_table.h"

#include "core/error.h"

namespace ui {
namespace {

QVariant readValue(const core::Answer& member, FieldType type) {
    if (member.isNull()) return {};
    switch (type) {
    case FieldType::Text:
        return member.text();
    case FieldType::Float:
    case FieldType::Integer:
        if (!member.isNumber() && member.text().trimmed().isEmpty()) return {};
        return member.number();
    case FieldType::DateTime:
        if (member.text().trimmed().isEmpty()) return {};
        return member.date();
    }
    return {};
}

} // namespace

void fillFromAnswer(MemTable& table, const core::Answer& rows, const QStringList& members,
                    const AnswerRowVisitor& each) {
    table.close();
    table.open();
    if (!rows.isArray())
        throw core::AnswerError(
            QStringLiteral("The answer of %1 is not a list").arg(rows.source()));
    const QList<FieldDef>& fields = table.fields();
    QStringList names = members;
    for (int i = int(names.size()); i < fields.size(); ++i)
        names << fields[i].name.toUpper();
    for (int r = 0; r < rows.count(); ++r) {
        const core::Answer element = rows.child(r);
        // Read every value before the row is added, so a failure leaves no half-filled row.
        QVariantList values;
        for (int c = 0; c < fields.size(); ++c)
            values << readValue(element.field(names[c]), fields[c].type);
        table.append();
        for (int c = 0; c < fields.size(); ++c)
            table.setValueAt(table.currentRow(), c, values[c]);
        if (each) each(element);
    }
}

} // namespace ui
