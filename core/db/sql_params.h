#pragma once
// Named parameters of an SQL text: ":name" becomes "?" for Firebird.
#include <vector>

#include <QString>
#include <QStringList>

namespace core::db {

struct ParsedSql {
    QString sql;                 // the text with every parameter replaced by "?"
    QStringList names;           // distinct names, upper case, in order of appearance
    std::vector<int> positions;  // for each "?", its index in `names`
};

// Skips "--" and "/* */" comments and '...' / "..." texts. Data definition
// (create/alter/recreate ...) is left alone: there ":name" refers to a variable
// of a procedure body.
ParsedSql parseSqlParams(const QString& sql);

// When a "--" or "/* */" comment or a '...' or "..." text starts at `i`: the position
// just after it (the end of the line for "--", the end of `sql` when it is not
// closed); otherwise -1. A quote written twice inside a text reads as two texts.
qsizetype skipCommentOrText(const QString& sql, qsizetype i);

} // namespace core::db
