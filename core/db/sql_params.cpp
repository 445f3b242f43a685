/*
 * Rewrites ":name" parameters as "?" and records which distinct name each "?" stands for, copying
 * comments and quoted texts through untouched. Definition statements are returned unchanged with
 * no names.
 */
#include "core/db/sql_params.h"

#include <QRegularExpression>

namespace core::db {

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

bool isDefinition(const QString& sql)
{
    // Anchored at the start: only leading whitespace may come before the keyword, and "\b" keeps a
    // word such as "created" from matching.
    static const QRegularExpression definition(
        R"(^\s*(create|alter|recreate|drop|set\s+term|execute\s+block)\b)",
        QRegularExpression::CaseInsensitiveOption);
    return definition.match(sql).hasMatch();
}
} // namespace

qsizetype skipCommentOrText(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    qsizetype end = -1;
    // For "--" the stop is the newline itself, so the main loop then copies that newline as an
    // ordinary character.
    if (c == '-' && next == '-')
        end = sql.indexOf('\n', i);
    else if (c == '/' && next == '*') {
        end = sql.indexOf("*/", i + 2);
        if (end >= 0)
            end += 2;
    } else if (c == '\'' || c == '"') {
        end = sql.indexOf(c, i + 1);
        if (end >= 0)
            end += 1;
    } else
        return -1;
    return end < 0 ? n : end;
}

ParsedSql parseSqlParams(const QString& sql)
{
    ParsedSql result;
    if (isDefinition(sql)) {
        result.sql = sql;
        return result;
    }
    QString& out = result.sql;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Tried first, so a colon inside a comment or a quoted text never starts a parameter.
        if (const qsizetype stop = skipCommentOrText(sql, i); stop >= 0) {
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == ':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            // Names repeat by index. For example, "select :a, :B, :a" gives "select ?, ?, ?",
            // names [A, B] and positions [0, 1, 0].
            qsizetype index = result.names.indexOf(name);
            if (index < 0) {
                index = result.names.size();
                result.names << name;
            }
            result.positions.push_back(int(index));
            out += '?';
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return result;
}

} // namespace core::db
