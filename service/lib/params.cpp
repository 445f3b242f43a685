#include "params.h"

#include <cmath>

#include <QRegularExpression>
#include <httplib.h>

#include "http_error.h"

namespace service {

bool parseMonthDayYear(const QString& text, QDate& date) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})\\s*$"));
    QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return false;
    date = QDate(m.captured(4).toInt(), m.captured(1).toInt(), m.captured(3).toInt());
    return date.isValid();
}

bool parseAmount(const QString& text, double& value) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*-?\\d{1,15}([.,]\\d{1,10})?\\s*$"));
    if (!pattern.match(text).hasMatch()) return false;
    QString plain = text.trimmed();
    plain.replace(',', '.');
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool Params::has(const char* key) const {
    return request_.has_param(key);
}

QString Params::text(const char* key) const {
    if (!request_.has_param(key)) throw badRequest(QStringLiteral("missing key: %1").arg(key));
    return QString::fromStdString(request_.get_param_value(key));
}

QString Params::text(const char* key, int maxLength) const {
    QString value = text(key);
    // Trailing blanks are kept when they fit; a CHAR column would pad anyway.
    if (value.size() > maxLength)
        while (value.endsWith(' '))
            value.chop(1);
    if (value.size() > maxLength)
        throw badRequest(
            QStringLiteral("malformed key: %1 (at most %2 characters)").arg(key).arg(maxLength));
    return value;
}

QString Params::code(const char* key, int maxLength) const {
    QString value = text(key).trimmed();
    if (value.size() > maxLength)
        throw badRequest(
            QStringLiteral("malformed key: %1 (at most %2 characters)").arg(key).arg(maxLength));
    return value;
}

QDate Params::date(const char* key) const {
    QDate date;
    if (!parseMonthDayYear(text(key), date))
        throw badRequest(QStringLiteral("malformed key: %1 (a date as mm/dd/yyyy)").arg(key));
    return date;
}

double Params::amount(const char* key) const {
    double value = 0;
    if (!parseAmount(text(key), value) || value < 0)
        throw badRequest(QStringLiteral("malformed key: %1 (an amount not below zero)").arg(key));
    return value;
}

int Params::wholeNumber(const char* key) const {
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    QString value = text(key);
    if (!pattern.match(value).hasMatch())
        throw badRequest(QStringLiteral("malformed key: %1 (a whole number)").arg(key));
    return value.trimmed().toInt();
}

QString Params::flag(const char* key) const {
    QString value = text(key).trimmed();
    if (value != QLatin1String("Y") && value != QLatin1String("T"))
        throw badRequest(QStringLiteral("malformed key: %1 (Y or T)").arg(key));
    return value;
}

} // namespace service
