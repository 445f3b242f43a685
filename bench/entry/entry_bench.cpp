// wivsar-entry-bench [rounds]: prints the median times of building 100 member rows and
// showing the grid, of one cell change with its row total and footer, and of a 100-row
// save against a web service on the loopback interface.
#include <algorithm>
#include <cstdio>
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
#include "core/ui/lookup_combo.h"
#include "entry_fixture.h"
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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    core::setRegionalOverride(core::testRegional());
    ui::setResponder([](const ui::MessageRequest&) { return int(ui::Ok); });
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    ScriptedServer server;
    {
        QFile ini(core::iniPath());
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        ini.write(QStringLiteral("[serverjson]\nhosts=%1\nnotoken=TOK\nemail=a@b\nnamadb=X\n")
                      .arg(server.url())
                      .toUtf8());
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
    inputUser = QStringLiteral("BENCH");

    std::vector<double> build, loadOnly, change, save;
    for (int r = 0; r < rounds; ++r) {
        Tfrm_inp_trans entry;
        entry.show();
        app.processEvents();
        entry.lk_desa->setKeyValue("D00001");
        entry.lk_majelis->setKeyValue("M0000001");
        entry.lk_Petugas->setKeyValue("T0000001");
        entry.ed_tglbyr->setText("27/03/2024");

        QElapsedTimer timer;
        timer.start();
        entry.btnAdd->click();
        loadOnly.push_back(timer.nsecsElapsed() / 1e6);
        app.processEvents(); // lay out and paint the grid
        build.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        entry.grid()->row(50).amount(ent::debskr)->setValue(500 + r);
        change.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        entry.btnSave->click();
        save.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("entry grid, median of %d rounds\n", rounds);
    std::printf("  build 100 member rows (2,400 controls) and show: %8.1f ms\n", median(build));
    std::printf("    of which the request and building the cells:    %8.1f ms\n", median(loadOnly));
    std::printf("  one cell change with row total and footer:       %8.2f ms\n", median(change));
    std::printf("  save of 100 rows over loopback HTTP:              %8.1f ms\n", median(save));
    return 0;
}
