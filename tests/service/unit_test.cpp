// Value parsing, password hashes and the command line of the web service.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <httplib.h>
#include <sodium.h>

#include "core/error.h"
#include "lib/client_address.h"
#include "lib/config.h"
#include "lib/json_text.h"
#include "lib/params.h"
#include "lib/password.h"
#include "lib/service.h"

using namespace service;

// One date text, whether parseMonthDayYear must accept it, and the date it must give then; refused
// cases leave date default and it is never compared.
struct DateCase {
    const char* text;
    bool ok;
    QDate date;
};

// Taken together, the cases require month first, one or two digits each for month and day, a
// four-digit year and one separator kind throughout, '/', '-' or '.': "27/03/2024" has no month
// 27, "02/30/2024" names no real day, "03/27-2024" mixes separators and "03/27/24" has a two-digit
// year.
TEST(ServiceValues, MonthDayYearDates) {
    const DateCase cases[] = {
        {"03/27/2024", true, QDate(2024, 3, 27)},
        {"3/7/2024", true, QDate(2024, 3, 7)},
        {"03-27-2024", true, QDate(2024, 3, 27)},
        {"03.27.2024", true, QDate(2024, 3, 27)},
        {"27/03/2024", false, {}},
        {"02/30/2024", false, {}},
        {"03/27-2024", false, {}},
        {"2024-03-27", false, {}},
        {"", false, {}},
        {"03/27/24", false, {}},
    };
    // The parsed date is compared only when the parse must succeed; what date holds after a
    // refusal is left untested.
    for (const auto& c : cases) {
        QDate date;
        EXPECT_EQ(parseMonthDayYear(c.text, date), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// The cases require either '.' or ',' as the decimal mark but no thousands mark ("1,234.5"), no
// exponent, no "nan", digits on both sides of the mark ("12." and ".5"), at most 15 digits before
// the mark (16 refused) and at most 10 after (11 refused).
TEST(ServiceValues, AmountsWithPointOrComma) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},
        {"500", true, 500},
        {"12.5", true, 12.5},
        {"12,5", true, 12.5},
        {"-3", true, -3},
        {"1,234.5", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"1e5", false, 0},
        {"nan", false, 0},
        {"12.", false, 0},
        // blanks around, digits counted, only ASCII digits
        {" 7,25 ", true, 7.25},
        {"\xC2\xA0"
         "8",
         false, 0}, // a no-break space is no blank
        {"- 3", false, 0},
        {".5", false, 0},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", false, 0},
        {"1.1234567891", true, 1.1234567891},
        {"1.12345678912", false, 0},
        {"\xD9\xA1\xD9\xA2", false, 0}, // Arabic-Indic digits
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1, which no accepted case expects, a parse that reports success without
        // writing the value fails the comparison.
        double value = -1;
        EXPECT_EQ(parseAmount(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

// A request's values as the endpoints read them: the first of a key sent twice, amounts
// and whole numbers as sent, each refusal naming its key.
TEST(ServiceValues, RequestValuesAsTheEndpointsReadThem) {
    // "nourut" is sent twice; the endpoints read the first value, 2, so the later "x", which would
    // be refused, is never looked at.
    httplib::Request request;
    request.params = {{"nourut", "2"},
                      {"nourut", "x"},
                      {"crelwk", " 1250,5 "},
                      {"creskr", "-1"},
                      {"conbyr", " 007 "},
                      {"jumlah", "1234567890"},
                      {"absens", "1 2"},
                      {"deblwk", "0.00000000001"},
                      {"debskr", "\t5"},
                      {"ketera", "a\x01"
                                 "b"}};
    // wholeNumber drops blanks around the digits, " 007 " giving 7, and amount drops them too, "
    // 1250,5 " giving 1250.5; a leading tab is no blank but a control character, as the debskr
    // refusal shows.
    const Params params(request);
    EXPECT_EQ(params.wholeNumber("nourut"), 2);
    EXPECT_EQ(params.wholeNumber("conbyr"), 7);
    EXPECT_DOUBLE_EQ(params.amount("crelwk"), 1250.5);
    // Each key that must be refused, the whole message its exception must carry, and which reader
    // is used; "missing" is absent from the request and gets the incomplete-request message.
    const struct {
        const char* key;
        const char* refusal;
        bool amount; // else a whole number
    } refused[] = {
        {"creskr",
         "Jumlah tidak boleh kurang dari nol; perbaiki lalu ulangi. (kunci creskr: jumlah tidak di "
         "bawah nol)",
         true},
        {"deblwk",
         "Jumlah tidak boleh kurang dari nol; perbaiki lalu ulangi. (kunci deblwk: jumlah tidak di "
         "bawah nol)",
         true},
        {"debskr",
         "Isian memuat karakter yang tidak sah; perbaiki lalu ulangi. (kunci debskr: UTF-8 tidak "
         "sah atau karakter kendali)",
         true},
        {"missing", "Data permintaan tidak lengkap; ulangi dari program. (kunci missing tidak ada)",
         true},
        {"jumlah",
         "Isian harus bilangan bulat; perbaiki lalu ulangi. (kunci jumlah: bilangan bulat)", false},
        {"absens",
         "Isian harus bilangan bulat; perbaiki lalu ulangi. (kunci absens: bilangan bulat)", false},
        {"ketera",
         "Isian memuat karakter yang tidak sah; perbaiki lalu ulangi. (kunci ketera: UTF-8 tidak "
         "sah atau karakter kendali)",
         false},
    };
    // Reaching ADD_FAILURE means the value was accepted; the message is compared whole, so any
    // change of wording in Params breaks this test.
    for (const auto& r : refused) {
        try {
            if (r.amount)
                params.amount(r.key);
            else
                params.wholeNumber(r.key);
            ADD_FAILURE() << r.key << " was taken";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), r.refusal);
        }
    }
}

// An amount the amount columns cannot hold as sent (more than 15 significant digits) is
// refused naming its key, rather than stored rounded.
TEST(ServiceValues, AmountsAreHeldToWhatTheColumnsKeep) {
    // Digits are counted from the first nonzero to the last nonzero: "12345678901234.5" has 15 and
    // is taken, "12345678901234.56" and "100000000000000.5" have 16 and are refused, and
    // "0.1234567891" has 10.
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"999999999999999.9999999999", false},
        {"123456789012345", true},
        {"12345678901234.5", true},
        {"12345678901234.56", false},
        {"100000000000000.5", false},
        {"000000000000001.5", true}, // leading zeros are no digits of the amount
        {"1.5000000000", true},      // nor are trailing ones
        {"0.0000000001", true},
        {"0.1234567891", true},
        {"0", true},
    };
    // Each case gets a fresh request under the same key, so the one expected refusal names creskr
    // every time.
    for (const auto& c : cases) {
        httplib::Request request;
        request.params = {{"creskr", c.text}};
        const Params params(request);
        // A taken case must not throw; a thrown case must be one marked not taken and must carry
        // the digit-count refusal rather than another one.
        try {
            params.amount("creskr");
            EXPECT_TRUE(c.taken) << c.text;
        } catch (const std::exception& e) {
            EXPECT_FALSE(c.taken) << c.text;
            EXPECT_STREQ(e.what(), "Jumlah creskr punya lebih dari 15 angka: tulis jumlah yang "
                                   "lebih pendek (creskr)")
                << c.text;
        }
    }
}

// isCleanText accepts only well-formed UTF-8 with no C0 control, DEL or C1 control; overlong
// forms, surrogates, code points beyond U+10FFFF and cut-off sequences are refused, and the empty
// string counts as clean.
TEST(ServiceValues, CleanTextIsValidUtf8WithoutControlCharacters) {
    struct Case {
        std::string bytes;
        bool clean;
    };
    // The bytes are held in std::string so "a\0b" keeps all three bytes; built from a plain char
    // pointer it would end at the NUL.
    const Case cases[] = {
        {"", true},
        {"SITI AMINAH 100% & co", true},
        {"Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true}, // 2-, 3- and 4-byte forms
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"del\x7F", false},
        {"\xC2\x85", false},         // C1 control (NEL)
        {"\xC3\x28", false},         // broken continuation
        {"\xC3", false},             // cut off
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong "/"
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCleanText(c.bytes), c.clean) << c.bytes;
}

// Fixed inputs with fixed outputs: toHex gives lowercase hex of all 64 derived bytes, so any
// change in pbkdf2Sha256 shows here.
TEST(ServicePassword, Pbkdf2KnownVectors) {
    // PBKDF2-HMAC-SHA256 vectors (RFC 7914 section 11).
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
}

TEST(ServicePassword, Argon2idHashVerifies) {
    // The stored value is a self-describing string starting "$argon2id$"; two hashes of one
    // password differ, so checks must go through verifyPassword and never string equality.
    const QString stored = hashPassword("demo");
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("demo"));
    EXPECT_NE(stored, hashPassword("demo")); // a new salt every time
    EXPECT_TRUE(verifyPassword("demo", stored));
    EXPECT_FALSE(verifyPassword("Demo", stored));
    EXPECT_FALSE(verifyPassword("", stored));
    // A fresh hash carries today's cost, so it is not flagged for rehashing.
    EXPECT_FALSE(needsRehash(stored));
    // Malformed stored values, plain text or a truncated Argon2id string, must give false; an
    // exception would fail the test.
    EXPECT_FALSE(verifyPassword("demo", "plain text"));
    EXPECT_FALSE(verifyPassword("demo", "$argon2id$v=19$m=19456,t=2,p=1$broken"));
}

// A hash of the earlier kind still verifies, and asks to be hashed anew.
TEST(ServicePassword, EarlierHashesStillVerify) {
    // The earlier stored form built here is "pbkdf2-sha256$iterations$hex salt$hex key", with
    // 20000 iterations and a 32-byte key.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString stored =
        QStringLiteral("pbkdf2-sha256$20000$%1$%2")
            .arg(QString::fromLatin1(salt.toHex()),
                 QString::fromLatin1(pbkdf2Sha256("demo", salt, 20000, 32).toHex()));
    EXPECT_TRUE(verifyPassword("demo", stored));
    EXPECT_FALSE(verifyPassword("demO", stored));
    EXPECT_TRUE(needsRehash(stored));
    // Zero iterations, and an empty key part, are both refused.
    EXPECT_FALSE(verifyPassword("demo", "pbkdf2-sha256$0$00$00"));
    EXPECT_FALSE(verifyPassword("demo", "pbkdf2-sha256$20000$00$"));
    // an Argon2id hash of a lower cost than today's is hashed anew as well
    char weak[crypto_pwhash_STRBYTES];
    // In libsodium's argument order this is password length 4, opslimit 1 and memlimit 8192 bytes,
    // a lower cost than hashPassword's; 0 means the hash was made.
    ASSERT_EQ(crypto_pwhash_str_alg(weak, "demo", 4, 1, 8192, crypto_pwhash_ALG_ARGON2ID13), 0);
    EXPECT_TRUE(verifyPassword("demo", weak));
    EXPECT_TRUE(needsRehash(weak));
}

// The header is read only when the peer is a listed proxy; the cases require proxy entries to be
// passed over from the right, the first other entry to be the client, several header lines to read
// as one list in order, an unreadable rightmost entry to give the peer, and an unreadable entry
// left of a proxy to give that proxy.
TEST(ServiceClientAddress, ForwardedOnlyByAProxy) {
    const QStringList proxies{"127.0.0.1", "10.0.0.1"};
    const struct {
        const char* peer;
        std::vector<std::string> forwarded;
        const char* client;
    } cases[] = {
        {"192.0.2.7", {}, "192.0.2.7"},
        {"192.0.2.7", {"203.0.113.9"}, "192.0.2.7"}, // not a proxy: the header is not believed
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {"127.0.0.1", {"198.51.100.1, 203.0.113.9"}, "203.0.113.9"}, // the one the proxy added
        {"127.0.0.1", {"198.51.100.1", "203.0.113.9"}, "203.0.113.9"},
        {"127.0.0.1", {"203.0.113.9, 10.0.0.1"}, "203.0.113.9"}, // through two proxies
        {"127.0.0.1", {"unknown, 10.0.0.1"}, "10.0.0.1"},
        {"127.0.0.1", {"2001:db8::5"}, "2001:db8::5"},
        {"127.0.0.1", {"203.0.113.9, garbage"}, "127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientAddress(c.peer, c.forwarded, proxies).toStdString(), c.client)
            << c.peer << " " << (c.forwarded.empty() ? "" : c.forwarded.back());
}

// finish derives paths: prefix gains a trailing slash and central is prefix plus
// "Pusat/WIVSAR.FDB"; accepts matches the email regardless of case but only with its own token, so
// T2 with T1's email is refused.
TEST(ServiceConfig, OptionsOverrideAndCheck) {
    Command c = parseCommandLine({"wivsar-service", "--data", "/tmp/x", "--port", "0", "--access",
                                  "T1,a@b.c", "--access", "T2,d@e.f", "--threads", "4"});
    c.config.finish();
    EXPECT_EQ(c.config.port, 0);
    EXPECT_EQ(c.config.threads, 4);
    EXPECT_EQ(c.config.prefix, "/tmp/x/");
    EXPECT_EQ(c.config.central, "/tmp/x/Pusat/WIVSAR.FDB");
    EXPECT_TRUE(c.config.accepts("T2", "D@E.F"));
    EXPECT_FALSE(c.config.accepts("T2", "a@b.c"));
    EXPECT_FALSE(c.config.accepts("", ""));

    // Out-of-range port, option without value, --access without a comma and an unknown option all
    // throw core::Error at parsing; no access pair at all throws only at finish.
    EXPECT_TRUE(parseCommandLine({"wivsar-service", "--help"}).help);
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--port", "70000"}), core::Error);
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--port"}), core::Error);
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--access", "nocomma"}), core::Error);
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--what"}), core::Error);
    Command noAccess = parseCommandLine({"wivsar-service", "--data", "/tmp/x"});
    EXPECT_THROW(noAccess.config.finish(), core::Error);

    // Unlocking a user needs no accepted token: it serves nothing.
    Command unlock = parseCommandLine({"wivsar-service", "--data", "/tmp/x", "--unlock", "kasir"});
    // The user id is upper-cased; finish(false) skips the access-pair check.
    EXPECT_EQ(unlock.unlock, "KASIR");
    EXPECT_NO_THROW(unlock.config.finish(false));

    // --signin-lock is given in minutes and kept in milliseconds, 20 giving 1,200,000; --proxy may
    // repeat and may hold a comma list, merged in order; a zero idle time and a host name as proxy
    // are refused.
    Command limits = parseCommandLine({"wivsar-service", "--session-idle", "30", "--save-idle", "5",
                                       "--signin-delay", "250", "--signin-lock", "20", "--proxy",
                                       "127.0.0.1", "--proxy", "::1,10.0.0.2"});
    EXPECT_EQ(limits.config.sessionIdleMinutes, 30);
    EXPECT_EQ(limits.config.saveIdleMinutes, 5);
    EXPECT_EQ(limits.config.signInDelayMs, 250);
    EXPECT_EQ(limits.config.signInLockMs, 20 * 60 * 1000);
    EXPECT_EQ(limits.config.proxies, QStringList({"127.0.0.1", "::1", "10.0.0.2"}));
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--session-idle", "0"}), core::Error);
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--proxy", "proxy.example"}), core::Error);
}

// The file is read first and options override it, so port is 9001 while threads, maxbody, data,
// username and access come from the file.
TEST(ServiceConfig, FileReadFirstOptionsOverride) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/service.ini";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[service]\nport=9000\nthreads=8\nmaxbody=2048\n"
               "[database]\ndata=/srv/data\nusername=OPS\n"
               "[access]\ntoken1=T1\nemail1=a@b.c\n");
    file.close();
    Command c = parseCommandLine({"wivsar-service", "--config", path, "--port", "9001"});
    EXPECT_EQ(c.config.port, 9001);
    EXPECT_EQ(c.config.threads, 8);
    EXPECT_EQ(c.config.maxBody, 2048);
    EXPECT_EQ(c.config.dataFolder, "/srv/data");
    EXPECT_EQ(c.config.dbUser, "OPS");
    EXPECT_TRUE(c.config.accepts("T1", "a@b.c"));

    // threads=0 in the file throws, so file values get the same range checks as options.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[service]\nthreads=0\n");
    file.close();
    EXPECT_THROW(parseCommandLine({"wivsar-service", "--config", path}), core::Error);
}

// JSON text written directly is what a json value of the same members gives.
TEST(ServiceJsonText, SameBytesAsTheJsonValue) {
    // Includes -0.0, NaN, infinity and exponent-sized values; nlohmann writes NaN and infinity as
    // null, so JsonText must too.
    const double numbers[] = {
        0.0,  -0.0, 1.5,      150000.0,        1e21, 1e-7,   0.1 + 0.2, -2500.75, 1e15,
        3e-5, NAN,  INFINITY, 123456789012.34, 4.35, 1.0 / 3};
    // 9007199254740993 is 2^53+1, beyond what a double holds exactly, so whole must write it
    // without passing through double.
    const long long wholes[] = {0, -5, 42, 9007199254740993LL};
    const std::string texts[] = {
        "",       "PLAIN 123",    "say \"hi\"", "back\\slash",       "tab\there",
        "line\n", "\x01\x1f\x7f", "Nur é ğ 👍",  "bad \xff\xfe byte", "\xe2\x82"};
    const std::string blanks[] = {
        "  AB  ", "AB", "", "   ", "\xc2\xa0NBSP\xc2\xa0", "\u3000wide ", " \xe9t\xe9 ", "\tTAB "};
    std::string text;
    // JsonText appends to text as calls arrive; begins and ends must nest as in JSON, and expected
    // is built in the same order.
    JsonText out(text);
    nlohmann::json expected = nlohmann::json::array();
    out.beginArray();
    for (double n : numbers) {
        out.beginObject();
        out.number("N", n);
        out.endObject();
        expected.push_back({{"N", n}});
    }
    for (long long n : wholes) {
        out.beginObject();
        out.whole("A", n);
        out.whole("B", -n);
        out.endObject();
        expected.push_back({{"A", n}, {"B", -n}});
    }
    out.beginObject();
    out.endObject();
    expected.push_back(nlohmann::json::object());
    out.beginArray();
    out.endArray();
    expected.push_back(nlohmann::json::array());
    for (const std::string& t : texts) {
        out.beginObject();
        out.text("T", t);
        out.endObject();
        // The round trip through QString replaces invalid UTF-8 with U+FFFD, so text must replace
        // the bad and cut-off bytes the same way.
        expected.push_back({{"T", QString::fromStdString(t).toStdString()}});
    }
    for (const std::string& t : blanks) {
        out.beginObject();
        out.trimmed("T", t);
        out.endObject();
        // QString::trimmed removes Unicode whitespace such as no-break and ideographic spaces, so
        // trimmed must strip those as well as ASCII blanks.
        expected.push_back({{"T", QString::fromStdString(t).trimmed().toStdString()}});
    }
    out.endArray();
    // The comparison is byte for byte against the service's own serialization of the json value.
    EXPECT_EQ(text, toBody(expected));
}
