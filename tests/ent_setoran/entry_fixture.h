#pragma once
// What every window test of the entry module shares: a program folder with wivsar.ini
// pointing at a scripted web service that records every request line, the standard
// answers of the twelve endpoints, and a responder that records and answers message boxes.
#include <memory>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/scripted_server.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/dialogs.h"

namespace enttest {

inline const char* kVillages =
    R"([{"IDDESA":"D00001","NAMADESA":"SUKAMAJU"},{"IDDESA":"D00002","NAMADESA":"MEKARSARI"}])";
inline const char* kGroups =
    R"([{"IDMAJELIS":"M0000001","NAMAMAJELIS":"MAWAR"},{"IDMAJELIS":"M0000002","NAMAMAJELIS":"MELATI"}])";
inline const char* kCash = R"([{"KDTELR":"T0000001","NMTELR":"KAS PETUGAS ANI"}])";
inline const char* kCodes = R"([{"KODE":"H","KETERA":"HADIR"},{"KODE":"S","KETERA":"SAKIT"}])";
inline const char* kList =
    R"([{"NOTRAN":"000124032700001","NOREFS":"REF1","TGLTRA":"2024-03-27","TGLBYR":"2024-03-26",
         "IDDESA":"D00001","IDMAJELIS":"M0000001","NAMAMAJELIS":"MAWAR","KDTELR":"T0000001",
         "NMTELR":"KAS PETUGAS ANI","DEBDRP":1234000.6,"DEBET":0,"KREDIT":2000},
        {"NOTRAN":"000124032700002","NOREFS":"","TGLTRA":"2024-03-27","TGLBYR":"2024-03-27",
         "IDDESA":"D00002","IDMAJELIS":"M0000003","NAMAMAJELIS":"ANGGREK","KDTELR":"T0000001",
         "NMTELR":"KAS PETUGAS ANI","DEBDRP":567,"DEBET":0,"KREDIT":"500"}])";

// The fixed pairs of every request with the ini file below.
inline const QString kFixed =
    QStringLiteral("token=TOK&email=adm%40delfus.id&namadb=Cabang%2FDB0001.FDB");

// A member row as set_inptran answers it; `extra` replaces values: "KELOMP=2;FLVISB=\"Y\"".
QString member(int nourut, const QString& extra = {});
// A JSON array of `count` members, all of sub-group 1.
QString members(int count);

class EntryTest : public QObject {
    Q_OBJECT
  protected:
    ScriptedServer server;
    std::unique_ptr<QTemporaryDir> folder;
    QList<ui::MessageRequest> boxes;
    int answer = ui::Yes;

    void writeIni(const QString& namadb = QStringLiteral("Cabang/DB0001.FDB")) {
        QFile file(core::iniPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        file.write(
            QStringLiteral("[serverjson]\nhosts=%1\nnotoken=TOK\nemail=adm@delfus.id\nnamadb=%2\n")
                .arg(server.url(), namadb)
                .toUtf8());
    }
    // The request lines sent, each as "path?query".
    QStringList sent() { return server.targets(); }
    QString line(const QString& path, const QString& pairs = {}) const {
        return path + '?' + kFixed + pairs;
    }
    void standardReplies() {
        server.reply("/inp_trans/set_desa.php", kVillages);
        server.reply("/inp_trans/set_rumpun.php", kGroups);
        server.reply("/inp_trans/set_kas.php", kCash);
        server.reply("/inp_trans/set_absen.php", kCodes);
        server.reply("/inp_trans/set_mast.php", kList);
        server.reply("/inp_trans/set_inptran.php", members(3).toStdString());
        server.reply("/cek_closing.php", R"({"STPROS":"0"})");
        server.reply("/notran.php", R"({"ONOTRAN":"000124032700009"})");
        for (const char* path :
             {"/inp_trans/del_mast.php", "/inp_trans/post_mast.php", "/inp_trans/del_detl.php",
              "/inp_trans/post_detl.php", "/inp_trans/post_selesai.php"})
            server.reply(path, "{}");
    }

    void initFixture() {
        core::setRegionalOverride(core::testRegional());
        ui::setResponder([this](const ui::MessageRequest& request) {
            boxes << request;
            return request.buttons & answer ? answer : int(ui::Ok);
        });
        folder = std::make_unique<QTemporaryDir>();
        core::setProgramFolder(folder->path());
        writeIni();
        server.reset();
        standardReplies();
        boxes.clear();
        answer = ui::Yes;
    }
    void cleanupFixture() {
        ui::setResponder({});
        core::setProgramFolder({});
        folder.reset();
    }
};

// Runs `check` on the modal window of class W once it is shown, then closes it.
template <class W, class F> void whenShown(F check, int attempts = 200) {
    QTimer::singleShot(10, qApp, [check, attempts] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            if (attempts > 0) whenShown<W>(check, attempts - 1);
            return;
        }
        check(*window);
        window->close();
    });
}

} // namespace enttest
