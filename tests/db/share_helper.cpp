// Second process of the shared-file test: attaches to the database named on the
// command line through the project's embedded settings and inserts one row.
#include <cstdio>
#include <exception>

#include <QString>

#include "core/db/database.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        core::db::useEmbeddedEngine();
        core::db::Database db(QString::fromLocal8Bit(argv[1]), {"user_name=SYSDBA", "password=x"});
        core::db::Transaction tr(db);
        tr.execute("insert into t (id, code) values (2, 'OTHER')");
        tr.commit();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
