// wivsar-dbdump: every user table of a database, each row on one line, sorted, and
// the generators' values. Two files hold the same data when their dumps are equal.
//   wivsar-dbdump FILE...
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QStringList>

#include "core/db/database.h"

using namespace core::db;

namespace {

// Connects with fixed credentials and reads everything through one transaction: a header with the
// path, then each table's rows, then each generator's value.
void dump(const QString& path) {
    Database db(path, {"user_name=SYSDBA", "password=masterkey"});
    Transaction tr(db);
    std::printf("# %s\n", qPrintable(path));
    // System relations and views are skipped. trim removes the padding of the CHAR name column.
    const auto tables = tr.select("select trim(rdb$relation_name) from rdb$relations "
                                  "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                  "order by rdb$relation_name");
    for (const Row& table : tables) {
        const QString name = table[0].toText();
        QStringList lines;
        Query q(tr, QString("select * from %1").arg(name));
        for (q.open(); q.fetch();) {
            QStringList fields;
            // Fields are joined with '|' in select * column order. A null prints as <null>, so it
            // differs from an empty text.
            for (int c = 0; c < int(q.columnNames().size()); ++c) {
                const Value& v = q.value(c);
                // every bit of a double, not only the digits shown to people
                fields << (v.isNull() ? QString("<null>")
                           : v.type() == Value::Type::Double
                               ? QString::number(v.toDouble(), 'g', 17)
                               : v.toText());
            }
            lines << fields.join('|');
        }
        // Sorted as text, so the output does not depend on the order in which the engine returns
        // rows.
        lines.sort();
        std::printf("%s: %lld rows\n", qPrintable(name), static_cast<long long>(lines.size()));
        for (const QString& line : lines)
            std::printf("%s\n", qPrintable(line));
    }
    for (const Row& gen : tr.select("select trim(rdb$generator_name) from rdb$generators "
                                    "where coalesce(rdb$system_flag, 0) = 0 order by 1")) {
        // gen_id(name, 0) reads the current value without changing it.
        const auto value =
            tr.select(QString("select gen_id(%1, 0) from rdb$database").arg(gen[0].toText()));
        std::printf("generator %s = %s\n", qPrintable(gen[0].toText()),
                    qPrintable(value[0][0].toText()));
    }
}

} // namespace

// Exits with 2 when no file is given, and 1 at the first file that fails (later files are not
// dumped), otherwise 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wivsar-dbdump FILE...\n");
        return 2;
    }
    try {
        useEmbeddedEngine();
        for (int i = 1; i < argc; ++i)
            dump(QString::fromLocal8Bit(argv[i]));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-dbdump: %s\n", e.what());
        return 1;
    }
}
