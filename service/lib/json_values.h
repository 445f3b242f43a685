#pragma once
// How database values become answer members: texts trimmed of the blanks a CHAR
// column pads with, numbers as JSON numbers (null as 0, never null), dates as
// "dd/mm/yyyy" (null as "").
#include <QDate>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/db/database.h"
#include "core/formats.h"

namespace service {

inline std::string text(const core::db::Value& v) {
    return v.toText().trimmed().toStdString();
}
inline std::string text(const QString& s) {
    return s.toStdString();
}
inline double number(const core::db::Value& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}
inline long long whole(const core::db::Value& v) {
    return v.isNull() ? 0 : (long long)v.toInt();
}

inline QDate dateOf(const core::db::Value& v) {
    if (v.isNull()) return {};
    return core::dateOf(v.toDateTime());
}
inline std::string dateText(const QDate& d) {
    return d.isValid() ? d.toString("dd/MM/yyyy").toStdString() : std::string();
}
inline std::string dateText(const core::db::Value& v) {
    return dateText(dateOf(v));
}
inline core::db::Value dateValue(const QDate& d) {
    return core::db::Value::dateTime(core::toDateValue(d));
}

} // namespace service
