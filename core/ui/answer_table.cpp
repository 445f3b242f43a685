/*
 * Turns a list answered by the web service into table rows. Each field is matched to a member
 * name, either given or the field name in upper case, and readValue turns that member into a
 * QVariant by the field's type. fillFromAnswer writes rows into a MemTable one at a time and calls
 * a visitor after each. readAnswerRows reads every row before any table is touched.
 * readAnswerListRows reads rows straight from the answer's text as core::readAnswerList reports
 * each element.
 */
#include "answer_table.h"

#include "core/error.h"

namespace ui {
namespace {

// A member read by its field's type (core::Answer, or core::AnswerValue of a long list).
template <typename Member> QVariant readValue(const Member& member, FieldType type) {
    // A null member gives an invalid QVariant, which leaves the field empty.
    if (member.isNull()) return {};
    switch (type) {
    case FieldType::Text:
        return member.text();
    case FieldType::Float:
    case FieldType::Integer:
        // A member that is not a JSON number and has only blank text stays empty; any other member
        // is read with number().
        if (!member.isNumber() && member.text().trimmed().isEmpty()) return {};
        return member.number();
    case FieldType::DateTime:
        if (member.text().trimmed().isEmpty()) return {};
        return member.date();
    }
    // Reached only for a field type the switch does not list.
    return {};
}

// The member each field reads: the one given, else the field's name in upper case.
QStringList memberNames(const QList<FieldDef>& fields, const QStringList& members) {
    // Given names serve the first fields in order; fields {iddesa, nama} with members {"ID"} read
    // "ID" and "NAMA".
    QStringList names = members;
    for (int i = int(names.size()); i < fields.size(); ++i)
        names << fields[i].name.toUpper();
    return names;
}

void requireList(const core::Answer& rows) {
    if (!rows.isArray())
        throw core::AnswerError(
            QStringLiteral("The answer of %1 is not a list").arg(rows.source()));
}

} // namespace

void fillFromAnswer(MemTable& table, const core::Answer& rows, const QStringList& members,
                    const AnswerRowVisitor& each) {
    // Emptied before the list check, so an answer that is not a list still leaves the table empty.
    table.close();
    table.open();
    requireList(rows);
    const QList<FieldDef>& fields = table.fields();
    const QStringList names = memberNames(fields, members);
    for (int r = 0; r < rows.count(); ++r) {
        const core::Answer element = rows.child(r);
        // Read every value before the row is added, so a failure leaves no half-filled row.
        QVariantList values;
        for (int c = 0; c < fields.size(); ++c)
            values << readValue(element.field(names[c]), fields[c].type);
        table.append();
        for (int c = 0; c < fields.size(); ++c)
            table.setValueAt(table.currentRow(), c, values[c]);
        // The visitor sees the element only after its row has every value.
        if (each) each(element);
    }
}

std::vector<std::vector<QVariant>> readAnswerRows(const QList<FieldDef>& fields,
                                                  const core::Answer& rows,
                                                  const QStringList& members) {
    requireList(rows);
    const QStringList names = memberNames(fields, members);
    // Sized before reading, and a throw on any row discards the whole result, so the caller gets
    // either all rows or none.
    std::vector<std::vector<QVariant>> values(size_t(rows.count()));
    for (int r = 0; r < rows.count(); ++r) {
        const core::Answer element = rows.child(r);
        std::vector<QVariant>& row = values[size_t(r)];
        row.reserve(size_t(fields.size()));
        for (int c = 0; c < fields.size(); ++c)
            row.push_back(readValue(element.field(names[c]), fields[c].type));
    }
    return values;
}

std::vector<std::vector<QVariant>>
readAnswerListRows(const QList<FieldDef>& fields, const std::string& text, const QString& source,
                   const QString& list, const QStringList& members, core::AnswerMembers& root) {
    const QStringList names = memberNames(fields, members);
    std::vector<std::vector<QVariant>> values;
    root = core::readAnswerList(
        text, source, list, names, [&](int, const std::vector<core::AnswerValue>& element) {
            std::vector<QVariant>& row = values.emplace_back();
            row.reserve(size_t(fields.size()));
            for (int c = 0; c < fields.size(); ++c)
                row.push_back(readValue(element[size_t(c)], fields[c].type));
        });
    return values;
}

} // namespace ui
