#pragma once
// The requests of a save as the entry window sends them, over one client (and so one
// session): number, header, removal of the old lines, the lines, the completing request.
#include <string>
#include <vector>

#include "service_fixture.h"

namespace servicetest {

// The members of group M0000001 that a load lists (SITI, RINA and DEWI; LENA has left),
// one line each, with `tag` as the remark of every line.
inline std::vector<LineValues> threeMembers(const std::string& tag = "") {
    std::vector<LineValues> lines{
        {"1", "0000000001", ""}, {"2", "0000000002", ""}, {"3", "0000000003", ""}};
    for (LineValues& l : lines)
        l.ketera = tag;
    return lines;
}

// How many of the answers of /notran.php issued a number; every other one must be the
// refusal at the limit of unused numbers.
inline int issuedWithinTheUnusedLimit(const std::vector<Reply>& replies) {
    int issued = 0;
    for (const Reply& r : replies) {
        if (r.status == 200) {
            ++issued;
            continue;
        }
        EXPECT_EQ(r.status, 429);
        EXPECT_NE(r.body.value("error", "").find("belum dipakai"), std::string::npos)
            << r.body.dump();
    }
    return issued;
}

class Saver {
  public:
    Saver(Client& client, std::string namadb) : client_(client), namadb_(std::move(namadb)) {}

    Reply call(const std::string& path, Pairs pairs) {
        pairs.insert(pairs.begin(), {"namadb", namadb_});
        return client_.get(path, pairs);
    }
    std::string number() { return call("/notran.php", {}).body.value("ONOTRAN", ""); }
    Reply postHeader(const std::string& notran, const std::string& user,
                     const std::string& norefs = "REF-1", const std::string& tglbyr = "03/26/2024",
                     const std::string& idmajelis = "M0000001") {
        return call("/inp_trans/post_mast.php", {{"notran", notran},
                                                 {"norefs", norefs},
                                                 {"tglbyr", tglbyr},
                                                 {"iddesa", "D00001"},
                                                 {"idmajelis", idmajelis},
                                                 {"kdtelr", "T0000001"},
                                                 {"idinpt", user}});
    }
    int header(const std::string& notran, const std::string& user,
               const std::string& norefs = "REF-1", const std::string& tglbyr = "03/26/2024",
               const std::string& idmajelis = "M0000001") {
        return postHeader(notran, user, norefs, tglbyr, idmajelis).status;
    }
    int clearLines(const std::string& notran) {
        return call("/inp_trans/del_detl.php", {{"notran", notran}}).status;
    }
    int line(const std::string& notran, const LineValues& l) {
        return call("/inp_trans/post_detl.php", linePairs(notran, l)).status;
    }
    int complete(const std::string& notran, size_t lines) {
        return call("/inp_trans/post_selesai.php",
                    {{"notran", notran}, {"jumlah", std::to_string(lines)}})
            .status;
    }
    // The whole save; the status of the first request that failed, or 200.
    int save(const std::string& user, const std::vector<LineValues>& lines, std::string& notran,
             const std::string& norefs = "REF-1") {
        if (notran.empty()) notran = number();
        if (int s = header(notran, user, norefs); s != 200) return s;
        if (int s = clearLines(notran); s != 200) return s;
        for (const LineValues& l : lines)
            if (int s = line(notran, l); s != 200) return s;
        return complete(notran, lines.size());
    }
    nlohmann::json list(const std::string& user, const std::string& iddesa = "%") {
        return call("/inp_trans/set_mast.php", {{"idinpt", user}, {"iddesa", iddesa}}).body;
    }

  private:
    Client& client_;
    std::string namadb_;
};

} // namespace servicetest
