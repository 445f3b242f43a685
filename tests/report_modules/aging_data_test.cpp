// The aging answer read into the window's values and RxMemData: types, widths, empty
// values, and an answer that cannot be read leaving the previous run's data.
#include <gtest/gtest.h>

#include "aging_data.h"
#include "core/error.h"
#include "core/regional.h"

using namespace rpt_umurtgk;

namespace {

// The first element carries values longer than their fields, numbers written as strings and an
// empty date; the second carries null and empty values. The extra top-level member other must be
// passed over.
const char* const kAnswer = R"({
  "tglsek": "10/12/2026", "nmlemb": "KOPERASI DELFUS SYARIAH", "nmkant": "KANTOR CABANG CIBINONG",
  "other": 1,
  "data": [
    {"KODE": "5X", "KETERA": "Macet", "PERCPP": 100, "NOMPYD": "010100000102XYZ", "NAMA": "SITI",
     "NAMAMAJELIS": "REMBUG MAWAR", "TGDROP": "02/01/2026", "TGJTMP": "13/03/2026", "TGBYAT": "",
     "SALPKK": "600000.5", "JWAKTU": 10, "CNTBYR": "4", "TOBAN": 400000, "TOTANG": 125000,
     "SWAKTU": "MINGGUAN", "HARTGK": 42, "CONTGK": 6},
    {"KODE": "1", "KETERA": "Lancar", "PERCPP": 1, "NOMPYD": "010100000201", "NAMA": "NUR",
     "NAMAMAJELIS": "REMBUG MELATI", "TGDROP": "16/03/2026", "TGJTMP": null, "TGBYAT": "16/03/2026",
     "SALPKK": 500000, "JWAKTU": 10, "CNTBYR": 0, "TOBAN": null, "TOTANG": "", "SWAKTU": "MGG",
     "HARTGK": 0, "CONTGK": 0}
  ]})";

// The rows use the field list from rxMemDataFields, so the widths and types the tests check come
// from those definitions.
struct AgingDataTest : ::testing::Test {
    // The override fixes the day-first date format the answers are written in.
    void SetUp() override { core::setRegionalOverride(core::testRegional()); }
    void TearDown() override { core::setRegionalOverride(std::nullopt); }
    AgingHeading heading;
    ui::MemTable rows{rxMemDataFields()};

    void load(const char* text) { loadAgingData(text, heading, rows); }
};

// Texts are cut to their field widths: KODE 5X becomes 5, the fifteen-character NOMPYD keeps
// twelve characters, and MINGGUAN becomes MINGG. Numbers given as strings read as numbers, dates
// are stored as day numbers that dateOf turns back into dates, and empty strings and nulls both
// leave the value invalid.
TEST_F(AgingDataTest, TypesWidthsAndEmptyValues) {
    load(kAnswer);
    EXPECT_EQ(core::dateOf(heading.tglsek), QDate(2026, 12, 10));
    EXPECT_EQ(heading.nmlemb, "KOPERASI DELFUS SYARIAH");
    EXPECT_EQ(heading.nmkant, "KANTOR CABANG CIBINONG");
    ASSERT_EQ(rows.rowCount(), 2);
    rows.setCurrentRow(0);
    EXPECT_EQ(rows.text("kode"), "5");
    EXPECT_EQ(rows.text("nompyd"), "010100000102");
    EXPECT_EQ(rows.text("swaktu"), "MINGG");
    EXPECT_DOUBLE_EQ(rows.number("salpkk"), 600000.5);
    EXPECT_EQ(rows.value("cntbyr").toInt(), 4);
    EXPECT_EQ(core::dateOf(rows.number("tgdrop")), QDate(2026, 1, 2));
    EXPECT_FALSE(rows.value("tgbyat").isValid());
    rows.setCurrentRow(1);
    EXPECT_FALSE(rows.value("tgjtmp").isValid());
    EXPECT_FALSE(rows.value("toban").isValid());
    EXPECT_FALSE(rows.value("totang").isValid());
    EXPECT_EQ(rows.text("ketera"), "Lancar");
}

// The list comes before the heading, elements carry members nobody reads (lists and
// objects too), and an answer written in a one-byte code page is read as Latin-1.
TEST_F(AgingDataTest, MembersInAnyOrderAndOthersPassedOver) {
    // The list comes first, the unknown members X and Y hold nested lists and objects, and other
    // holds its own data member that must not be taken for the list. NAMA contains one byte that
    // is not valid UTF-8, so the text is read as Latin-1.
    load("{\"data\": [{\"X\": {\"a\": [1, {\"b\": 2}]}, \"KODE\": \"2\", \"KETERA\": "
         "\"Kurang\", \"PERCPP\": 10, \"NOMPYD\": \"1\", \"NAMA\": \"S\xe9TI\", "
         "\"NAMAMAJELIS\": \"M\", \"TGDROP\": \"01/02/2026\", \"TGJTMP\": \"\", "
         "\"TGBYAT\": null, \"SALPKK\": 1.5, \"JWAKTU\": 1, \"CNTBYR\": 2, \"TOBAN\": 3, "
         "\"TOTANG\": 4, \"SWAKTU\": \"MGG\", \"HARTGK\": 5, \"CONTGK\": 6, \"Y\": []}], "
         "\"other\": {\"data\": 1}, \"tglsek\": \"03/02/2026\", \"nmlemb\": \"A\", "
         "\"nmkant\": \"B\"}");
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text("nama"), QString::fromLatin1("S\xe9TI"));
    EXPECT_EQ(rows.value("contgk").toInt(), 6);
    EXPECT_DOUBLE_EQ(rows.number("salpkk"), 1.5);
    EXPECT_EQ(core::dateOf(heading.tglsek), QDate(2026, 2, 3));
}

// A second load with an empty list removes all the earlier rows and takes the new heading.
TEST_F(AgingDataTest, AnEmptyListEmptiesTheRows) {
    load(kAnswer);
    load(R"({"tglsek": "01/02/2026", "nmlemb": "A", "nmkant": "B", "data": []})");
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(core::dateOf(heading.tglsek), QDate(2026, 2, 1));
    EXPECT_EQ(heading.nmkant, "B");
}

// Each case must throw core::Error and leave the two rows and the heading from the first load.
// Several cases hold a valid tglsek of 11/12/2026, yet the heading keeps 10/12/2026, so nothing is
// stored until the whole answer has been read. The refusals cover a duplicate data member, a
// missing nmkant, an element missing required members, and wrong value kinds.
TEST_F(AgingDataTest, AnUnreadableAnswerKeepsThePreviousData) {
    load(kAnswer);
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {
        {"a system date not written day first",
         R"({"tglsek": "2026-12-11", "nmlemb": "A", "nmkant": "B", "data": []})"},
        {"a system date that is no day",
         R"({"tglsek": "31/02/2026", "nmlemb": "A", "nmkant": "B", "data": []})"},
        {"no list", R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B"})"},
        {"a list that is no list",
         R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": 3})"},
        {"an element without a key",
         R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": [{"KODE": "1"}]})"},
        {"a number that is no number",
         R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": [{"KODE": "1",
          "KETERA": "L", "PERCPP": "satu", "NOMPYD": "1", "NAMA": "N", "NAMAMAJELIS": "M",
          "TGDROP": "", "TGJTMP": "", "TGBYAT": "", "SALPKK": 1, "JWAKTU": 1, "CNTBYR": 1,
          "TOBAN": 1, "TOTANG": 1, "SWAKTU": "MGG", "HARTGK": 1, "CONTGK": 1}]})"},
        {"a list as the answer", R"([{"tglsek": "11/12/2026"}])"},
        {"no JSON", R"({"tglsek": "11/12/2026", "data": [)"},
        {"an empty answer", ""},
        {"an element that is no object",
         R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": [1]})"},
        {"two lists", R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": [],
          "data": []})"},
        {"no office name", R"({"tglsek": "11/12/2026", "nmlemb": "A", "data": []})"},
        {"a list where a date should be",
         R"({"tglsek": "11/12/2026", "nmlemb": "A", "nmkant": "B", "data": [{"KODE": "1",
          "KETERA": "L", "PERCPP": 1, "NOMPYD": "1", "NAMA": "N", "NAMAMAJELIS": "M",
          "TGDROP": [1], "TGJTMP": "", "TGBYAT": "", "SALPKK": 1, "JWAKTU": 1, "CNTBYR": 1,
          "TOBAN": 1, "TOTANG": 1, "SWAKTU": "MGG", "HARTGK": 1, "CONTGK": 1}]})"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message, since all cases run in one test.
        SCOPED_TRACE(c.name);
        EXPECT_THROW(load(c.answer), core::Error);
        EXPECT_EQ(rows.rowCount(), 2);
        EXPECT_EQ(heading.nmlemb, "KOPERASI DELFUS SYARIAH");
        EXPECT_EQ(core::dateOf(heading.tglsek), QDate(2026, 12, 10));
    }
}

} // namespace
