// The lines of a save as the service keeps them between its header and its completion:
// every check of a line against the group read with the header, and the whole checked at
// the completion. (Which session's save a request finds: save_hold_test.cpp.)
#include <gtest/gtest.h>

#include "lib/http_error.h"
#include "lib/open_save.h"

using namespace service;

namespace {

// Group G1: A with a running financing (A-01, 3 installments left) and a paid-off one,
// B with a financing awaiting disbursement, C with none. D is in group G2.
SaveGroup groupG1() {
    SaveGroup g;
    g.idmajelis = "G1";
    SaveGroup::Financing paidOff{"A-00", "2"};
    SaveGroup::Financing running{"A-01", "1", 1000000, 20000, 4000, 1000, 50000, 10000, 3};
    SaveGroup::Financing waiting{"B-01", "0", 2000000};
    g.members = std::make_shared<SaveGroup::Members>(
        SaveGroup::Members{{"A", {{paidOff, running}}}, {"B", {{waiting}}}, {"C", {}}});
    g.attendanceCodes = {"H", "S"};
    return g;
}

MemberLine line(int nourut, const char* idanggota) {
    MemberLine l;
    l.notran = "N1";
    l.nourut = nourut;
    l.idanggota = idanggota;
    l.fldrop = "T";
    return l;
}

// The group of a member outside G1: D is in G2, anyone else is unknown.
std::optional<QString> groupOf(const QString& idanggota) {
    if (idanggota == "D") return QString("G2");
    return std::nullopt;
}

// The status and message of keeping `l`, or 200 and "" when it is kept.
std::pair<int, std::string> keep(OpenSave& save, const MemberLine& l) {
    try {
        save.keep(l, groupOf);
        return {200, ""};
    } catch (const HttpError& e) {
        return {e.status(), e.what()};
    }
}

} // namespace

TEST(OpenSave, EveryLineIsCheckedAgainstTheGroupAndTheLinesHeld) {
    OpenSave save;
    SaveGroup g = groupG1();
    g.storedLines = {{1, "A"}, {2, "B"}}; // lines of the transaction before this save
    save.setGroup(g);
    ASSERT_TRUE(save.open());

    struct Case {
        const char* what;
        MemberLine line;
        int status;
        const char* message;
    };
    MemberLine badCode = line(3, "C");
    badCode.absens = "X";
    MemberLine othersFinancing = line(3, "C");
    othersFinancing.nompyd = "B-01";
    MemberLine dropWithout = line(3, "C");
    dropWithout.fldrop = "Y";
    MemberLine countWithout = line(3, "C");
    countWithout.conbyr = 1;
    const Case cases[] = {
        {"attendance code", badCode, 400,
         "Kode absen X tidak dikenal; pilih kode absen dari daftar. (kunci absens)"},
        {"unknown member", line(3, "Z"), 400,
         "Anggota Z tidak dikenal; muat ulang anggota lalu simpan lagi. (kunci idanggota)"},
        {"member of another group", line(3, "D"), 400,
         "Anggota D bukan anggota rembug G1; muat ulang anggota lalu simpan lagi. (kunci "
         "idanggota)"},
        {"line of another member", line(1, "C"), 400,
         "Baris 1 milik anggota A; muat ulang anggota lalu simpan lagi. (kunci nourut)"},
        {"member on another line", line(3, "B"), 400,
         "Anggota B sudah ada di baris 2; muat ulang anggota lalu simpan lagi. (kunci idanggota)"},
        {"financing of another member", othersFinancing, 400,
         "Pembiayaan B-01 bukan milik anggota C; muat ulang anggota lalu simpan lagi. (kunci "
         "nompyd)"},
        {"disbursement without financing", dropWithout, 400,
         "Anggota C tidak punya pembiayaan yang menunggu droping; hapus centang droping. (kunci "
         "fldrop)"},
        {"installments without financing", countWithout, 400,
         "Anggota C tidak punya pembiayaan berjalan; kosongkan jumlah angsuran. (kunci conbyr)"},
        {"a stored line sent again", line(1, "A"), 200, ""},
        {"a new line", line(3, "C"), 200, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keep(save, c.line), std::make_pair(c.status, std::string(c.message))) << c.what;

    // Once the stored lines are cleared, their numbers and members are free again.
    save.clearLines();
    EXPECT_EQ(keep(save, line(1, "C")).first, 200);
    EXPECT_EQ(keep(save, line(2, "A")).first, 200);
    EXPECT_EQ(
        keep(save, line(3, "C")).second,
        "Anggota C sudah ada di baris 1; muat ulang anggota lalu simpan lagi. (kunci idanggota)");
    save.end();
    EXPECT_FALSE(save.open());
}

// The stored lines of a transaction saved again are read once a line needs them, which
// a save that clears them first never does; a read that fails changes nothing.
TEST(OpenSave, StoredLinesAreReadWhenALineNeedsThem) {
    for (const bool clearFirst : {false, true}) {
        OpenSave save;
        SaveGroup g = groupG1();
        g.storedRead = false;
        save.setGroup(g);
        if (clearFirst) save.clearLines();
        int reads = 0;
        auto kept = [&](const MemberLine& l, bool fail = false) {
            try {
                save.keep(l, groupOf, [&] {
                    ++reads;
                    if (fail) throw std::runtime_error("no database");
                    return std::map<int, QString>{{1, "A"}};
                });
                return std::string();
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        };
        if (clearFirst) {
            EXPECT_EQ(kept(line(1, "C")), "");
            EXPECT_EQ(reads, 0);
            continue;
        }
        EXPECT_EQ(kept(line(2, "A"), true), "no database");
        EXPECT_EQ(kept(line(2, "A")), "Anggota A sudah ada di baris 1; muat ulang anggota lalu "
                                      "simpan lagi. (kunci idanggota)");
        EXPECT_EQ(kept(line(2, "B")), "");
        EXPECT_EQ(reads, 2);
    }
}

TEST(OpenSave, WholeSaveIsCheckedWhenItsOldLinesWereCleared) {
    OpenSave save;
    SaveGroup g = groupG1();
    g.storedLines = {{1, "A"}};
    save.setGroup(g);
    ASSERT_EQ(keep(save, line(2, "B")).first, 200);
    // the stored line must be read with the kept ones
    EXPECT_FALSE(save.checkWhole("G1", 2));

    save.clearLines();
    ASSERT_EQ(keep(save, line(1, "A")).first, 200);
    ASSERT_EQ(keep(save, line(2, "B")).first, 200);
    try {
        save.checkWhole("G1", 3);
        ADD_FAILURE() << "a count that does not match";
    } catch (const HttpError& e) {
        EXPECT_EQ(std::string(e.what()), "Baris tersimpan (2) tidak sama dengan jumlah anggota "
                                         "(3); simpan lagi. (kunci jumlah)");
    }
    EXPECT_TRUE(save.checkWhole("G1", 2));

    // A header sent again for another group: the earlier lines no longer fit.
    SaveGroup other;
    other.idmajelis = "G2";
    other.members = std::make_shared<SaveGroup::Members>(SaveGroup::Members{{"D", {}}});
    save.setGroup(other);
    try {
        save.checkWhole("G2", 2);
        ADD_FAILURE() << "lines of another group";
    } catch (const HttpError& e) {
        EXPECT_EQ(std::string(e.what()), "Anggota A bukan anggota rembug G2; muat ulang anggota "
                                         "lalu simpan lagi. (baris nourut 1)");
    }
    // a header changed outside this save is read from the database
    EXPECT_FALSE(save.checkWhole("G1", 2));
}
