#pragma once
// A parsed answer of the web service and the reading operations the windows use:
// count, child by index, member by exact key, and the value as text, Boolean, number
// or date. A member lookup on an array yields the array itself (callers rely on it).
// Reading something that is not there raises AnswerError naming the member and the
// answer's source; nothing here crashes on a malformed answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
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
    Answer(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node, QString source);
    // The path inside the answer, for messages: "[0].NMKANT" ("" for the root).
    QString where() const;
    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_ = nullptr;
    QString source_;
};

// One value of an element that readAnswerList read: read as an Answer on that value reads
// it. Valid during the call it is handed to.
class AnswerValue {
  public:
    enum class Kind { Null, Boolean, Number, Text, Nested };
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Number; }
    QString text() const;
    double number() const;
    double date() const;

  private:
    friend class AnswerListReader;
    QString place() const; // "data[3].KODE", for messages
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    QString text_;
    const QString* source_ = nullptr;
    const QString* list_ = nullptr;
    const QString* member_ = nullptr;
    int index_ = 0;
};

// The root object's members that are no list or object, as Answer::text() gives them.
class AnswerMembers {
  public:
    QString text(const QString& key) const; // AnswerError when the answer has no such member
    QHash<QString, QString> values;
    QString source;
};

// An answer too long to be held as a tree (a list of tens of thousands of elements), read
// straight from its text: `text` (the answer of `source`) must be an object with the list
// member `list`; `element` is called for each of its elements in order with the values of
// `members`, in that order. Throws as Answer::parse and Answer::field do: for a text that
// is no JSON, a root that is no object, no list, an element without one of the members.
using AnswerElement = std::function<void(int index, const std::vector<AnswerValue>& values)>;
AnswerMembers readAnswerList(const std::string& text, const QString& source, const QString& list,
                             const QStringList& members, const AnswerElement& element);

} // namespace core
