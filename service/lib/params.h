#pragma once
// The values of one request: query pairs and, for a form post, the form fields, both
// percent-decoded by the HTTP layer. Every reader names the key in its 400 answer.
#include <string>

#include <QDate>
#include <QString>

namespace httplib {
struct Request;
}

namespace service {

// The significant digits an amount may have: a double holds any decimal of 15 digits.
inline constexpr int kAmountDigits = 15;

class Params {
  public:
    explicit Params(const httplib::Request& request) : request_(request) {}

    bool has(const char* key) const;
    // The value as sent (first occurrence); missing key, invalid UTF-8 or a control
    // character -> 400.
    QString text(const char* key) const;
    // As text(), at most `maxLength` characters (trailing blanks beyond it dropped).
    QString text(const char* key, int maxLength) const;
    // A key or code: leading and trailing blanks removed, then at most `maxLength`.
    QString code(const char* key, int maxLength) const;
    // A date sent as mm/dd/yyyy ("/", "-" or "." between the parts).
    QDate date(const char* key) const;
    // An amount with "." or "," as decimal separator, not negative, of at most
    // kAmountDigits significant digits (what the amount columns hold exactly).
    double amount(const char* key) const;
    // A whole number in decimal digits, not negative.
    int wholeNumber(const char* key) const;
    // "Y" or "T".
    QString flag(const char* key) const;

  private:
    // The first value sent under `key`, checked as text() checks it.
    const std::string& raw(const char* key) const;

    const httplib::Request& request_;
};

// The parsers behind Params, for the values that do not come from a request.
bool parseMonthDayYear(const QString& text, QDate& date);
bool parseAmount(const QString& text, double& value);
// Valid UTF-8 without control characters (C0, DEL, C1).
bool isCleanText(const std::string& bytes);

} // namespace service
