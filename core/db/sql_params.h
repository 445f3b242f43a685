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

} // namespace core::db
