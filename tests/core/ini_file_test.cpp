/*
 * Checks IniFile's reading and writing of wivsar.ini in the fixture's temporary program folder.
 * Reading is expected to find section and key regardless of letter case, skip comment lines, strip
 * one matching pair of quotes and see the file as it is at each call. Writing is expected to
 * change only the key's own line, add a missing key at the end of its section and a missing
 * section at the end of the file, and keep the byte-order mark, line ends and non-UTF-8 bytes.
 * Tests set the file up with writeIni and compare raw bytes with readIni, so any change in spacing
 * or line ends shows.
 */
#include <QDir>

#include "core/error.h"
#include "core/ini_file.h"
#include "test_support.h"

namespace {

using core::IniFile;

class IniFileTest : public CoreTest {};

TEST_F(IniFileTest, MissingFileOrKeyReadsEmpty) {
    // No file yet: a missing file, an unknown section and an unknown key all read as an empty
    // string.
    EXPECT_EQ(IniFile().readString("serverjson", "hosts"), QString());
    EXPECT_FALSE(QFile::exists(core::iniPath())); // reading never creates the file
    writeIni("[serverjson]\nhosts=http://a\n");
    EXPECT_EQ(IniFile().readString("serverjson", "notoken"), QString());
    EXPECT_EQ(IniFile().readString("wivsar", "hosts"), QString());
}

TEST_F(IniFileTest, SectionAndKeyIgnoreLetterCaseAndValueKeepsEqualsSigns) {
    // Blanks around key and value are trimmed, and only the first '=' splits the line, so 'a=b=='
    // is the whole value.
    writeIni("[ServerJSON]\n  Hosts = http://h:1/x \nnotoken=a=b==\n[wivsar]\nhosts=db:\n");
    IniFile ini;
    EXPECT_EQ(ini.readString("serverjson", "HOSTS"), "http://h:1/x");
    EXPECT_EQ(ini.readString("SERVERJSON", "notoken"), "a=b==");
    EXPECT_EQ(ini.readString("wivsar", "hosts"), "db:");
}

TEST_F(IniFileTest, QuotedValuesAndCommentedSectionHeaders) {
    // The section header may carry a trailing ';' comment. A value is unquoted only when it starts
    // and ends with the same quote mark, and blanks inside the quotes are kept.
    writeIni("[serverjson] ; the web service\nhosts=\"http://h:1\"\nemail=' a@b '\n"
             "notoken=\"t\nnokant=\"0001'\n");
    IniFile ini;
    EXPECT_EQ(ini.readString("serverjson", "hosts"), "http://h:1");
    EXPECT_EQ(ini.readString("serverjson", "email"), " a@b ");
    EXPECT_EQ(ini.readString("serverjson", "notoken"), "\"t"); // no matching pair
    EXPECT_EQ(ini.readString("serverjson", "nokant"), "\"0001'");
}

TEST_F(IniFileTest, CommentsAreNoKeys) {
    // Lines starting with ';' or '#' are comments, so neither ';hosts' nor 'hosts' is a key in
    // this section.
    writeIni("[serverjson]\n;hosts=commented\n# email=x\nemail=real\n");
    EXPECT_EQ(IniFile().readString("serverjson", ";hosts"), QString());
    EXPECT_EQ(IniFile().readString("serverjson", "hosts"), QString());
    EXPECT_EQ(IniFile().readString("serverjson", "email"), "real");
}

TEST_F(IniFileTest, WriteChangesOnlyItsLine) {
    // The same key appears in two sections, together with comments and blank lines; only the
    // serverjson line may change.
    const QByteArray before = "; installation settings\n"
                              "[wivsar]\n"
                              "hosts=127.0.0.1:\n"
                              "username=SYSDBA\n"
                              "\n"
                              "[serverjson]\n"
                              "hosts=http://127.0.0.1:8080\n"
                              "; the branch chosen last\n"
                              "NamaDB=Cabang/old.fdb\n"
                              "nokant=0001\n"
                              "\n"
                              "[other]\n"
                              "namadb=untouched\n";
    writeIni(before);
    IniFile().writeString("serverjson", "namadb", "Cabang/new.fdb");
    QByteArray expected = before;
    // The rewritten line uses the key as passed to writeString, lower case here, in place of the
    // file's 'NamaDB'. Everything else must stay byte for byte the same, including the namadb of
    // the [other] section.
    expected.replace("NamaDB=Cabang/old.fdb", "namadb=Cabang/new.fdb");
    EXPECT_EQ(readIni(), expected);
}

TEST_F(IniFileTest, NewKeyGoesIntoItsSectionNewSectionAtTheEnd) {
    writeIni("[serverjson]\nhosts=h\n\n[wivsar]\nusername=u\n");
    IniFile ini;
    ini.writeString("serverjson", "nokant", "0002");
    ini.writeString("regional", "decimal", ",");
    // The new key goes directly after the last key line of its section, before the blank line that
    // ends it. A new section is appended after a blank line, and the same object then reads back
    // what it wrote.
    EXPECT_EQ(readIni(), "[serverjson]\nhosts=h\nnokant=0002\n\n[wivsar]\nusername=u\n\n"
                         "[regional]\ndecimal=,\n");
    EXPECT_EQ(ini.readString("serverjson", "nokant"), "0002");
}

TEST_F(IniFileTest, WriteCreatesAMissingFile) {
    // Writing to a missing file creates it with just the section header and the key.
    IniFile().writeString("serverjson", "nokant", "0001");
    EXPECT_EQ(readIni(), "[serverjson]\nnokant=0001\n");
}

// A file edited with Windows tools: byte-order mark, CR LF line ends, a code-page byte,
// no line break after the last line.
TEST_F(IniFileTest, WindowsFileKeepsItsForm) {
    // The byte-order mark stays in front and the rewritten line keeps its CR LF end.
    writeIni("\xEF\xBB\xBF[serverjson]\r\nhosts=h\r\nnokant=0001\r\n");
    EXPECT_EQ(IniFile().readString("serverjson", "hosts"), "h");
    IniFile().writeString("serverjson", "nokant", "0002");
    EXPECT_EQ(readIni(), "\xEF\xBB\xBF[serverjson]\r\nhosts=h\r\nnokant=0002\r\n");

    // A code-page byte that is not valid UTF-8 is read as a single character (the test expects é)
    // and written back as the same single byte.
    writeIni("; caf\xE9\n[serverjson]\nnmuser=Jos\xE9\n");
    EXPECT_EQ(IniFile().readString("serverjson", "nmuser"), QString::fromUtf8("Jos\u00e9"));
    IniFile().writeString("serverjson", "nokant", "0003");
    EXPECT_EQ(readIni(), "; caf\xE9\n[serverjson]\nnmuser=Jos\xE9\nnokant=0003\n");

    // With no line break after the last line, a key added to that last section gets a CR LF put
    // before it, and the file still ends without a line break.
    writeIni("[serverjson]\r\nnokant=0001\r\n[wivsar]\r\nhosts=db:");
    IniFile().writeString("serverjson", "nokant", "0004");
    EXPECT_EQ(readIni(), "[serverjson]\r\nnokant=0004\r\n[wivsar]\r\nhosts=db:");
    IniFile().writeString("wivsar", "username", "SYSDBA");
    EXPECT_EQ(readIni(), "[serverjson]\r\nnokant=0004\r\n[wivsar]\r\nhosts=db:\r\nusername=SYSDBA");
}

TEST_F(IniFileTest, ReadsAfreshAfterAnExternalEdit) {
    // The object exists before the file is written, and each read must show the file's current
    // content, so nothing may be kept between calls.
    IniFile ini;
    writeIni("[serverjson]\nhosts=http://first\n");
    EXPECT_EQ(ini.readString("serverjson", "hosts"), "http://first");
    writeIni("[serverjson]\nhosts=http://second\n");
    EXPECT_EQ(ini.readString("serverjson", "hosts"), "http://second");
}

TEST_F(IniFileTest, UnwritableFileRaisesConfigErrorNamingIt) {
    // A path into a folder that does not exist makes the write fail, and the ConfigError message
    // must name that path.
    IniFile ini(folder_.filePath("no-such-folder/wivsar.ini"));
    const QString message =
        messageOf<core::ConfigError>([&] { ini.writeString("serverjson", "nokant", "0001"); });
    EXPECT_TRUE(message.contains("no-such-folder/wivsar.ini")) << message.toStdString();
}

TEST_F(IniFileTest, ValueWithALineBreakIsRefusedAndTheFileKept) {
    const QByteArray before = "[serverjson]\nhosts=h\nnamadb=old\n";
    writeIni(before);
    // Both a value whose line feed carries a whole [wivsar] section and a lone CR are refused with
    // a ConfigError naming the key and the file, and the file must stay exactly as it was.
    for (const char* value : {"new\n[wivsar]\nhosts=elsewhere", "new\r"}) {
        SCOPED_TRACE(value);
        const QString message = messageOf<core::ConfigError>(
            [&] { IniFile().writeString("serverjson", "namadb", value); });
        EXPECT_TRUE(message.contains("namadb")) << message.toStdString();
        EXPECT_TRUE(message.contains(core::iniPath())) << message.toStdString();
        EXPECT_EQ(readIni(), before);
    }
}

TEST_F(IniFileTest, PathsLieInTheProgramFolder) {
    // With the fixture's folder set, both paths build on it; programPath takes a path with
    // backslashes and gives it with forward slashes.
    EXPECT_EQ(core::iniPath(), folder_.path() + "/wivsar.ini");
    EXPECT_EQ(core::programPath("\\Image\\latar.bmp"), folder_.path() + "/Image/latar.bmp");
    // Without the tests' folder: the folder of the running program (this test program,
    // which has no application object), wherever it was started from.
    core::setProgramFolder({});
    // The working directory is moved to the temporary folder to show that it does not decide the
    // path, and is restored afterwards. CORE_TEST_PROGRAM_DIR must be a string literal because it
    // is joined with '/wivsar.ini'.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    EXPECT_EQ(core::iniPath(), QStringLiteral(CORE_TEST_PROGRAM_DIR "/wivsar.ini"));
    QDir::setCurrent(current);
}

} // namespace
