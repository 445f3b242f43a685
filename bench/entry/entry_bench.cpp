// Times of the entry window used as a cashier uses it, group after group in one window,
// each beside a floor measured in the same run:
//   - a load of 100 members for a new transaction into the rows the window has
//     ("Transaksi" until it returns: request, filling the rows, keyboard order, totals, the
//     grid shown) against refilling those rows alone (no request, nothing shown); then the
//     same with the first painting of the grid that follows (Qt's, about 480 cells in view);
//   - the first load in a new window (it builds the 2,400 controls), against the same floor;
//   - one cell change with its row total and footer;
//   - a save of the 100 rows ("Simpan" on the transaction loaded again: header, clearing,
//     100 lines, completion, 103 requests) against the same 103 requests sent one after
//     the other by the core web client.
//
//   wivsar-entry-bench [rounds]
//       against a scripted web service on the loopback interface;
//   wivsar-entry-bench [rounds] --service URL --token T --email E --namadb DB --nokant N
//                      [--user DEMO --password demo --group BENCH100 --date dd/mm/yyyy]
//       against a running wivsar-service, signed in as the user, for the group (of 100
//       members, e.g. the one wivsar-service-bench adds to the first branch database).
//       The first save draws a transaction number; every later round changes that
//       transaction, which is deleted at the end.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/scripted_server.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/amount_edit.h"
#include "core/ui/date_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "core/web_client.h"
#include "entry_fixture.h"
#include "requests.h"
#include "tests/common/sign_in.h"
#include "u_daftar_set_mast.h"
#include "u_inp_trans.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 9;
    if (!args.isEmpty() && !args.first().startsWith("--"))
        rounds = std::max(1, args.takeFirst().toInt());
    auto option = [&](const QString& name, const QString& fallback = {}) {
        const int at = args.indexOf("--" + name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QString serviceUrl = option("service");
    core::setRegionalOverride(core::testRegional());
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    ScriptedServer server;
    {
        QFile ini(core::iniPath());
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        ini.write(QStringLiteral("[serverjson]\nhosts=%1\nnotoken=%2\nemail=%3\nnamadb=%4\n")
                      .arg(serviceUrl.isEmpty() ? server.url() : serviceUrl, option("token", "TOK"),
                           option("email", "a@b"), option("namadb", "X"))
                      .toUtf8());
    }
    QString village = QStringLiteral("D00001"), group = QStringLiteral("M0000001");
    std::function<void()> signOff;
    QString date = QStringLiteral("27/03/2024");
    if (!serviceUrl.isEmpty()) {
        try {
            // The shell's sign-in opens the session every later request carries.
            const QString user = option("user", "DEMO");
            const QString password = option("password", "demo");
            if (!signInToService(user, password, option("nokant"))) {
                std::fprintf(stderr, "sign-in refused\n");
                return 1;
            }
            signOff = [user, password] { signOffFromService(user, password); };
            inputUser = user;
            group = option("group", "BENCH100");
            date = option("date", QDate::currentDate().toString("dd/MM/yyyy"));
            village.clear();
            const core::Answer villages = ent::fetchJson(ent::path::setDesa);
            for (int i = 0; i < villages.count() && village.isEmpty(); ++i) {
                const QString id = villages.child(i).field("IDDESA").text();
                const core::Answer groups = ent::fetchJson(ent::path::setRumpun, {{"iddesa", id}});
                for (int g = 0; g < groups.count(); ++g)
                    if (groups.child(g).field("IDMAJELIS").text() == group) village = id;
            }
            if (village.isEmpty()) {
                std::fprintf(stderr, "no village holds group %s\n", qPrintable(group));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    server.reply("/inp_trans/set_desa.php", enttest::kVillages);
    server.reply("/inp_trans/set_rumpun.php", enttest::kGroups);
    server.reply("/inp_trans/set_kas.php", enttest::kCash);
    server.reply("/inp_trans/set_absen.php", enttest::kCodes);
    QStringList rows;
    for (int i = 1; i <= 100; ++i)
        rows << enttest::member(
            i, QStringLiteral("KELOMP=%1;SALSKR=100000;CRESKR=%2").arg(1 + i / 20).arg(i * 10));
    server.reply("/inp_trans/set_inptran.php", ('[' + rows.join(',') + ']').toStdString());
    server.reply("/notran.php", R"({"ONOTRAN":"000124032700009"})");
    for (const char* path :
         {"/inp_trans/post_mast.php", "/inp_trans/del_detl.php", "/inp_trans/post_detl.php",
          "/inp_trans/post_selesai.php", "/inp_trans/del_mast.php"})
        server.reply(path, "{}");
    if (serviceUrl.isEmpty()) inputUser = QStringLiteral("BENCH");
    int failures = 0;
    ui::setResponder([&](const ui::MessageRequest& box) {
        ++failures;
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return int(ui::Ok);
    });

    Tfrm_inp_trans entry;
    entry.show();
    app.processEvents();
    QString notran; // drawn by the first save, changed by every later one
    QObject::connect(entry.ed_notran, &QLineEdit::textChanged, [&](const QString& text) {
        if (!text.isEmpty() && notran.isEmpty()) notran = text;
    });
    // The header of a new transaction, or of the change of the one saved first.
    auto header = [&](bool change) {
        entry.lk_desa->setKeyValue(village);
        entry.lk_majelis->setKeyValue(group);
        entry.RxMemKas->setCurrentRow(0);
        entry.lk_Petugas->setKeyValue(entry.RxMemKas->text("kdtelr"));
        entry.ed_tglbyr->setText(date);
        entry.ed_notran->setText(change ? notran : QString());
    };
    // "Transaksi", then the grid painted.
    struct Load {
        double click = 0, painted = 0;
    };
    auto load = [&] {
        QElapsedTimer timer;
        timer.start();
        entry.btnAdd->click();
        Load times{msSince(timer), 0};
        app.processEvents();
        times.painted = msSince(timer);
        return times;
    };

    header(false);
    const Load firstLoad = load();
    const int members = entry.grid()->rowCount();
    if (members == 0) {
        std::fprintf(stderr, "the group has no members\n");
        return 1;
    }
    entry.btnSave->click(); // a new transaction: its number is drawn
    if (notran.isEmpty() || failures) {
        std::fprintf(stderr, "the first save failed\n");
        return 1;
    }

    std::vector<double> refill, loads, painted, change, floorSave, save;
    size_t requests = 0;
    for (int r = 0; r < rounds; ++r) {
        // Floor of a load: the rows the window has, filled again with the last answer.
        QElapsedTimer timer;
        timer.start();
        entry.grid()->load(entry.Rows, entry.ProgressBar);
        refill.push_back(msSince(timer));
        entry.grid()->clear(entry.ProgressBar);

        header(false);
        const Load times = load();
        loads.push_back(times.click);
        painted.push_back(times.painted);
        entry.btnCancel->click();
        header(true);
        entry.btnAdd->click();

        timer.restart();
        entry.grid()->row(members / 2).amount(ent::creskr)->setValue(500 + r);
        change.push_back(msSince(timer));

        // Floor of a save: its requests, one after the other, by the core web client.
        const core::QueryPairs master = entry.masterPairs();
        const std::vector<core::QueryPairs> lines = entry.memberLines(notran);
        timer.restart();
        ent::fetchJson(ent::path::postMast, master);
        ent::fetchJson(ent::path::delDetl, {{"notran", notran}});
        for (const core::QueryPairs& line : lines)
            ent::fetchJson(ent::path::postDetl, line);
        ent::fetchJson(ent::path::postSelesai,
                       {{"notran", notran}, {"jumlah", QString::number(lines.size())}});
        floorSave.push_back(msSince(timer));
        requests = lines.size() + 3;

        timer.restart();
        entry.btnSave->click();
        save.push_back(msSince(timer));
    }
    const double floorLoad = median(refill);
    std::printf("entry window against %s, %d members, median of %d rounds%s\n",
                serviceUrl.isEmpty() ? "a scripted loopback service" : qPrintable(serviceUrl),
                members, rounds, failures ? " (with errors)" : "");
    std::printf("  floor: refilling the %d rows it has, no request:   %8.1f ms\n", members,
                floorLoad);
    std::printf("  load of %d members into those rows (\"Transaksi\"): %8.1f ms  ratio x%.2f\n",
                members, median(loads), median(loads) / floorLoad);
    std::printf("    and the grid's first painting:                  %8.1f ms  ratio x%.2f\n",
                median(painted), median(painted) / floorLoad);
    std::printf("  first load in a new window (%4d controls built):  %8.1f ms  ratio x%.2f\n",
                members * 24, firstLoad.click, firstLoad.click / floorLoad);
    std::printf("    and the grid's first painting:                  %8.1f ms  ratio x%.2f\n",
                firstLoad.painted, firstLoad.painted / floorLoad);
    std::printf("  one cell change with row total and footer:        %8.2f ms\n", median(change));
    std::printf("  floor: the save's %zu requests one by one, core web client: %6.1f ms\n",
                requests, median(floorSave));
    std::printf("  save of %d rows (\"Simpan\", %zu requests):          %8.1f ms  ratio x%.2f\n",
                members, requests, median(save), median(save) / median(floorSave));
    ui::guarded(nullptr, [&] { ent::fetchJson(ent::path::delMast, {{"notran", notran}}); });
    if (signOff) ui::guarded(nullptr, signOff);
    return failures ? 1 : 0;
}
