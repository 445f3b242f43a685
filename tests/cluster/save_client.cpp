// One desktop of the cluster test, in a process of its own as a desktop is: signs in
// through the web service (nginx) with the system's own web client, loads a group and
// saves transactions of it with the save runner, new ones and then changes of them, as
// the entry window does. Reports on standard output, a line each:
//   SAVED notran tag     a save completed
//   RESENT notran runs   that save was sent again whole (runs in all)
//   MID notran           paused in the middle of a save (--pause-at), until a line
//                        arrives on standard input
//   DONE                 every save completed (exit 0); FAILED message otherwise (exit 1)
//
//   wivsar-cluster-client --hosts URL --token T --email E --user U --namadb NAMADB
//                         [--transactions 3] [--rounds 3] [--pause-at T]
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cluster_saves.h"
#include "core/answer.h"
#include "core/error.h"
#include "core/ini_file.h"
#include "core/save_runner.h"
#include "core/web_client.h"
#include "modules/ent_setoran/requests.h"
#include "requests.h"

namespace {

void say(const std::string& line) {
    std::cout << line << std::endl; // flushed: the test reads it as it comes
}

core::Answer request(const QString& path, const core::QueryPairs& pairs, bool withNamadb = true) {
    return core::fetchJson(path, pairs, withNamadb);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString hosts, token, email, user, namadb;
    int client = 0, transactions = 3, rounds = 3, pauseAt = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == "--hosts")
            hosts = value;
        else if (key == "--token")
            token = value;
        else if (key == "--email")
            email = value;
        else if (key == "--user")
            user = value;
        else if (key == "--namadb")
            namadb = value;
        else if (key == "--client")
            client = value.toInt();
        else if (key == "--transactions")
            transactions = value.toInt();
        else if (key == "--rounds")
            rounds = value.toInt();
        else if (key == "--pause-at")
            pauseAt = value.toInt();
    }
    QTemporaryDir folder;
    core::setProgramFolder(folder.path());
    core::IniFile ini;
    ini.writeString("serverjson", "hosts", hosts);
    ini.writeString("serverjson", "notoken", token);
    ini.writeString("serverjson", "email", email);
    ini.writeString("serverjson", "namadb", namadb);
    try {
        const core::QueryPairs signIn{{"userid", user}, {"paswrd", "demo"}};
        core::QueryPairs check = signIn;
        check.emplace_back("nokant", "0001");
        if (!request("/login/cek_user.php", check, false).field("ada").boolean())
            throw core::Error(QStringLiteral("sign-in refused"));
        core::QueryPairs on = signIn;
        on.insert(on.end(), {{"signos", "Y"}, {"nokant", "0001"}});
        request("/login/upd_signos.php", on, false);
        const core::Answer rows = request(ent::path::setInptran, {{"iddesa", "D00001"},
                                                                  {"idmajelis", "M0000001"},
                                                                  {"notran", ""},
                                                                  {"tgltra", "03/27/2024"}});
        std::vector<QString> notran(static_cast<size_t>(transactions));
        for (int round = 0; round < rounds; ++round)
            for (int t = 0; t < transactions; ++t) {
                const std::string tag = clustertest::tagOf(client, t, round);
                QString& number = notran[size_t(t)];
                int runs = 0;
                core::runSave([&] {
                    ++runs;
                    if (number.isEmpty())
                        number = request(ent::path::notran, {}).field("ONOTRAN").text();
                    request(ent::path::postMast, {{"notran", number},
                                                  {"norefs", QString::fromStdString(tag)},
                                                  {"tglbyr", "03/27/2024"},
                                                  {"iddesa", "D00001"},
                                                  {"idmajelis", "M0000001"},
                                                  {"kdtelr", "T0000001"},
                                                  {"idinpt", user}});
                    request(ent::path::delDetl, {{"notran", number}});
                    std::vector<core::QueryPairs> lines;
                    for (int i = 0; i < rows.count(); ++i) {
                        const core::Answer member = rows.child(i);
                        const int nourut = int(member.field("NOURUT").number());
                        servicetest::LineValues line{std::to_string(nourut),
                                                     member.field("IDANGGOTA").text().toStdString(),
                                                     ""};
                        line.creskr =
                            std::to_string(int(clustertest::depositOf(client, t, round, nourut)));
                        line.ketera = tag;
                        core::QueryPairs pairs;
                        for (const auto& [key, value] :
                             servicetest::linePairs(number.toStdString(), line))
                            pairs.emplace_back(QString::fromStdString(key),
                                               QString::fromStdString(value));
                        lines.push_back(std::move(pairs));
                    }
                    // the first line alone (the pause, when asked, comes after it), the
                    // others in flight as the entry window sends them
                    request(ent::path::postDetl, lines.front());
                    if (t == pauseAt && round == 0 && runs == 1) {
                        say("MID " + number.toStdString());
                        std::string go;
                        std::getline(std::cin, go);
                    }
                    core::fetchJsonInOrder(
                        ent::path::postDetl,
                        std::vector<core::QueryPairs>(lines.begin() + 1, lines.end()), true,
                        [](size_t, const core::Answer&) {});
                    request(ent::path::postSelesai,
                            {{"notran", number}, {"jumlah", QString::number(rows.count())}});
                });
                if (runs > 1) say("RESENT " + number.toStdString() + " " + std::to_string(runs));
                say("SAVED " + number.toStdString() + " " + tag);
            }
        say("DONE");
        return 0;
    } catch (const std::exception& e) {
        say(std::string("FAILED ") + e.what());
        return 1;
    }
}
