#pragma once
// Requests written as the system's clients write them: every value percent-encoded,
// and the pairs of one member line in the order the entry window sends them. Shared by
// the tests and the benchmark of the web service.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace servicetest {

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline std::string percentEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "?key=value&..." with every value encoded.
inline std::string query(const Pairs& pairs) {
    std::string q;
    for (const auto& [key, value] : pairs)
        q += (q.empty() ? "?" : "&") + key + "=" + percentEncode(value);
    return q;
}

// The values of one member line; what is not set is sent as the entry grid sends an
// empty cell.
struct LineValues {
    std::string nourut, idanggota, nompyd, fldrop = "T", conbyr = "0";
    std::string creskr = "0", debskr = "0", cre4pr = "0", crekbj = "0", credpp = "0", crelwk = "0";
    std::string absens = "", ketera = "";
};

// The pairs of post_detl for one line of transaction `notran`.
inline Pairs linePairs(const std::string& notran, const LineValues& l) {
    return {{"notran", notran},   {"nourut", l.nourut}, {"idanggota", l.idanggota},
            {"crelwk", l.crelwk}, {"nompyd", l.nompyd}, {"fldrop", l.fldrop},
            {"creskr", l.creskr}, {"cre4pr", l.cre4pr}, {"crekbj", l.crekbj},
            {"credpp", l.credpp}, {"conbyr", l.conbyr}, {"crebuk", "0"},
            {"crebrc", "0"},      {"deblwk", "0"},      {"debskr", l.debskr},
            {"deb4pr", "0"},      {"debmgo", "0"},      {"debbrc", "0"},
            {"debmqs", "0"},      {"absens", l.absens}, {"ketera", l.ketera}};
}

} // namespace servicetest
