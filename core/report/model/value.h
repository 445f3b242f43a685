#pragma once
// A value as the report engine carries it: null, text, number or date (days since
// 30 December 1899, the fraction being the time). Cheap to copy and to format.
#include <QString>
#include <QVariant>

namespace report {

class Value {
  public:
    enum class Type : quint8 { Null, Text, Number, Date };

    Value() = default;
    Value(const QString& text) : type_(Type::Text), text_(text) {}
    Value(const char* text) : type_(Type::Text), text_(QString::fromUtf8(text)) {}
    Value(double number) : type_(Type::Number), number_(number) {}
    Value(int number) : type_(Type::Number), number_(number) {}
    Value(qint64 number) : type_(Type::Number), number_(double(number)) {}
    static Value date(double days) {
        Value v;
        v.type_ = Type::Date;
        v.number_ = days;
        return v;
    }
    // QString, numbers, QDate and QDateTime; an invalid QVariant is null.
    static Value fromVariant(const QVariant& value);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isDate() const { return type_ == Type::Date; }
    bool isText() const { return type_ == Type::Text; }
    // A null or empty text prints nothing, whatever the format.
    bool isEmpty() const { return type_ == Type::Null || (type_ == Type::Text && text_.isEmpty()); }

    // Numbers and dates as numbers; a text is read as a number ("" and unreadable: 0).
    double toNumber() const;
    const QString& text() const { return text_; } // the text of a Text value, else ""
    double days() const { return number_; }       // of a Date value

  private:
    Type type_ = Type::Null;
    double number_ = 0;
    QString text_;
};

} // namespace report
