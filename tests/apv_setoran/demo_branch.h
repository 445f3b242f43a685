#pragma once
// The authorisation module's tests run on the generated demo data (the tiny size: office
// 0101, field officer ANDI with two pending meetings, authoriser TOLVEK). The data are
// generated once per program; every test works on its own copy of the running year's
// database. Pending transactions of a test's own are entered under the inputter KASIR.
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/db/database.h"
#include "tools/demodata/generator.h"

namespace apvtest {

inline QStringList sysdba() {
    return {"user_name=SYSDBA", "password=masterkey"};
}

// The generated data, written on first use.
inline const QString& pristineBranch() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        core::db::useEmbeddedEngine();
        demodata::Options options;
        options.size = demodata::Size::Tiny;
        options.outDir = dir.path();
        path = demodata::generate(options).front().runningPath;
    }
    return path;
}

// Statements on a branch database, each in a transaction of its own.
class BranchSql {
  public:
    BranchSql() = default;
    explicit BranchSql(const QString& path) { open(path); }
    void open(const QString& path) { db = std::make_unique<core::db::Database>(path, sysdba()); }

    // Runs `sql` in a transaction of its own and commits.
    void exec(const QString& sql,
              const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        core::db::Transaction tr(*db);
        tr.execute(sql, params);
        tr.commit();
    }
    std::vector<core::db::Row>
    select(const QString& sql,
           const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        core::db::Transaction tr(*db);
        auto rows = tr.select(sql, params);
        tr.commit();
        return rows;
    }
    int count(const QString& sql,
              const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        return int(select(sql, params)[0][0].toInt());
    }

    std::unique_ptr<core::db::Database> db;
};

// A copy of the branch for one test.
class BranchCopy : public BranchSql {
  public:
    BranchCopy() {
        path = dir.filePath("cibinong.fdb");
        QFile::copy(pristineBranch(), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        open(path);
    }

    // Enters `count` pending transactions of the inputter KASIR, numbered
    // 0101KASIR000001.. in list order, one per group in turn. Transaction i (from 1) has a
    // member line with a voluntary deposit of i * 1000 and one with a 4 % deposit of 0.25
    // and a voluntary withdrawal of i * 10.
    QStringList enterPending(int count) {
        core::db::Transaction tr(*db);
        if (tr.select("select 1 from sec_user where userid = 'KASIR'").empty())
            tr.execute("insert into sec_user (userid, nmuser) values ('KASIR', 'KASIR SATU')");
        const auto groups = tr.select("select idmajelis from majelis order by idmajelis");
        QStringList numbers;
        for (int i = 1; i <= count; ++i) {
            const QString notran = QString("0101KASIR%1").arg(i, 6, 10, QChar('0'));
            const core::db::Value group = groups[(i - 1) % groups.size()][0];
            tr.execute("insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, "
                       "kdtelr, idinpt, flotor) select :n, :r, h.tglsek, h.tglsek, m.iddesa, "
                       "m.idmajelis, m.kdtelr, 'KASIR', 'T' from pas_hprs h, majelis m "
                       "where m.idmajelis = :g",
                       {{"n", notran}, {"r", QString("REF%1").arg(i)}, {"g", group}});
            const auto members =
                tr.select("select first 2 idanggota from anggota where idmajelis = :g and "
                          "stsanggota = '1' order by idanggota",
                          {{"g", group}});
            tr.execute("insert into tra_detl (notran, nourut, idanggota, creskr, absens) "
                       "values (:n, 1, :a, :v, 'H')",
                       {{"n", notran}, {"a", members[0][0]}, {"v", i * 1000.0}});
            tr.execute("insert into tra_detl (notran, nourut, idanggota, cre4pr, debskr, absens) "
                       "values (:n, 2, :a, 0.25, :w, 'H')",
                       {{"n", notran}, {"a", members[1][0]}, {"w", i * 10.0}});
            numbers << notran;
        }
        tr.commit();
        return numbers;
    }

    // Records every authorisation in the order the database sees it.
    void logAuthorisations() {
        exec("create generator g_otor_log");
        exec("create table otor_log (seq integer, notran char(15))");
        exec("create trigger otor_log_ai for tra_mast after update as begin "
             "if (old.flotor = 'T' and new.flotor = 'Y') then "
             "insert into otor_log values (gen_id(g_otor_log, 1), new.notran); end");
    }
    QStringList authorisationOrder() {
        QStringList order;
        for (const auto& row : select("select notran from otor_log order by seq"))
            order << row[0].toText();
        return order;
    }

    // Whether the transaction is still pending and nothing of it was posted.
    bool untouched(const QString& notran) {
        const std::vector<std::pair<QString, core::db::Value>> key{{"n", notran}};
        return count("select count(*) from tra_mast where notran = :n and flotor = 'T'", key) ==
                   1 &&
               count("select count(*) from anggota_htrn where notran = :n", key) == 0 &&
               count("select count(*) from gl_hstrn where notran = :n", key) == 0;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace apvtest
