// Branch database benchmark over the bench data (50,000 members):
//   wivsar-db-bench [--dir DIR] [--generate] [--seed N] [--size bench|demo]
// DIR holds Cabang/<file> as wivsar-demodata --size bench writes it (default
// ./benchdata); --generate (or a missing database) writes it first and times that.
// --size demo runs the same figures on the first office of the demo data.
// Prints one line per figure; nothing is left changed in the database.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "core/db/database.h"
#include "modules/apv_setoran/sql.h"
#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_sisapby/sql.h"
#include "tools/demodata/generator.h"

using namespace core::db;

namespace {

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

void figure(const char* what, double secs, const QString& detail) {
    std::printf("%-48s %9.3f s   %s\n", what, secs, qPrintable(detail));
    std::fflush(stdout);
}

Value day(int y, int m, int d) {
    return Value::dateTime(core::toDateValue(QDate(y, m, d)));
}

// 100 pending transactions of (up to) 30 member lines each, entered in `tr`. Their numbers
// are the bench's own: drawing them from pgen_notran would use up the office's
// yearly sequence a little more on every run, although the entries are rolled back.
QStringList enterPending(Transaction& tr, const std::function<void()>& afterEach = {},
                         int* lines = nullptr) {
    const auto members = tr.select(
        "select first 3000 a.idanggota, a.idmajelis, p.nompyd from anggota a "
        "join pyd_mast p on p.idanggota = a.idanggota and p.stspyd = '1' order by a.idanggota");
    const auto kas = tr.select("select first 1 kdtelr from gl_teler");
    const QString office = tr.select("select nokant from pas_kant")[0][0].toText();
    Query mast(tr, "insert into tra_mast (notran, tgltra, tglbyr, idmajelis, kdtelr, idinpt) "
                   "values (:n, :t, :t, :m, :k, 'BENCH')");
    Query line(tr,
               "insert into tra_detl (notran, nourut, idanggota, nompyd, creskr, crepkk, cremgn, "
               "cremgo, conbyr, "
               "debskr, absens) select :n, :u, :i, :p, 5000, angpkk, angmgn, angmgo, 1, 1000, 'H' "
               "from pyd_mast where nompyd = :p");
    const Value today = tr.select("select tglsek from pas_hprs")[0][0];
    // Every member at most once, so that no line finds its financing already paid off
    // (the demo data have fewer running financings than the bench data's 3,000).
    const int perTransaction = std::min(30, int(members.size()) / 100);
    if (lines) *lines = perTransaction;
    QStringList numbers;
    for (int t = 0; t < 100; ++t) {
        const QString notran = office + QString("BENCH%1").arg(t + 1, 6, 10, QChar('0'));
        numbers << notran;
        mast.setParam("n", notran);
        mast.setParam("t", today);
        mast.setParam("m", members[t * perTransaction][1]);
        mast.setParam("k", kas[0][0]);
        mast.execute();
        for (int l = 0; l < perTransaction; ++l) {
            const Row& m = members[t * perTransaction + l];
            line.setParam("n", notran);
            line.setParam("u", l + 1);
            line.setParam("i", m[0]);
            line.setParam("p", m[2]);
            line.execute();
        }
        if (afterEach) afterEach();
    }
    return numbers;
}

const QStringList kSysdba = {"user_name=SYSDBA", "password=masterkey"};

// Saving 100 transactions, each committed on its own as the web service
// does, on an attachment that sets the file's forced writes; removed afterwards.
double timeSaves(const QString& path, bool forcedWrites, int* lines) {
    Database db(path, QStringList(kSysdba) << (forcedWrites ? "force_write=1" : "force_write=0"));
    Transaction tr(db);
    QElapsedTimer t;
    t.start();
    const QStringList numbers = enterPending(
        tr, [&] { tr.commit(); }, lines);
    const double secs = seconds(t);
    Query remove(tr, "delete from tra_mast where notran = :n");
    for (const QString& notran : numbers) {
        remove.setParam("n", notran);
        remove.execute();
    }
    tr.commit();
    return secs;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = "benchdata";
    bool generate = false;
    std::uint64_t seed = 1;
    demodata::Size size = demodata::Size::Bench;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--generate")
            generate = true;
        else if (args[i] == "--seed" && i + 1 < args.size())
            seed = args[++i].toULongLong();
        else if (args[i] == "--size" && i + 1 < args.size() &&
                 (args[i + 1] == "bench" || args[i + 1] == "demo"))
            size = demodata::sizeFromText(args[++i]);
        else {
            std::fprintf(
                stderr,
                "usage: wivsar-db-bench [--dir DIR] [--generate] [--seed N] [--size bench|demo]\n");
            return 2;
        }
    }
    try {
        useEmbeddedEngine();
        const auto office = demodata::officesFor(size).front();
        const QString path = QDir(dir).absoluteFilePath("Cabang/" + office.fileName);
        if (generate || !QFileInfo::exists(path)) {
            demodata::Options options;
            options.size = size;
            options.seed = seed;
            options.outDir = dir;
            options.progress = [](const QString& line) {
                std::fprintf(stderr, "%s\n", qPrintable(line));
            };
            QElapsedTimer t;
            t.start();
            const auto result = demodata::generate(options);
            figure(size == demodata::Size::Bench ? "generate bench data" : "generate demo data",
                   seconds(t),
                   QString("%1 members, %2 transactions")
                       .arg(result[0].members)
                       .arg(result[0].transactions));
        }
        Database db(path, kSysdba);
        {
            Transaction tr(db);
            const auto counts = tr.select(
                "select (select count(*) from anggota), (select count(*) from anggota_htrn), "
                "(select count(*) from gl_hstrn), (select count(*) from tra_detl) from "
                "rdb$database");
            std::printf("database %s: %lld members, %lld savings history rows, %lld ledger rows, "
                        "%lld member lines\n",
                        qPrintable(path), (long long)counts[0][0].toInt(),
                        (long long)counts[0][1].toInt(), (long long)counts[0][2].toInt(),
                        (long long)counts[0][3].toInt());
        }
        {
            Transaction tr(db);
            QElapsedTimer t;
            t.start();
            const auto rows = tr.select(rpt_sisapby::sql::qry_outstanding.join("\n"));
            figure("outstanding financing, all accounts", seconds(t),
                   QString("%1 rows").arg(rows.size()));
        }
        {
            Transaction tr(db);
            const auto busiest = tr.select(
                "select first 1 noacct, count(*) from gl_hstrn group by noacct order by 2 desc");
            const QString account = busiest[0][0].toText();
            const int year =
                core::dateOf(tr.select("select tglsek from pas_hprs")[0][0].toDateTime()).year();
            QElapsedTimer t;
            t.start();
            const auto rows = tr.select(
                rpt_mutasigl::sql::qry_neraca.join("\n"),
                {{"noacct", account}, {"tgl1", day(year, 1, 1)}, {"tgl2", day(year, 12, 31)}});
            const auto opening = tr.select(rpt_mutasigl::sql::qrl_salawl.join("\n"),
                                           {{"inoacct", account}, {"itgl", day(year, 1, 1)}});
            figure("ledger history of the busiest account, a year", seconds(t),
                   QString("account %1, %2 rows").arg(account).arg(rows.size()));

            // The opening balance alone: at the start of the year it adds no rows, at the
            // start of the last month the rows of the months before.
            const QDate today =
                core::dateOf(tr.select("select tglsek from pas_hprs")[0][0].toDateTime());
            for (const QDate& first : {QDate(year, 1, 1), QDate(year, today.month(), 1)}) {
                const std::vector<std::pair<QString, Value>> params{
                    {"inoacct", account}, {"itgl", day(first.year(), first.month(), first.day())}};
                QElapsedTimer each;
                each.start();
                for (int n = 0; n < 20; ++n)
                    tr.select(rpt_mutasigl::sql::qrl_salawl.join("\n"), params);
                figure("ledger opening balance", seconds(each) / 20,
                       QString("busiest account, before %1, mean of 20")
                           .arg(first.toString("dd/MM/yyyy")));
            }
        }
        {
            Transaction tr(db);
            int lines = 0;
            const QStringList numbers = enterPending(tr, {}, &lines);
            Query otor(tr, apv_setoran::qry_otor.join("\n"));
            QElapsedTimer t;
            t.start();
            for (const QString& notran : numbers) {
                otor.setParam("inotran", notran);
                otor.setParam("iidotor", "TOLVEK");
                otor.execute();
            }
            figure("authorise 100 pending transactions", seconds(t),
                   QString("%1 member lines each, rolled back afterwards").arg(lines));
            tr.rollback();
        }
        db.disconnect();
        // Last with forced writes on, so that the file is left as it was handed over.
        int lines = 0;
        const double unforced = timeSaves(path, false, &lines);
        const double forced = timeSaves(path, true, &lines);
        figure("save 100 transactions, no forced writes", unforced,
               QString("%1 member lines each, each its own commit").arg(lines));
        figure("save 100 transactions, forced writes", forced,
               QString("%1 member lines each, each its own commit; %2 times without")
                   .arg(lines)
                   .arg(forced / unforced, 0, 'f', 2));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-db-bench: %s\n", e.what());
        return 1;
    }
}
