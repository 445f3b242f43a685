#pragma once
// A parsed answer of the web service and the reading operations the windows use:
// count, child by index, member by exact key, and the value as text, Boolean, number
// or date. A member lookup on an array yields the array itself (callers rely on it).
// Reading something that is not there raises AnswerError naming the member and the
// answer's source; nothing here crashes on a malformed answer.
#include <memory>
#include <string>

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace core {

class Answer {
  public:
    // Throws AnswerError when the text is not JSON; `source` (e.g. the URL path) is
    // named in every error raised on this tree.
    static Answer parse(const std::string& text, const QString& source = {});

    int count() const; // elements of an array, members of an object, 0 otherwise
    Answer child(int index) const;
    Answer field(const QString& key) const;
    bool has(const QString& key) const;

    bool isNull() const;
    bool isArray() const;
    bool isObject() const;
    bool isNumber() const;

    QString text() const;  // text as it stands, number by floatToText, null as "", true/false
    bool boolean() const;  // JSON true/false; AnswerError otherwise
    double number() const; // number, or numeric text ("." "," or regional point); null as 0
    double date() const;   // textToDate(text()); ConvertError when unreadable

    const QString& source() const { return source_; }

  private:
    Answer(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node, QString source,
           QString where);
    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_ = nullptr;
    QString source_;
    QString where_; // path inside the answer, for messages: "[0].NMKANT"
};

} // namespace core
