#include "requests.h"

#include <cmath>

#include "core/formats.h"

namespace ent {

core::Answer fetchJson(const QString& path, const core::QueryPairs& pairs) {
    return core::fetchJson(path, pairs, true);
}

QString dateText(double day) {
    return core::formatDateTime(QStringLiteral("mm/dd/yyyy"), day);
}

QString amountText(double value) {
    return core::floatToText(value);
}

QString wholeText(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

bool isClosedAnswer(const core::Answer& answer) {
    return answer.field(QStringLiteral("STPROS")).text() == QStringLiteral("1");
}

bool isDraftRow(const core::Answer& row) {
    return row.has(QStringLiteral("FLOTOR")) &&
           row.field(QStringLiteral("FLOTOR")).text() == QStringLiteral("D");
}

} // namespace ent
