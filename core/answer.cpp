#include "answer.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "error.h"
#include "formats.h"

namespace core {
namespace {

// Deeper answers are refused before parsing: no service sends them, and walking them
// would only risk the stack.
constexpr int kMaxDepth = 512;

bool tooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The service is expected to answer in UTF-8; an answer in a one-byte code page is read
// as Latin-1 rather than refused.
std::string asUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!decoder.hasError()) return text;
    return QString::fromLatin1(text.data(), qsizetype(text.size())).toStdString();
}

QString excerpt(const std::string& text) {
    QString shown =
        QString::fromUtf8(text.data(), qsizetype(std::min<std::size_t>(text.size(), 60)));
    shown = shown.simplified();
    if (text.size() > 60) shown += QStringLiteral("...");
    return shown;
}

QString ofSource(const QString& source) {
    return source.isEmpty() ? QStringLiteral("the answer")
                            : QStringLiteral("the answer of %1").arg(source);
}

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

QString placeOf(const QString& where) {
    return where.isEmpty() ? QStringLiteral("the answer") : where;
}

} // namespace

Answer::Answer(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node,
               QString source, QString where)
    : root_(std::move(root)), node_(node), source_(std::move(source)), where_(std::move(where)) {}

Answer Answer::parse(const std::string& text, const QString& source) {
    if (tooDeep(text))
        throw AnswerError(
            QStringLiteral("%1 is nested too deeply to be read").arg(ofSource(source)));
    auto root = std::make_shared<nlohmann::json>(
        nlohmann::json::parse(asUtf8(text), nullptr, /*allow_exceptions=*/false));
    if (root->is_discarded()) {
        const QString shown = excerpt(text);
        throw AnswerError(
            shown.isEmpty()
                ? QStringLiteral("%1 is empty, not JSON").arg(ofSource(source))
                : QStringLiteral("%1 is not valid JSON: %2").arg(ofSource(source), shown));
    }
    const nlohmann::json* node = root.get();
    return Answer(std::move(root), node, source, QString());
}

int Answer::count() const {
    return node_->is_array() || node_->is_object() ? static_cast<int>(node_->size()) : 0;
}

Answer Answer::child(int index) const {
    if (!node_->is_array())
        throw AnswerError(QStringLiteral("%1: %2 is %3, not a list")
                              .arg(ofSource(source_), placeOf(where_), kindOf(*node_)));
    if (index < 0 || index >= count())
        throw AnswerError(QStringLiteral("List index out of bounds (%1) in %2")
                              .arg(index)
                              .arg(ofSource(source_)));
    return Answer(root_, &(*node_)[static_cast<std::size_t>(index)], source_,
                  where_ + QStringLiteral("[%1]").arg(index));
}

Answer Answer::field(const QString& key) const {
    if (node_->is_array()) return *this; // callers rely on a lookup on a list yielding the list
    const QString path = where_.isEmpty() ? key : where_ + '.' + key;
    if (!node_->is_object())
        throw AnswerError(QStringLiteral("%1 has no member %2: %3 is %4")
                              .arg(ofSource(source_), path, placeOf(where_), kindOf(*node_)));
    auto found = node_->find(key.toStdString());
    if (found == node_->end())
        throw AnswerError(QStringLiteral("%1 has no member %2").arg(ofSource(source_), path));
    return Answer(root_, &*found, source_, path);
}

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

bool Answer::boolean() const {
    if (!node_->is_boolean())
        throw AnswerError(QStringLiteral("%1: %2 is %3, not true or false")
                              .arg(ofSource(source_), placeOf(where_), kindOf(*node_)));
    return node_->get<bool>();
}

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
                          .arg(ofSource(source_), placeOf(where_), text()));
}

double Answer::date() const {
    try {
        return textToDate(text());
    } catch (const ConvertError& error) {
        throw ConvertError(QStringLiteral("%1 (%2 in %3)")
                               .arg(error.message(), placeOf(where_), ofSource(source_)));
    }
}

} // namespace core
