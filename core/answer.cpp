/*
 * Reads a service's JSON answer in one of two ways: `Answer::parse` builds one shared tree that
 * `Answer` handles walk, and `readAnswerList` streams the text, handing each element of one named
 * list to a callback without building a tree. Both first pass the text through `asUtf8` and word
 * their errors with `ofSource`, `excerpt`, `placeOf` and `kindOf`. An `Answer` holds the shared
 * root and a pointer into it, so a child stays valid while any handle of the same parse lives. A
 * node's path is searched from the root only when a message needs it. `AnswerListReader` follows
 * depth and a skip counter to pick out root scalars, the list and the wanted members of each
 * element.
 */
#include "answer.h"

#include <unordered_map>

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "error.h"
#include "formats.h"

namespace core {
namespace {

// Deeper answers are refused before parsing: no service sends them, and walking them
// would only risk the stack.
constexpr int kMaxDepth = 512;

// Counts bracket nesting and ignores brackets inside string literals: `{"a":"[["}` peaks at depth
// 1. Balance is not checked here; unbalanced text is left for the parser to refuse.
bool tooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The extra increment steps over the escaped character, so `\"` does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            // On malformed text the depth may drop below zero; that is not reported here, because
            // the parse that follows refuses such text anyway.
            --depth;
        }
    }
    return false;
}

// The service is expected to answer in UTF-8; an answer in a one-byte code page is read
// as Latin-1 rather than refused.
std::string asUtf8(const std::string& text) {
    // The decoded string is thrown away; only `hasError` matters, so valid UTF-8 is returned as
    // the same bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!decoder.hasError()) return text;
    // Each byte becomes one code point, re-encoded as UTF-8, so a byte 0xE9 comes out as two
    // bytes.
    return QString::fromLatin1(text.data(), qsizetype(text.size())).toStdString();
}

// Takes the first 60 bytes, decodes them as UTF-8 and collapses whitespace, then appends "..."
// when the text was longer. A text of up to 60 blanks yields "", which the callers report as an
// empty answer.
QString excerpt(const std::string& text) {
    QString shown =
        QString::fromUtf8(text.data(), qsizetype(std::min<std::size_t>(text.size(), 60)));
    shown = shown.simplified();
    if (text.size() > 60) shown += QStringLiteral("...");
    return shown;
}

// An empty source gives "the answer"; a source "items" gives "the answer of items".
QString ofSource(const QString& source) {
    return source.isEmpty() ? QStringLiteral("the answer")
                            : QStringLiteral("the answer of %1").arg(source);
}

// All three JSON number types fall to the default branch and read "a number".
QString kindOf(const nlohmann::json& node) {
    switch (node.type()) {
    case nlohmann::json::value_t::null:
        return QStringLiteral("null");
    case nlohmann::json::value_t::object:
        return QStringLiteral("an object");
    case nlohmann::json::value_t::array:
        return QStringLiteral("a list");
    case nlohmann::json::value_t::string:
        return QStringLiteral("a text");
    case nlohmann::json::value_t::boolean:
        return QStringLiteral("a Boolean");
    default:
        return QStringLiteral("a number");
    }
}

// The root's path is "", so it is shown as "the answer".
QString placeOf(const QString& where) {
    return where.isEmpty() ? QStringLiteral("the answer") : where;
}

// The path of `target` below `node` ("[0].NMKANT"), prepended to `path`; false when it is
// not there. Only messages need it, so it is looked for when one is written.
bool pathTo(const nlohmann::json& node, const nlohmann::json* target, QString& path) {
    // Compares addresses, not values, so two equal members are told apart. The path is built while
    // the recursion unwinds, innermost step first: for root[0]["NMKANT"] the key gives "NMKANT",
    // then "[0]" is prepended with a dot between them. For a["x"][2] the index gives "[2]", and
    // since that starts with '[' no dot is added, giving "x[2]". Each call searches the whole
    // tree, which is why this runs only when a message is written.
    if (&node == target) return true;
    const auto prepend = [&](const QString& step) {
        if (!path.isEmpty() && !path.startsWith('[')) path.prepend('.');
        path.prepend(step);
    };
    if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i)
            if (pathTo(node[i], target, path)) {
                prepend(QStringLiteral("[%1]").arg(i));
                return true;
            }
    } else if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            if (pathTo(it.value(), target, path)) {
                prepend(QString::fromStdString(it.key()));
                return true;
            }
    }
    return false;
}

} // namespace

// `node` points into `*root`; because every copy and child shares `root`, the pointer stays valid
// as long as any of them does.
Answer::Answer(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node,
               QString source)
    : root_(std::move(root)), node_(node), source_(std::move(source)) {}

// Yields "" for the root, since `pathTo` matches it at once without adding a step.
QString Answer::where() const {
    QString path;
    pathTo(*root_, node_, path);
    return path;
}

// The depth check comes before parsing, so the library's recursive parser never sees more than
// kMaxDepth levels.
Answer Answer::parse(const std::string& text, const QString& source) {
    if (tooDeep(text))
        throw AnswerError(
            QStringLiteral("%1 is nested too deeply to be read").arg(ofSource(source)));
    auto root = std::make_shared<nlohmann::json>(
        nlohmann::json::parse(asUtf8(text), nullptr, /*allow_exceptions=*/false));
    // With exceptions turned off, a failed parse yields a discarded value instead of throwing. The
    // message then quotes the text as received, not as converted.
    if (root->is_discarded()) {
        const QString shown = excerpt(text);
        throw AnswerError(
            shown.isEmpty()
                ? QStringLiteral("%1 is empty, not JSON").arg(ofSource(source))
                : QStringLiteral("%1 is not valid JSON: %2").arg(ofSource(source), shown));
    }
    // The raw pointer is taken before `root` is moved, because a moved-from shared_ptr is empty.
    const nlohmann::json* node = root.get();
    return Answer(std::move(root), node, source);
}

// Null, text, numbers and Booleans all count 0.
int Answer::count() const {
    return node_->is_array() || node_->is_object() ? static_cast<int>(node_->size()) : 0;
}

// The type is checked first so the message can name what the node is. The bounds come from
// `count()`: in a list of 3, index 3 gives "List index out of bounds (3) in ...".
Answer Answer::child(int index) const {
    if (!node_->is_array())
        throw AnswerError(QStringLiteral("%1: %2 is %3, not a list")
                              .arg(ofSource(source_), placeOf(where()), kindOf(*node_)));
    if (index < 0 || index >= count())
        throw AnswerError(QStringLiteral("List index out of bounds (%1) in %2")
                              .arg(index)
                              .arg(ofSource(source_)));
    return Answer(root_, &(*node_)[static_cast<std::size_t>(index)], source_);
}

Answer Answer::field(const QString& key) const {
    if (node_->is_array()) return *this; // callers rely on a lookup on a list yielding the list
    // Built lazily so that the tree search runs only on the error paths. Under "[0]" the key
    // "KODE" gives "[0].KODE"; at the root it gives "KODE".
    const auto path = [&] {
        const QString where = this->where();
        return where.isEmpty() ? key : where + '.' + key;
    };
    if (!node_->is_object())
        throw AnswerError(QStringLiteral("%1 has no member %2: %3 is %4")
                              .arg(ofSource(source_), path(), placeOf(where()), kindOf(*node_)));
    // The match is exact and case-sensitive, on the key's UTF-8 bytes.
    auto found = node_->find(key.toStdString());
    if (found == node_->end())
        throw AnswerError(QStringLiteral("%1 has no member %2").arg(ofSource(source_), path()));
    return Answer(root_, &*found, source_);
}

// Unlike `field`, this gives false on a list instead of answering for the list itself.
bool Answer::has(const QString& key) const {
    return node_->is_object() && node_->contains(key.toStdString());
}

bool Answer::isNull() const {
    return node_->is_null();
}
bool Answer::isArray() const {
    return node_->is_array();
}
bool Answer::isObject() const {
    return node_->is_object();
}
bool Answer::isNumber() const {
    return node_->is_number();
}

// Objects and lists come back as their compact JSON text via `dump`.
QString Answer::text() const {
    switch (node_->type()) {
    case nlohmann::json::value_t::null:
        return {};
    case nlohmann::json::value_t::string:
        return QString::fromStdString(node_->get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
        return node_->get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return floatToText(node_->get<double>());
    default:
        return QString::fromStdString(node_->dump());
    }
}

// Neither text such as "true" nor the numbers 0 and 1 are converted.
bool Answer::boolean() const {
    if (!node_->is_boolean())
        throw AnswerError(QStringLiteral("%1: %2 is %3, not true or false")
                              .arg(ofSource(source_), placeOf(where()), kindOf(*node_)));
    return node_->get<bool>();
}

// Tried in order: a number, then null as 0, then text with ',' turned into '.' ("12,5" gives
// 12.5). A ConvertError from text is swallowed, so every failure ends in the AnswerError below,
// which names the place; a Boolean lands there with the text "True" or "False".
double Answer::number() const {
    if (node_->is_number()) return node_->get<double>();
    if (node_->is_null()) return 0;
    if (node_->is_string()) {
        try {
            return textToFloat(text().replace(',', '.'));
        } catch (const ConvertError&) {
        }
    }
    throw AnswerError(QStringLiteral("%1: %2 is not a number ('%3')")
                          .arg(ofSource(source_), placeOf(where()), text()));
}

// The ConvertError is raised again with the place and source added, and it keeps its type, so
// callers that catch ConvertError still see it.
double Answer::date() const {
    try {
        return textToDate(text());
    } catch (const ConvertError& error) {
        throw ConvertError(QStringLiteral("%1 (%2 in %3)")
                               .arg(error.message(), placeOf(where()), ofSource(source_)));
    }
}

} // namespace core

namespace core {

// List "data", index 3 and member "KODE" give "data[3].KODE". The pointers refer to strings owned
// by the reader that filled this value.
QString AnswerValue::place() const {
    return QStringLiteral("%1[%2].%3").arg(*list_).arg(index_).arg(*member_);
}

// For Nested the text is the placeholder that the reader put in `text_`.
QString AnswerValue::text() const {
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return boolean_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Number:
        return floatToText(number_);
    case Kind::Text:
    case Kind::Nested:
        return text_;
    }
    return {};
}

// Same order of tries as `Answer::number`; the text is copied before `replace` because the method
// is const.
double AnswerValue::number() const {
    if (kind_ == Kind::Number) return number_;
    if (kind_ == Kind::Null) return 0;
    if (kind_ == Kind::Text) {
        try {
            return textToFloat(QString(text_).replace(',', '.'));
        } catch (const ConvertError&) {
        }
    }
    throw AnswerError(
        QStringLiteral("%1: %2 is not a number ('%3')").arg(ofSource(*source_), place(), text()));
}

double AnswerValue::date() const {
    try {
        return textToDate(text());
    } catch (const ConvertError& error) {
        throw ConvertError(
            QStringLiteral("%1 (%2 in %3)").arg(error.message(), place(), ofSource(*source_)));
    }
}

// Values are stored as text when the reader meets them, so a number comes back already formatted
// by floatToText.
QString AnswerMembers::text(const QString& key) const {
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        throw AnswerError(QStringLiteral("%1 has no member %2").arg(ofSource(source), key));
    return *found;
}

// The events of the parser, turned into elements: depth 1 is the root object, 2 the list,
// 3 an element; what lies deeper (or in another list or object of the root) is passed over.
class AnswerListReader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Every AnswerValue gets pointers into this reader's own `source_`, `list_` and `members_`, so
    // the values handed out are tied to this object. `index_` maps each requested member name to
    // its slot in `values_`.
    AnswerListReader(const QString& source, const QString& list, const QStringList& members,
                     const AnswerElement& element)
        : source_(source), list_(list), listKey_(list.toStdString()), element_(element) {
        members_ = members;
        for (int i = 0; i < members.size(); ++i)
            index_.emplace(members[i].toStdString(), i);
        values_.resize(size_t(members.size()));
        for (int i = 0; i < members.size(); ++i) {
            values_[size_t(i)].source_ = &source_;
            values_[size_t(i)].list_ = &list_;
            values_[size_t(i)].member_ = &members_[i];
        }
        result.source = source;
    }

    // Filled with the root's scalar members as the parse meets them.
    AnswerMembers result;
    // Set when the list key opens an array, and cleared again when that key turns out to hold an
    // object or a scalar.
    bool sawList = false;
    bool rootIsObject = false;

    bool null() override { return scalar(AnswerValue::Kind::Null, false, 0, nullptr); }
    bool boolean(bool b) override { return scalar(AnswerValue::Kind::Boolean, b, 0, nullptr); }
    bool number_integer(number_integer_t n) override {
        return scalar(AnswerValue::Kind::Number, false, double(n), nullptr);
    }
    bool number_unsigned(number_unsigned_t n) override {
        return scalar(AnswerValue::Kind::Number, false, double(n), nullptr);
    }
    bool number_float(number_float_t n, const string_t&) override {
        return scalar(AnswerValue::Kind::Number, false, n, nullptr);
    }
    bool string(string_t& s) override { return scalar(AnswerValue::Kind::Text, false, 0, &s); }
    // Binary values cannot come from JSON text; they would count as null.
    bool binary(binary_t&) override { return scalar(AnswerValue::Kind::Null, false, 0, nullptr); }

    // After `open()`, depth 1 is the root, and depth 3 is an element, because any other container
    // at depth 2 was skipped. Every other object is passed over.
    bool start_object(std::size_t) override {
        if (open()) return true;
        if (depth_ == 1) {
            rootIsObject = true;
        } else if (depth_ == 3) {
            // Each element starts with all values null and unseen, so nothing carries over from
            // the element before.
            for (AnswerValue& v : values_)
                v.kind_ = AnswerValue::Kind::Null;
            seen_.assign(values_.size(), false);
            inElement_ = true;
        } else {
            nested();
        }
        return true;
    }
    // `close()` has already brought the depth back to 2 when an element ends. Members are checked
    // in the order requested, and only the first missing one is reported.
    bool end_object() override {
        if (close()) return true;
        if (depth_ == 2 && inElement_) {
            inElement_ = false;
            for (size_t i = 0; i < seen_.size(); ++i)
                if (!seen_[i])
                    throw AnswerError(QStringLiteral("%1 has no member %2[%3].%4")
                                          .arg(ofSource(source_), list_)
                                          .arg(elementIndex_)
                                          .arg(members_[int(i)]));
            for (AnswerValue& v : values_)
                v.index_ = elementIndex_;
            // The callback gets a reference to `values_`, which the next element overwrites.
            element_(elementIndex_, values_);
            ++elementIndex_;
        }
        return true;
    }
    // A root array is refused at once. A second array under the list key is refused instead of
    // being read as more elements.
    bool start_array(std::size_t) override {
        if (open()) return true;
        if (depth_ == 1)
            throw AnswerError(QStringLiteral("%1 is a list, not an object").arg(ofSource(source_)));
        if (depth_ == 2 && key_ == listKey_) {
            if (sawList)
                throw AnswerError(
                    QStringLiteral("%1 has the member %2 twice").arg(ofSource(source_), list_));
            sawList = true;
            inList_ = true;
        } else {
            nested();
        }
        return true;
    }
    bool end_array() override {
        if (close()) return true;
        // Depth 1 after `close()` means the list (depth 2) has just ended.
        if (depth_ == 1) inList_ = false;
        return true;
    }
    bool key(string_t& k) override {
        // Keys inside skipped containers are ignored, so `key_` keeps naming the member at the
        // current reading depth.
        if (skipping_ == 0) key_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Returning false stops the parse; `sax_parse` then returns false and `readAnswerList`
        // raises its not-JSON message.
        return false;
    }

  private:
    // Opens a container; true when it lies inside one passed over.
    bool open() {
        // Inside a skipped container only the skip count moves, and `depth_` stays at the skipped
        // container's parent.
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        ++depth_;
        return false;
    }
    bool close() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        --depth_;
        return false;
    }
    // A list or object where none is read: passed over; as an element's member it counts
    // as a value no field can take.
    void nested() {
        // At depth 4 inside an element, a container under a requested key becomes Nested and
        // counts as seen. At depth 3 in the list, it is an array given as an element. At depth 2
        // under the list key, it is an object where the list belongs. `members_.value(0)` gives ""
        // when no members were asked for.
        if (depth_ == 4 && inElement_) {
            if (const auto found = index_.find(key_); found != index_.end()) {
                AnswerValue& v = values_[size_t(found->second)];
                v.kind_ = AnswerValue::Kind::Nested;
                v.text_ = QStringLiteral("(a list or object)");
                seen_[size_t(found->second)] = true;
            }
        } else if (depth_ == 3 && inList_) {
            throw AnswerError(QStringLiteral("%1 has no member %2[%3].%4: it is no object")
                                  .arg(ofSource(source_), list_)
                                  .arg(elementIndex_)
                                  .arg(members_.value(0)));
        } else if (depth_ == 2 && key_ == listKey_) {
            sawList = false; // an object where the list should be
        }
        // `open()` already counted this container, so the depth is undone and the skip count takes
        // over until its matching close.
        skipping_ = 1;
        --depth_;
    }
    bool scalar(AnswerValue::Kind kind, bool b, double n, const string_t* s) {
        if (skipping_ > 0) return true;
        // Depth 0 means the whole text is one scalar.
        if (depth_ == 0)
            throw AnswerError(QStringLiteral("%1 is no object").arg(ofSource(source_)));
        if (depth_ == 1) {
            AnswerValue v;
            v.kind_ = kind;
            v.boolean_ = b;
            v.number_ = n;
            if (s) v.text_ = QString::fromStdString(*s);
            // Stored through `AnswerValue::text()`, so a root number arrives already formatted.
            result.values.insert(QString::fromStdString(key_), v.text());
            if (key_ == listKey_) sawList = false; // a value where the list should be
        } else if (depth_ == 2 && inList_) {
            throw AnswerError(QStringLiteral("%1 has no member %2[%3].%4: it is no object")
                                  .arg(ofSource(source_), list_)
                                  .arg(elementIndex_)
                                  .arg(members_.value(0)));
        } else if (depth_ == 3 && inElement_) {
            // Members that were not requested are read past without being stored.
            if (const auto found = index_.find(key_); found != index_.end()) {
                AnswerValue& v = values_[size_t(found->second)];
                v.kind_ = kind;
                v.boolean_ = b;
                v.number_ = n;
                // Cleared for kinds that are not text, so a Text value always holds this element's
                // string.
                v.text_ = s ? QString::fromStdString(*s) : QString();
                seen_[size_t(found->second)] = true;
            }
        }
        return true;
    }

    QString source_, list_;
    std::string listKey_;
    QStringList members_;
    const AnswerElement& element_;
    std::unordered_map<std::string, int> index_;
    std::vector<AnswerValue> values_;
    std::vector<bool> seen_;
    std::string key_;
    int depth_ = 0;
    int skipping_ = 0;
    bool inList_ = false;
    bool inElement_ = false;
    int elementIndex_ = 0;
};

// The callback runs while parsing goes on, so the elements before a later error have already been
// handed over when the exception is thrown.
AnswerMembers readAnswerList(const std::string& text, const QString& source, const QString& list,
                             const QStringList& members, const AnswerElement& element) {
    AnswerListReader reader(source, list, members, element);
    if (!nlohmann::json::sax_parse(asUtf8(text), &reader)) {
        const QString shown = excerpt(text);
        throw AnswerError(
            shown.isEmpty()
                ? QStringLiteral("%1 is empty, not JSON").arg(ofSource(source))
                : QStringLiteral("%1 is not valid JSON: %2").arg(ofSource(source), shown));
    }
    if (!reader.rootIsObject)
        throw AnswerError(QStringLiteral("%1 is no object").arg(ofSource(source)));
    // False when the list key is missing, or is bound to an object or a scalar.
    if (!reader.sawList)
        throw AnswerError(QStringLiteral("The answer of %1 is not a list").arg(source));
    return reader.result;
}

} // namespace core
