/*
 * Checks how core::Answer reads a JSON reply from the web service: parse takes the text and,
 * optionally, the path it came from, then child, field, text, number, date and boolean walk and
 * convert it. Failures must surface as core::AnswerError or core::ConvertError whose messages name
 * that path and the member route, such as [1].TAHUN. The tests also fix the loose readings:
 * numbers sent as text, a decimal comma, null as empty text or 0, field on a list yielding the
 * list, and a byte that is not UTF-8 read as Latin-1. A sweep over cut-off replies checks that
 * nothing outside these errors escapes.
 */
#include <string>

#include "core/answer.h"
#include "core/error.h"
#include "test_support.h"

namespace {

using core::Answer;

class AnswerTest : public CoreTest {};

// The first office sends KDMODL and SALDO as numbers and NAMADB as null. The second sends them as
// text, with SALDO using a decimal comma, and adds TGLSEK, so it has six members against the
// first's five.
const char* const kOffices = R"([
  {"NOKANT": "0001", "NMKANT": "Kantor Pusat", "NAMADB": null, "KDMODL": 3, "SALDO": 1234.5},
  {"NOKANT": "0002", "NMKANT": "Cabang Bogor", "NAMADB": "Cabang/bgr.fdb", "KDMODL": "3",
   "SALDO": "1234,5", "TGLSEK": "2026-04-03"}
])";

TEST_F(AnswerTest, ReadsListsAndObjects) {
    // The second argument is the source path that every error message from this answer quotes.
    const Answer answer = Answer::parse(kOffices, "/login/lis_kantor.php");
    ASSERT_TRUE(answer.isArray());
    ASSERT_EQ(answer.count(), 2);
    const Answer second = answer.child(1);
    EXPECT_TRUE(second.isObject());
    // On an object, count is its number of members.
    EXPECT_EQ(second.count(), 6);
    EXPECT_EQ(second.field("NMKANT").text(), "Cabang Bogor");
    EXPECT_TRUE(second.has("NAMADB"));
    EXPECT_FALSE(second.has("nmkant"));                           // keys match exactly
    EXPECT_EQ(answer.child(0).field("NAMADB").text(), QString()); // null reads as empty text
    EXPECT_TRUE(answer.child(0).field("NAMADB").isNull());
    EXPECT_EQ(second.field("TGLSEK").date(), 46115);
}

TEST_F(AnswerTest, NumbersAsTextAndTextAsNumbers) {
    // Without a source path; none of these reads is expected to fail.
    const Answer answer = Answer::parse(kOffices);
    // A group number sent as a number and one sent as text read the same.
    EXPECT_EQ(answer.child(0).field("KDMODL").text(), "3");
    EXPECT_EQ(answer.child(1).field("KDMODL").text(), "3");
    // A number read as text prints with a decimal point, whatever the server sent.
    EXPECT_EQ(answer.child(0).field("SALDO").text(), "1234.5");
    EXPECT_EQ(answer.child(0).field("SALDO").number(), 1234.5);
    // The text "1234,5" reads as 1234.5, so a comma in a number sent as text is taken as the
    // decimal separator.
    EXPECT_EQ(answer.child(1).field("SALDO").number(), 1234.5);
    EXPECT_EQ(answer.child(1).field("KDMODL").number(), 3);
    EXPECT_EQ(answer.child(0).field("NAMADB").number(), 0);
    // text prints a double without its last-digit noise: 0.30000000000000004 reads as "0.3".
    EXPECT_EQ(Answer::parse("0.30000000000000004").text(), "0.3");
}

TEST_F(AnswerTest, Booleans) {
    const Answer answer = Answer::parse(R"({"ada": true, "signos": false, "nmuser": "true"})");
    EXPECT_TRUE(answer.field("ada").boolean());
    EXPECT_FALSE(answer.field("signos").boolean());
    // JSON true and false read as text come out capitalised; the string "true" is no boolean, and
    // boolean raises on it.
    EXPECT_EQ(answer.field("ada").text(), "True");
    EXPECT_EQ(answer.field("signos").text(), "False");
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.field("nmuser").boolean(); }),
              "the answer: nmuser is a text, not true or false");
}

TEST_F(AnswerTest, FieldOnAListYieldsTheList) {
    // field on a list does not look into the rows; it returns the whole list unchanged.
    const Answer answer = Answer::parse(kOffices);
    const Answer same = answer.field("NOKANT");
    EXPECT_TRUE(same.isArray());
    EXPECT_EQ(same.count(), 2);
    EXPECT_EQ(same.child(0).field("NOKANT").text(), "0001");
}

TEST_F(AnswerTest, ErrorsNameTheSourceAndTheMember) {
    const Answer answer = Answer::parse(kOffices, "/login/lis_kantor.php");
    // The message names the route from the root, row index first, then the member.
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.child(1).field("TAHUN"); }),
              "the answer of /login/lis_kantor.php has no member [1].TAHUN");
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.child(5); }),
              "List index out of bounds (5) in the answer of /login/lis_kantor.php");
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.child(-1); }),
              "List index out of bounds (-1) in the answer of /login/lis_kantor.php");
    EXPECT_EQ(messageOf<core::AnswerError>(
                  [&] { Answer::parse("[]", "/login/datakantorcabang.php").child(0); }),
              "List index out of bounds (0) in the answer of /login/datakantorcabang.php");
    // Asking a member of a text fails, and the message also says which step of the route was a
    // text.
    EXPECT_EQ(
        messageOf<core::AnswerError>([&] { answer.child(0).field("NMKANT").field("X"); }),
        "the answer of /login/lis_kantor.php has no member [0].NMKANT.X: [0].NMKANT is a text");
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.child(0).field("NMKANT").number(); }),
              "the answer of /login/lis_kantor.php: [0].NMKANT is not a number ('Kantor Pusat')");
    EXPECT_EQ(messageOf<core::AnswerError>([&] { answer.child(0).child(0); }),
              "the answer of /login/lis_kantor.php: [0] is an object, not a list");
    // A failed date conversion raises ConvertError rather than AnswerError, yet still names the
    // route and the source.
    EXPECT_EQ(messageOf<core::ConvertError>([&] { answer.child(0).field("NMKANT").date(); }),
              "'Kantor Pusat' is not a valid date ([0].NMKANT in the answer of "
              "/login/lis_kantor.php)");
}

TEST_F(AnswerTest, UnreadableAnswersRaiseErrors) {
    EXPECT_EQ(
        messageOf<core::AnswerError>([] { Answer::parse("<html>Not Found</html>", "/x.php"); }),
        "the answer of /x.php is not valid JSON: <html>Not Found</html>");
    EXPECT_EQ(messageOf<core::AnswerError>([] { Answer::parse("", "/x.php"); }),
              "the answer of /x.php is empty, not JSON");
    EXPECT_EQ(messageOf<core::AnswerError>([] { Answer::parse("[{\"A\": 1},", "/x.php"); }),
              "the answer of /x.php is not valid JSON: [{\"A\": 1},");
    // A hundred thousand opening brackets are refused with a message of their own.
    EXPECT_EQ(
        messageOf<core::AnswerError>([] { Answer::parse(std::string(100000, '['), "/x.php"); }),
        "the answer of /x.php is nested too deeply to be read");
}

// Every cut-off piece of a real answer either parses or raises a core error, and whatever
// parses can be walked with every reading operation without anything else escaping.
TEST_F(AnswerTest, CutOffAnswersNeverEscapeAsAnythingElse) {
    const std::string full = kOffices;
    int parsed = 0, readErrors = 0;
    // Every prefix is tried, from the empty string up to the whole reply.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        try {
            const Answer answer = Answer::parse(full.substr(0, length), "/x.php");
            ++parsed;
            // i runs from one before the first row to one past the last. On the whole reply that
            // is four indices times five keys, twenty reads, and each read stops at its first
            // failing call.
            for (int i = -1; i <= answer.count(); ++i) {
                for (const char* key : {"NOKANT", "SALDO", "NAMADB", "TGLSEK", "none"}) {
                    try {
                        const Answer value = answer.child(i).field(key);
                        value.text();
                        value.number();
                        value.date();
                    } catch (const core::Error&) {
                        ++readErrors;
                    }
                }
            }
        } catch (const core::AnswerError&) {
        }
    }
    EXPECT_EQ(parsed, 1); // only the whole text is JSON
    // Two rows out of range (10), missing members (3), texts that are no number or date (4).
    EXPECT_EQ(readErrors, 17);
}

TEST_F(AnswerTest, TextInACodePageIsReadAsLatin1) {
    // "\xE9" is a lone byte that is not valid UTF-8; it must read as the Latin-1 é. The next check
    // expects the same text from the UTF-8 form.
    const Answer answer = Answer::parse("{\"NAMA\": \"Jos\xE9\"}");
    EXPECT_EQ(answer.field("NAMA").text(), QString::fromUtf8("Jos\u00e9"));
    EXPECT_EQ(Answer::parse("{\"NAMA\": \"Jos\u00e9\"}").field("NAMA").text(),
              QString::fromUtf8("Jos\u00e9"));
}

TEST_F(AnswerTest, ScalarsAndCopiesOutliveTheirParent) {
    // kept is reassigned a nested child of root, and root's scope ends before kept is read.
    Answer kept = Answer::parse("[1]");
    {
        const Answer root = Answer::parse(R"({"A": {"B": [null, "x"]}})");
        kept = root.field("A").field("B").child(1);
    }
    EXPECT_EQ(kept.text(), "x");
    // A scalar counts as holding no children.
    EXPECT_EQ(Answer::parse("5").count(), 0);
    // text of a list gives its compact JSON.
    EXPECT_EQ(Answer::parse(R"({"A":[1,2]})").field("A").text(), "[1,2]");
}

} // namespace
