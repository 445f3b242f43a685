// Sign-in and session: offices, closed years, the user check, the menu, the sign-on
// flag, the user's branch, the office header and the branch's system date.
#include "branch_info.h"
#include "core/web_client.h"
#include "entry_store.h"
#include "http_error.h"
#include "json_values.h"
#include "service.h"

namespace service {
namespace {

using nlohmann::json;

QString userId(Context& c) {
    return c.params.code("userid", 10).toUpper();
}

// The answer made of a kept list, made once per reading of the list and kept alive
// with it.
template <typename List, typename Make>
json keptAnswer(Context& c, const List& list, Make makeRows) {
    if (!list) throw NotInMemory{};
    c.answer = std::shared_ptr<const std::string>(
        list, &list->answer([&](const auto& rows) { return toBody(makeRows(rows)); }));
    return nullptr;
}

json lisKantor(Context& c) {
    return keptAnswer(c, c.memoryOnly ? c.central.keptOfficeList() : c.central.officeList(),
                      [](const std::vector<Office>& offices) {
                          json rows = json::array();
                          for (const Office& o : offices)
                              rows.push_back({{"NOKANT", text(o.nokant)},
                                              {"NMKANT", text(o.nmkant)},
                                              {"NAMADB", text(o.namadb)}});
                          return rows;
                      });
}

json lisTahun(Context& c) {
    return keptAnswer(c, c.memoryOnly ? c.central.keptYearList() : c.central.yearList(),
                      [](const std::vector<QString>& years) {
                          json rows = json::array();
                          for (const QString& year : years)
                              rows.push_back({{"TAHUN", text(year)}});
                          return rows;
                      });
}

// The user check of the sign-in form; when every check of the form passes, it opens the
// session whose secret goes back in the session header.
json cekUser(Context& c) {
    const QString id = userId(c);
    const QString password = c.params.text("paswrd");
    const QString nokant = c.params.code("nokant", 4);
    auto user = c.signIn.verify(id, password, c.client);
    if (!user)
        return {
            {"ada", false}, {"signos", "T"}, {"nmuser", ""}, {"stuser", ""}, {"akskantor", "T"}};
    const bool access = !nokant.isEmpty() && c.central.hasOfficeAccess(id, nokant);
    if (access && user->stuser == QLatin1String("1") && user->signos == QLatin1String("T"))
        c.answerHeaders.emplace_back(core::kSessionHeader, c.sessions.open(id).toStdString());
    return {{"ada", true},
            {"signos", text(user->signos)},
            {"nmuser", text(user->nmuser)},
            {"stuser", text(user->stuser)},
            {"akskantor", access ? "Y" : "T"}};
}

json lisMenu(Context& c) {
    json rows = json::array();
    for (const MenuEntry& m : c.central.menu(userId(c)))
        rows.push_back(
            {{"KDMODL", m.kdmodl}, {"NMFUNG", text(m.nmfung)}, {"NMPROG", text(m.nmprog)}});
    return rows;
}

// The sign-on flag changes only with the user's own password: the shell sends it with
// every sign-on, sign-out and reset. Signing out (or resetting) ends the user's sessions.
json updSignos(Context& c) {
    const QString id = userId(c);
    const QString password = c.params.text("paswrd");
    const QString signos = c.params.flag("signos");
    const QString nokant = c.params.code("nokant", 4);
    if (!nokant.isEmpty() && !c.central.hasOffice(nokant))
        throw badRequest(
            QStringLiteral("Kantor %1 tidak dikenal; pilih kantor dari daftar. (kunci nokant)")
                .arg(nokant));
    if (!c.signIn.verify(id, password, c.client))
        throw HttpError(403, QStringLiteral("User ID atau password salah; periksa lalu ulangi."));
    if (!nokant.isEmpty() && !c.central.hasOfficeAccess(id, nokant))
        throw HttpError(403, QStringLiteral("User %1 tidak punya akses ke kantor %2: pilih "
                                            "kantor lain (nokant)")
                                 .arg(id, nokant));
    c.central.setSignOn(id, signos, nokant);
    if (signos == QLatin1String("T")) c.sessions.endAll(id);
    return {{"USERID", text(id)}, {"SIGNOS", text(signos)}};
}

json updUserCabang(Context& c) {
    Branch branch = c.branch();
    const QString id = userId(c);
    if (id != c.user().userid)
        throw HttpError(403,
                        QStringLiteral("Hanya pengguna yang sedang masuk yang dapat melakukannya; "
                                       "masuk lagi sebagai %1. (userid %1, sesi %2)")
                            .arg(id, c.user().userid));
    c.params.text("nmuser"); // the display name the shell echoes; the central one is kept
    auto user = c.central.user(id);
    if (!user)
        throw badRequest(
            QStringLiteral("Pengguna %1 tidak dikenal; hubungi pengelola sistem. (kunci userid)")
                .arg(id));
    c.central.setBranch(id, branch.namadb);
    registerBranchUser(c.pool(branch), id, user->nmuser);
    return {{"USERID", text(id)}, {"NAMADB", text(branch.namadb)}};
}

json dataKantorCabang(Context& c) {
    OfficeHeader h = officeHeader(c.pool(c.branch()));
    return json::array({{{"NMKANT", text(h.nmkant)},
                         {"ALAMT1", text(h.alamt1)},
                         {"ALAMT2", text(h.alamt2)},
                         {"NMLEMB", text(h.nmlemb)},
                         {"NOTELP", text(h.notelp)},
                         {"TGLSEK", dateText(h.tglsek)}}});
}

json setTanggal(Context& c) {
    return c.onBranchRead([](core::db::Transaction& tr, const Branch&) {
        return json{{"TGLSEK", dateText(branchDate(tr))}};
    });
}

} // namespace

void addLoginEndpoints(Routes& routes) {
    routes["/login/lis_kantor.php"] = lisKantor;
    routes["/login/lis_tahun.php"] = lisTahun;
    routes["/login/cek_user.php"] = cekUser;
    routes["/login/lis_menu.php"] = lisMenu;
    routes["/login/upd_signos.php"] = updSignos;
    routes["/login/upd_usercabang.php"] = updUserCabang;
    routes["/login/datakantorcabang.php"] = dataKantorCabang;
    routes["/login/set_tanggal.php"] = setTanggal;
}

} // namespace service
