// Prints the median times of building 100 member rows and showing the grid, of one cell
// change with its row total and footer, and of a 100-row save.
//
//   wivsar-entry-bench [rounds]
//       against a scripted web service on the loopback interface;
//   wivsar-entry-bench [rounds] --service URL --token T --email E --namadb DB --nokant N
//                      [--user DEMO --password demo --group BENCH100 --date dd/mm/yyyy]
//       against a running wivsar-service, signed in as the user, for the group (of 100
//       members, e.g. the one wivsar-service-bench adds to the first branch database).
//       The service gives one session at most 5 new numbers in 10 seconds: keep rounds
//       at 5 or below.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    return v[v.size() / 2];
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
    for (const char* path : {"/inp_trans/post_mast.php", "/inp_trans/del_detl.php",
                             "/inp_trans/post_detl.php", "/inp_trans/post_selesai.php"})
        server.reply(path, "{}");
    if (serviceUrl.isEmpty()) inputUser = QStringLiteral("BENCH");
    int failures = 0;
    ui::setResponder([&](const ui::MessageRequest& box) {
        ++failures;
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return int(ui::Ok);
    });
    int members = 0;

    std::vector<double> build, loadOnly, change, save;
    for (int r = 0; r < rounds; ++r) {
        Tfrm_inp_trans entry;
        entry.show();
        app.processEvents();
        entry.lk_desa->setKeyValue(village);
        entry.lk_majelis->setKeyValue(group);
        entry.RxMemKas->setCurrentRow(0);
        entry.lk_Petugas->setKeyValue(entry.RxMemKas->text("kdtelr"));
        entry.ed_tglbyr->setText(date);

        QElapsedTimer timer;
        timer.start();
        entry.btnAdd->click();
        loadOnly.push_back(timer.nsecsElapsed() / 1e6);
        app.processEvents(); // lay out and paint the grid
        build.push_back(timer.nsecsElapsed() / 1e6);

        members = entry.grid()->rowCount();
        if (members == 0) {
            std::fprintf(stderr, "the group has no members\n");
            return 1;
        }
        timer.restart();
        entry.grid()->row(members / 2).amount(ent::creskr)->setValue(500 + r);
        change.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        entry.btnSave->click();
        save.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("entry grid against %s, %d members, median of %d rounds%s\n",
                serviceUrl.isEmpty() ? "a scripted loopback service" : qPrintable(serviceUrl),
                members, rounds, failures ? " (with errors)" : "");
    std::printf("  load the rows (%4d controls) and show:          %8.1f ms\n", members * 24,
                median(build));
    std::printf("    of which the request and building the cells:    %8.1f ms\n", median(loadOnly));
    std::printf("  one cell change with row total and footer:       %8.2f ms\n", median(change));
    std::printf("  save of every row, completing request included:  %8.1f ms\n", median(save));
    if (signOff) ui::guarded(nullptr, signOff);
    return failures ? 1 : 0;
}
