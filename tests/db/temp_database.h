#pragma once
// A fresh database file in its own temporary folder, for one test.
#include <initializer_list>
#include <memory>
#include <ostream>

#include <QDate>
#include <QTemporaryDir>

#include "core/db/database.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace testdb {

// Days since 30 December 1899, as the layer reads and writes date-times.
inline double days(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) +
           (hh * 3600 + mm * 60 + ss) / 86400.0;
}

inline QStringList sysdba() {
    return {"user_name=SYSDBA", "password=masterkey"};
}

// Every row of the queries as one line (the fields trimmed and joined by "|"), sorted:
// what two files hold of the system tables, to compare.
inline QStringList rowLines(core::db::Database& db, std::initializer_list<const char*> queries) {
    core::db::Transaction tr(db);
    QStringList lines;
    for (const char* sql : queries)
        for (const core::db::Row& row : tr.select(sql)) {
            QStringList fields;
            for (const core::db::Value& v : row)
                fields << v.toText().trimmed();
            lines << fields.join('|');
        }
    tr.commit();
    lines.sort();
    return lines;
}

struct TempDatabase {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<core::db::Database> db;

    explicit TempDatabase(const QString& name = "test.fdb") {
        core::db::useEmbeddedEngine();
        path = dir.path() + "/" + name;
        db = std::make_unique<core::db::Database>(path, sysdba());
        db->create();
    }
};

} // namespace testdb
