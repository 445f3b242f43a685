/*
 * Wraps the core requests and formats for the entry module: JSON fetches always pass true as the
 * third argument, dates are written month first, whole numbers drop their fraction, and two checks
 * read an answer's flags.
 */
#include "requests.h"

#include <cmath>

#include "core/formats.h"

namespace ent {

core::Answer fetchJson(const QString& path, const core::QueryPairs& pairs) {
    return core::fetchJson(path, pairs, true);
}

void fetchJsonInOrder(const QString& path, const std::vector<core::QueryPairs>& requests,
                      const std::function<void(size_t, const core::Answer&)>& answered) {
    core::fetchJsonInOrder(path, requests, true, answered);
}

QString dateText(double day) {
    return core::formatDateTime(QStringLiteral("mm/dd/yyyy"), day);
}

QString amountText(double value) {
    return core::floatToText(value);
}

// Truncates toward zero: 12.9 gives "12" and -12.9 gives "-12".
QString wholeText(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

bool isClosedAnswer(const core::Answer& answer) {
    return answer.field(QStringLiteral("STPROS")).text() == QStringLiteral("1");
}

// A row without FLOTOR never counts as a draft.
bool isDraftRow(const core::Answer& row) {
    return row.has(QStringLiteral("FLOTOR")) &&
           row.field(QStringLiteral("FLOTOR")).text() == QStringLiteral("D");
}

} // namespace ent
