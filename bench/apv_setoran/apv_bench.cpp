// Authorisation window benchmark on the embedded engine:
//   wivsar-apv-bench [--db FILE]
// Without --db it generates the tiny demo data into a temporary folder; with --db it works
// on a copy of FILE (a branch database such as the bench data's). It enters 2,000 pending
// transactions of 30 member lines for one inputter and 100 for another, then times, in
// the real window offscreen, loading the 2,000 and ticking them all with the tick-all box,
// and authorising the 100 in one batch ("Setujui", answered Yes). Prints one line per
// figure.
#include <cstdio>
#include <exception>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/ui/dialogs.h"
#include "tools/demodata/generator.h"
#include "u_apv_setoran.h"
#include "u_dm.h"

using namespace core::db;

namespace {

// Login parameters used twice: by the set-up attachment, and line by line by the data module's
// masterdb, so both attach to the copy as the same user.
const QStringList kLogin = {"user_name=SYSDBA", "password=masterkey"};

// Elapsed nanoseconds as seconds, so 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// One output line: the label left-aligned in 48 columns, then the seconds to three decimals in 9,
// then the detail. It is flushed at once, so figures already printed stay visible if a later step
// throws.
void figure(const char* what, double secs, const QString& detail) {
    std::printf("%-48s %9.3f s   %s\n", what, secs, qPrintable(detail));
    std::fflush(stdout);
}

// `count` pending transactions of 30 lines for `inputter`, numbered from `prefix`.
void enterPending(Database& db, const QString& inputter, const QString& prefix, int count) {
    // Every insert of one call runs in this one transaction, and none is visible to the window
    // until the commit at the end.
    Transaction tr(db);
    tr.execute("insert into sec_user (userid, nmuser) values (:u, :u)", {{"u", inputter}});
    // Member lines cycle over at most 300 active members, taken in id order.
    const auto members = tr.select("select first 300 idanggota from anggota where stsanggota = "
                                   "'1' order by idanggota");
    // Only the first group row is used: column 0 feeds :m, column 1 feeds :d and column 2 feeds :k
    // for every master row.
    const auto group = tr.select("select first 1 idmajelis, iddesa, kdtelr from majelis");
    // Dates and flag come from the insert-select on pas_hprs, so each execute adds one master row
    // per pas_hprs row, dated at its tglsek.
    Query mast(tr, "insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, "
                   "kdtelr, idinpt, flotor) select :n, 'BENCH', tglsek, tglsek, :d, :m, :k, :u, "
                   "'T' from pas_hprs");
    Query line(tr, "insert into tra_detl (notran, nourut, idanggota, creskr, cremgo, cre4pr, "
                   "debskr, absens) values (:n, :l, :a, 5000, 2000, 1000, 500, 'H')");
    for (int t = 1; t <= count; ++t) {
        // Numbers are 15 characters: with prefix "BL" and t = 7, the number is padded to 13
        // digits, giving "BL0000000000007".
        const QString notran = prefix + QString::number(t).rightJustified(15 - prefix.size(), '0');
        mast.setParam("n", notran);
        mast.setParam("d", group[0][1]);
        mast.setParam("m", group[0][0]);
        mast.setParam("k", group[0][2]);
        mast.setParam("u", inputter);
        mast.execute();
        for (int l = 1; l <= 30; ++l) {
            line.setParam("n", notran);
            line.setParam("l", l);
            // With 300 members, t = 1 and l = 1 give index 31. One transaction takes 30
            // consecutive members and wraps past the end of the list.
            line.setParam("a", members[(t * 30 + l) % members.size()][0]);
            line.execute();
        }
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv) {
    // Runs offscreen unless the caller has chosen a platform, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString source;
    const QStringList args = app.arguments();
    // Any argument other than --db followed by a value ends the run with code 2.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            source = args[++i];
        } else {
            std::fprintf(stderr, "usage: wivsar-apv-bench [--db FILE]\n");
            return 2;
        }
    }
    try {
        useEmbeddedEngine();
        QTemporaryDir work;
        const QString path = work.filePath("branch.fdb");
        if (source.isEmpty()) {
            demodata::Options options;
            options.size = demodata::Size::Tiny;
            options.outDir = work.filePath("data");
            source = demodata::generate(options).front().runningPath;
        }
        // Only the copy is written, so FILE is left as it was.
        if (!QFile::copy(source, path)) throw core::Error("cannot copy " + source);
        // The copy keeps the source's permissions. Owner read and write is set so that the engine
        // can write a copy of a read-only file.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            // Scoped so that this attachment is closed before the data module attaches to the same
            // file.
            Database db(path, kLogin);
            QElapsedTimer t;
            t.start();
            enterPending(db, "BENCHLIST", "BL", 2000);
            enterPending(db, "BENCHOTOR", "BO", 100);
            figure("enter 2,100 pending transactions of 30 lines", seconds(t),
                   "set-up, not a figure");
        }

        // Every box that offers Yes is answered Yes, and any other box Ok. This is how the
        // "Setujui" question is accepted without a user.
        ui::setResponder([](const ui::MessageRequest& box) {
            return box.buttons & ui::Yes ? int(ui::Yes) : int(ui::Ok);
        });
        Tfrm_dm dm;
        // The window reaches the data module through this global. It is reset before `dm` is
        // destroyed at the end of the block.
        frm_dm = &dm;
        // The authoriser differs from both inputters.
        userid = "TOLVEK";
        dm.masterdb.setDatabaseName(path);
        for (const QString& line : kLogin)
            dm.masterdb.addParam(line);
        {
            Tfrm_otr_angs window;
            window.show();
            QElapsedTimer t;
            t.start();
            // Choosing the teller loads that inputter's pending list. The load time is taken at
            // this point, and the printed figure adds the tick-all.
            window.lk_gl_teller->setKeyValue("BENCHLIST");
            const double load = seconds(t);
            window.cb_cekall->click();
            app.processEvents();
            figure("load 2,000 pending and tick all", seconds(t),
                   QString("load %1 s, %2 ticked, totals %3")
                       .arg(load, 0, 'f', 3)
                       .arg(window.SMDBGridMultiSelect->tickedCount())
                       .arg(window.pnl_debet->text().trimmed()));
        }
        {
            Tfrm_otr_angs window;
            window.show();
            // Loading and ticking happen before the timer starts, so the figure covers only the
            // save and the reload that follows it.
            window.lk_gl_teller->setKeyValue("BENCHOTOR");
            window.cb_cekall->click();
            QElapsedTimer t;
            t.start();
            window.btnSave->click();
            figure("authorise 100 transactions of 30 lines", seconds(t),
                   QString("one batch with its reload, %1 left pending")
                       .arg(window.CDS_set_mast->rowCount()));
        }
        frm_dm = nullptr;
        ui::setResponder({});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wivsar-apv-bench: %s\n", e.what());
        return 1;
    }
}
