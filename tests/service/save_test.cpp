// Saves that are whole or nothing: the draft a cut-off save leaves (the service
// program killed half-way), two sessions saving one transaction at once, numbers that
// were never issued, and the input a save must refuse with the key named.
#include <atomic>
#include <set>
#include <thread>

#include <QProcess>
#include <QRegularExpression>

#include "branch_fixture.h"
#include "lib/line_writer.h"
#include "lib/signin_guard.h"
#include "save_steps.h"

using namespace servicetest;
using nlohmann::json;

namespace {

using Line = LineValues;

// The authorisation window's pending list of one inputter, as it reads it.
const char* const kPendingForAuthorisation =
    "select notran from tra_mast a where a.flotor='T' and idinpt=:idinpt order by 1";

class SaveTest : public BranchTest {
  protected:
    Saver demo() { return Saver(*client, kBranch); }
    size_t pendingForAuthorisation() {
        return sql(kPendingForAuthorisation, {{"idinpt", "DEMO"}}).size();
    }
    // The number after `notran` in the branch's sequence.
    static std::string nextNumber(const std::string& notran) {
        EXPECT_EQ(notran.size(), 15u);
        return notran.substr(0, 10) + QString::number(std::stoi(notran.substr(10)) + 1)
                                          .rightJustified(5, '0')
                                          .toStdString();
    }
    // "DIPAKAI USERID" of the number's record in the central database.
    std::string recordOf(const std::string& notran) {
        auto rows = centralRows("select dipakai, userid from notran_terbit where notran = :notran",
                                {{"notran", QString::fromStdString(notran)}});
        return (rows.size() == 1 ? rows[0][0].toText() + " " + rows[0][1].toText().trimmed()
                                 : QString("%1 rows").arg(rows.size()))
            .toStdString();
    }
};

// The service program on the test's data folder; its port.
class Program {
  public:
    explicit Program(const QString& data) {
        process_.start(QStringLiteral(WIVSAR_BIN_DIR "/wivsar-service"),
                       {"--data", data, "--port", "0", "--access",
                        QString("%1,%2").arg(kToken, kEmail), "--db-password", "masterkey", "--log",
                        data + "/program.log"});
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(60000)) return;
        const auto m = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)")
                           .match(QString::fromUtf8(process_.readLine()));
        if (m.hasMatch()) port_ = m.captured(1).toInt();
    }
    ~Program() { kill(); }
    int port() const { return port_; }
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill(); // SIGKILL: nothing is finished or cleaned up
        process_.waitForFinished(20000);
    }

  private:
    QProcess process_;
    int port_ = 0;
};

TEST_F(SaveTest, CutOffSaveStaysADraftUntilSavedAgain) {
    const std::string session = client->session;
    svc->stop();
    svc.reset();

    std::string notran;
    for (size_t k : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(k);
        auto program = std::make_unique<Program>(dir.path());
        ASSERT_GT(program->port(), 0);
        Client c(program->port());
        c.session = session; // the session lives in the central database
        Saver s(c, kBranch);
        notran = s.number();
        ASSERT_EQ(s.header(notran, "DEMO"), 200);
        ASSERT_EQ(s.clearLines(notran), 200);
        auto lines = threeMembers("first");
        for (size_t i = 0; i < k; ++i)
            ASSERT_EQ(s.line(notran, lines[i]), 200);
        program->kill();

        // A draft: not for the authorisation, which could not authorise it either...
        EXPECT_EQ(pendingForAuthorisation(), 0u);
        EXPECT_EQ(sql("select flotor from tra_mast where notran = :n",
                      {{"n", QString::fromStdString(notran)}})[0][0]
                      .toText(),
                  "D");
        EXPECT_THROW(exec("execute procedure otrtra_mast (:inotran, 'DEMO')",
                          {{"inotran", QString::fromStdString(notran)}}),
                     core::db::DbError);

        // ...but in the entry list after a restart, and saved whole under its number.
        program = std::make_unique<Program>(dir.path());
        Client again(program->port());
        again.session = session;
        Saver t(again, kBranch);
        json listed = t.list("DEMO");
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0]["NOTRAN"], notran);
        std::string same = notran;
        EXPECT_EQ(t.save("DEMO", threeMembers("second"), same), 200);
        EXPECT_EQ(same, notran);
        EXPECT_EQ(pendingForAuthorisation(), 1u);
        auto stored = sql("select ketera from tra_detl where notran = :n order by nourut",
                          {{"n", QString::fromStdString(notran)}});
        ASSERT_EQ(stored.size(), 3u);
        for (const auto& row : stored)
            EXPECT_EQ(row[0].toText(), "second");
        exec("delete from tra_mast");
    }
}

// A pending transaction saved again stays pending, and as it was, until the completing
// request of its new save: a save cut off or refused leaves it for the authorisation.
TEST_F(SaveTest, ChangedTransactionStaysPendingAndUnchangedWhileSaved) {
    Saver s = demo();
    std::string notran;
    ASSERT_EQ(s.save("DEMO", threeMembers("a"), notran, "REF-A"), 200);
    EXPECT_EQ(pendingForAuthorisation(), 1u);
    const QString n = QString::fromStdString(notran);
    auto stored = [&] {
        QStringList held;
        for (const auto& r :
             sql("select norefs, flotor from tra_mast where notran = :n", {{"n", n}}))
            held << r[0].toText().trimmed() + " " + r[1].toText();
        for (const auto& r :
             sql("select nourut, ketera from tra_detl where notran = :n order by nourut",
                 {{"n", n}}))
            held << r[0].toText() + " " + r[1].toText();
        return held;
    };
    const QStringList before = stored();
    EXPECT_EQ(before, QStringList({"REF-A T", "1 a", "2 a", "3 a"}));

    ASSERT_EQ(s.header(notran, "DEMO", "REF-B"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    ASSERT_EQ(s.line(notran, {"1", "0000000001", ""}), 200);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(pendingForAuthorisation(), 1u);
    EXPECT_EQ(s.complete(notran, 3), 400); // two lines are missing
    EXPECT_EQ(s.complete(notran, 0), 400); // a group with members is not saved without them
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(pendingForAuthorisation(), 1u);
    EXPECT_EQ(s.complete(notran, 1), 200);
    EXPECT_EQ(stored(), QStringList({"REF-B T", "1 "}));
    EXPECT_EQ(pendingForAuthorisation(), 1u);
    EXPECT_EQ(s.complete(notran, 1), 409); // nothing left to complete
}

// A pending transaction whose new save is cut off (the service killed after the header
// and some lines) is still pending and unchanged after a restart, listed for the
// authorisation, and the authorisation posts what it held.
TEST_F(SaveTest, ChangedTransactionCutOffStaysAsItWas) {
    Saver s = demo();
    std::string notran;
    ASSERT_EQ(s.save("DEMO", threeMembers("first"), notran, "REF-A"), 200);
    const std::string session = client->session;
    svc->stop();
    svc.reset();
    {
        Program program(dir.path());
        ASSERT_GT(program.port(), 0);
        Client c(program.port());
        c.session = session;
        Saver cut(c, kBranch);
        ASSERT_EQ(cut.header(notran, "DEMO", "REF-B"), 200);
        ASSERT_EQ(cut.clearLines(notran), 200);
        auto lines = threeMembers("second");
        ASSERT_EQ(cut.line(notran, lines[0]), 200);
        ASSERT_EQ(cut.line(notran, lines[1]), 200);
        program.kill();
    }
    const QString n = QString::fromStdString(notran);
    EXPECT_EQ(pendingForAuthorisation(), 1u);
    EXPECT_EQ(
        sql("select norefs from tra_mast where notran = :n", {{"n", n}})[0][0].toText().trimmed(),
        "REF-A");
    auto remarks = sql("select ketera from tra_detl where notran = :n order by nourut", {{"n", n}});
    ASSERT_EQ(remarks.size(), 3u);
    for (const auto& r : remarks)
        EXPECT_EQ(r[0].toText(), "first");
    exec("insert into sec_user (userid, nmuser) values ('TOLVEK', 'TOLVEK MANAJER')");
    exec("execute procedure otrtra_mast (:n, 'TOLVEK')", {{"n", n}});
    EXPECT_EQ(sql("select flotor from tra_mast where notran = :n", {{"n", n}})[0][0].toText(), "Y");
}

// Authorised while it was saved again: the authorisation posts what was pending, and the
// new save is refused with what happened said.
TEST_F(SaveTest, AuthorisedWhileSavedAgainStaysAsPosted) {
    Saver s = demo();
    std::string notran;
    ASSERT_EQ(s.save("DEMO", threeMembers("first"), notran, "REF-A"), 200);
    ASSERT_EQ(s.header(notran, "DEMO", "REF-B"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    for (const Line& l : threeMembers("second"))
        ASSERT_EQ(s.line(notran, l), 200);
    const QString n = QString::fromStdString(notran);
    exec("insert into sec_user (userid, nmuser) values ('TOLVEK', 'TOLVEK MANAJER')");
    exec("execute procedure otrtra_mast (:n, 'TOLVEK')", {{"n", n}});
    Reply refused = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_NE(refused.body.value("error", "").find("sudah diotorisasi"), std::string::npos)
        << refused.body.dump();
    EXPECT_EQ(
        sql("select norefs from tra_mast where notran = :n", {{"n", n}})[0][0].toText().trimmed(),
        "REF-A");
    for (const auto& r : sql("select ketera from tra_detl where notran = :n", {{"n", n}}))
        EXPECT_EQ(r[0].toText(), "first");
}

// The lines of a save reach the database with its completing request only: until then,
// and after a completion that is refused, the transaction holds the lines it had.
TEST_F(SaveTest, LinesReachTheDatabaseWithTheCompletionOnly) {
    Saver s = demo();
    std::string notran;
    ASSERT_EQ(s.save("DEMO", threeMembers("old"), notran), 200);
    auto stored = [&] {
        std::vector<std::string> remarks;
        for (const auto& row : sql("select ketera from tra_detl where notran = :n order by nourut",
                                   {{"n", QString::fromStdString(notran)}}))
            remarks.push_back(row[0].toText().toStdString());
        return remarks;
    };
    auto flotor = [&] {
        return sql("select flotor from tra_mast where notran = :n",
                   {{"n", QString::fromStdString(notran)}})[0][0]
            .toText();
    };
    const std::vector<std::string> old{"old", "old", "old"};

    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    auto lines = threeMembers("new");
    lines.pop_back();
    for (const Line& l : lines)
        ASSERT_EQ(s.line(notran, l), 200);
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(flotor(), "T");

    Reply counted = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "3"}});
    EXPECT_EQ(counted.status, 400);
    EXPECT_EQ(
        counted.body["error"],
        "Baris tersimpan (2) tidak sama dengan jumlah anggota (3); simpan lagi. (kunci jumlah)");
    exec("update pas_hprs set stpros = '1'");
    EXPECT_EQ(s.complete(notran, 2), 409);
    exec("update pas_hprs set stpros = '0'");
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(flotor(), "T");

    ASSERT_EQ(s.complete(notran, 2), 200);
    EXPECT_EQ(stored(), std::vector<std::string>({"new", "new"}));
    EXPECT_EQ(flotor(), "T");
}

// The lines of a save are answered by the HTTP loop from the save kept in memory: they
// do not wait for a worker while every worker is busy (here the only one, holding a
// sign-in that waits for a row lock the test holds). A line that needs the database
// waits for the worker, then is answered.
TEST_F(SaveTest, LinesDoNotWaitForABusyWorker) {
    const std::string session = client->session;
    svc->stop();
    config.threads = 1;
    start();
    client->session = session;
    Saver s = demo();
    const std::string notran = s.number();
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    newClient()->checkUser("KASIR", "salah"); // KASIR's count of wrong passwords
    core::db::Database db(config.central, sysdba());
    core::db::Transaction hold(db);
    hold.execute("update gagal_masuk set gagal = gagal where userid = 'KASIR'");
    std::atomic<bool> waited = false;
    std::thread slow([&] {
        Client own(svc->port());
        own.checkUser("KASIR", "salah");
        waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const Line& l : threeMembers("busy"))
        EXPECT_EQ(s.line(notran, l), 200);
    EXPECT_FALSE(waited.load());
    hold.rollback();
    slow.join();
    // a member of another group is looked up: by the worker, now free
    Reply other = s.call("/inp_trans/post_detl.php", linePairs(notran, {"4", "0000000005", ""}));
    EXPECT_EQ(other.status, 400);
    EXPECT_EQ(other.body["error"], "Anggota 0000000005 bukan anggota rembug M0000001; muat ulang "
                                   "anggota lalu simpan lagi. (kunci idanggota)");
    EXPECT_EQ(s.complete(notran, 3), 200);
    EXPECT_EQ(sql("select count(*) from tra_detl where notran = :n",
                  {{"n", QString::fromStdString(notran)}})[0][0]
                  .toInt(),
              3);
}

// The lines of a save are written ahead, as they come, in one transaction held for the
// save: it ends with the completion, with the deletion of the transaction, or after a
// pause of LineWriter::kIdle; the save is stored whole in every case.
TEST_F(SaveTest, LinesWrittenAheadEndWithTheSave) {
    // the service's write transactions open on the branch (its reads are read-only)
    auto writing = [&] {
        return sql("select count(*) from mon$transactions where mon$read_only = 0"
                   " and mon$attachment_id <> current_connection")[0][0]
            .toInt();
    };
    auto settlesAt = [&](int count) {
        for (int i = 0; i < 100 && writing() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return writing();
    };
    auto storedLines = [&](const std::string& notran) {
        return sql("select count(*) from tra_detl where notran = :n",
                   {{"n", QString::fromStdString(notran)}})[0][0]
            .toInt();
    };
    Saver s = demo();
    const auto lines = threeMembers("ahead");
    // header, clearing, one line; the lines stored before stay until the completion
    auto begin = [&](const std::string& notran, int stored) {
        ASSERT_EQ(s.header(notran, "DEMO"), 200);
        ASSERT_EQ(s.clearLines(notran), 200);
        ASSERT_EQ(s.line(notran, lines[0]), 200);
        EXPECT_EQ(settlesAt(1), 1);
        EXPECT_EQ(storedLines(notran), stored);
    };

    const std::string notran = s.number();
    begin(notran, 0);
    ASSERT_EQ(s.line(notran, lines[1]), 200);
    ASSERT_EQ(s.line(notran, lines[2]), 200);
    ASSERT_EQ(s.complete(notran, 3), 200);
    EXPECT_EQ(writing(), 0);
    EXPECT_EQ(storedLines(notran), 3);

    begin(notran, 3); // changed again, then deleted
    EXPECT_EQ(s.call("/inp_trans/del_mast.php", {{"notran", notran}}).status, 200);
    EXPECT_EQ(writing(), 0);
    EXPECT_EQ(storedLines(notran), 0);

    const std::string paused = s.number();
    begin(paused, 0);
    std::this_thread::sleep_for(service::LineWriter::kIdle);
    EXPECT_EQ(settlesAt(0), 0);
    ASSERT_EQ(s.line(paused, lines[1]), 200);
    ASSERT_EQ(s.line(paused, lines[2]), 200);
    ASSERT_EQ(s.complete(paused, 3), 200);
    EXPECT_EQ(storedLines(paused), 3);
}

// A header whose commit fails (here once, through a commit trigger) is answered 500;
// sent again, it is stored under the same number, which it had not used yet.
TEST_F(SaveTest, AHeaderWhoseCommitFailedTakesItsNumberWhenSentAgain) {
    exec("create exception e_commit_once 'the header commit fails once'");
    exec("create sequence g_commit_once");
    exec("create trigger tra_mast_inserted for tra_mast after insert as"
         " begin rdb$set_context('USER_TRANSACTION', 'HEADER', '1'); end");
    exec("create trigger commit_once on transaction commit as begin"
         " if (rdb$get_context('USER_TRANSACTION', 'HEADER') = '1') then"
         " if (gen_id(g_commit_once, 1) = 1) then exception e_commit_once; end");
    // on attachments opened from now on
    const std::string session = client->session;
    svc->stop();
    start();
    client->session = session;
    Saver s = demo();
    const std::string notran = s.number();
    EXPECT_EQ(s.header(notran, "DEMO"), 500);
    EXPECT_TRUE(sql("select 1 from tra_mast").empty());
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    ASSERT_EQ(s.line(notran, {"1", "0000000001", ""}), 200);
    EXPECT_EQ(s.complete(notran, 1), 200);
}

// A header sent again within a save naming another group: the lines of the first group
// no longer fit.
TEST_F(SaveTest, HeaderOfAnotherGroupRefusesTheEarlierLines) {
    Saver s = demo();
    const std::string notran = s.number();
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.clearLines(notran), 200);
    ASSERT_EQ(s.line(notran, {"1", "0000000001", ""}), 200);
    ASSERT_EQ(s.header(notran, "DEMO", "REF-1", "03/26/2024", "M0000002"), 200);
    ASSERT_EQ(s.line(notran, {"2", "0000000005", ""}), 200);
    Reply refused = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "2"}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["error"], "Anggota 0000000001 bukan anggota rembug M0000002; muat ulang "
                                     "anggota lalu simpan lagi. (baris nourut 1)");
    EXPECT_TRUE(sql("select 1 from tra_detl").empty());
}

// A pending transaction saved again without clearing its lines: its stored lines, read
// once a line needs them, still hold their numbers and members.
TEST_F(SaveTest, LinesSentAgainWithoutClearingMeetTheStoredOnes) {
    Saver s = demo();
    std::string notran;
    ASSERT_EQ(s.save("DEMO", threeMembers("first"), notran), 200);
    const auto lines = threeMembers("second");
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    Line moved = lines[0];
    moved.nourut = "4"; // the member of line 1 on another line
    Reply refused = s.call("/inp_trans/post_detl.php", linePairs(notran, moved));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["error"],
              "Anggota " + lines[0].idanggota +
                  " sudah ada di baris 1; muat ulang anggota lalu simpan lagi. (kunci idanggota)");
    for (const Line& l : lines)
        ASSERT_EQ(s.line(notran, l), 200);
    ASSERT_EQ(s.complete(notran, 3), 200);
    auto stored = sql("select ketera from tra_detl where notran = :n order by nourut",
                      {{"n", QString::fromStdString(notran)}});
    ASSERT_EQ(stored.size(), 3u);
    for (const auto& row : stored)
        EXPECT_EQ(row[0].toText(), "second");
}

// A transaction saved again with its lines cleared holds exactly the lines sent: each
// written over the stored one under its number (left as it is when sent unchanged),
// the stored ones not sent again gone.
TEST_F(SaveTest, SavedAgainItHoldsExactlyTheLinesSent) {
    const auto first = threeMembers("first");
    Line changed = first[1];
    changed.ketera = "second";
    changed.creskr = "2500";
    Line passing = first[1];
    passing.ketera = "passing";
    std::vector<Line> swapped = first;
    std::swap(swapped[0].idanggota, swapped[2].idanggota);
    struct Case {
        const char* what;
        std::vector<Line> sent;
        std::vector<std::string> expected; // nourut idanggota ketera creskr
    };
    const std::vector<Case> cases = {
        {"the same lines",
         first,
         {"1 0000000001 first 0", "2 0000000002 first 0", "3 0000000003 first 0"}},
        {"one changed, the last left out",
         {first[0], changed},
         {"1 0000000001 first 0", "2 0000000002 second 2500"}},
        {"members on each other's lines",
         swapped,
         {"1 0000000003 first 0", "2 0000000002 first 0", "3 0000000001 first 0"}},
        {"a line changed and sent again as it was stored",
         {first[0], passing, first[1], first[2]},
         {"1 0000000001 first 0", "2 0000000002 first 0", "3 0000000003 first 0"}},
    };
    Saver s = demo();
    std::string notran;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(s.save("DEMO", first, notran), 200);
        ASSERT_EQ(s.header(notran, "DEMO"), 200);
        ASSERT_EQ(s.clearLines(notran), 200);
        std::set<std::string> lines;
        for (const Line& l : c.sent) {
            ASSERT_EQ(s.line(notran, l), 200);
            lines.insert(l.nourut);
        }
        ASSERT_EQ(s.complete(notran, lines.size()), 200);
        std::vector<std::string> stored;
        for (const auto& r : sql("select nourut, idanggota, ketera, creskr from tra_detl"
                                 " where notran = :n order by nourut",
                                 {{"n", QString::fromStdString(notran)}}))
            stored.push_back(
                QString("%1 %2 %3 %4")
                    .arg(r[0].toText(), r[1].toText().trimmed(), r[2].toText(), r[3].toText())
                    .toStdString());
        EXPECT_EQ(stored, c.expected);
    }
}

// The group's members and financings change (through the desktops) after the header
// read them: the completion checks its lines against what the database holds when it
// commits, and refuses with nothing written when a line no longer fits.
TEST_F(SaveTest, ChangesAfterTheHeaderAreCheckedByTheCompletion) {
    Line moved{"1", "0000000001", ""};
    Line drop{"2", "0000000002", "000000000002"};
    drop.fldrop = "Y";
    Line paying{"1", "0000000001", "000000000001"};
    paying.conbyr = "1";
    struct Case {
        const char* what;
        const char* change;
        const char* undo;
        Line line;
        int status;
        const char* error;
        double debdrp;
    };
    const std::vector<Case> cases = {
        {"member moved to another group",
         "update anggota set idmajelis = 'M0000002' where idanggota = '0000000001'",
         "update anggota set idmajelis = 'M0000001' where idanggota = '0000000001'", moved, 400,
         "Anggota 0000000001 bukan anggota rembug M0000001; muat ulang anggota lalu simpan lagi. "
         "(baris nourut 1)",
         0},
        {"financing disbursed meanwhile",
         "update pyd_mast set stspyd = '1' where nompyd = '000000000002'",
         "update pyd_mast set stspyd = '0' where nompyd = '000000000002'", drop, 400,
         "Anggota 0000000002 tidak punya pembiayaan yang menunggu droping; hapus centang droping. "
         "(kunci fldrop)",
         0},
        {"financing paid off meanwhile",
         "update pyd_mast set stspyd = '2' where nompyd = '000000000001'",
         "update pyd_mast set stspyd = '1' where nompyd = '000000000001'", paying, 400,
         "Anggota 0000000001 tidak punya pembiayaan berjalan; kosongkan jumlah angsuran. (kunci "
         "conbyr)",
         0},
        {"amount of the financing changed",
         "update pyd_mast set plafon = 1500000 where nompyd = '000000000002'",
         "update pyd_mast set plafon = 2000000 where nompyd = '000000000002'", drop, 200, "",
         1500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saver s = demo();
        const std::string notran = s.number();
        ASSERT_EQ(s.header(notran, "DEMO"), 200);
        ASSERT_EQ(s.clearLines(notran), 200);
        exec(c.change);
        ASSERT_EQ(s.line(notran, c.line), 200);
        Reply r = s.call("/inp_trans/post_selesai.php", {{"notran", notran}, {"jumlah", "1"}});
        EXPECT_EQ(r.status, c.status);
        const auto stored = sql("select debdrp from tra_detl where notran = :n",
                                {{"n", QString::fromStdString(notran)}});
        if (c.status == 200) {
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0][0].toDouble(), c.debdrp);
        } else {
            EXPECT_EQ(r.body.value("error", ""), c.error);
            EXPECT_TRUE(stored.empty());
        }
        exec(c.undo);
        // (a refused save leaves a draft; a user holds a few at most)
        EXPECT_EQ(s.call("/inp_trans/del_mast.php", {{"notran", notran}}).status, 200);
    }
}

// Two sessions of one user (two desktops) save the same transaction at once: each save
// is whole or refused, and the stored lines are always those of one save.
TEST_F(SaveTest, ConcurrentSavesOfOneTransactionNeverMix) {
    auto [first, second] = twoDesks();

    std::string notran;
    ASSERT_EQ(Saver(*first, kBranch).save("DEMO", threeMembers("start"), notran), 200);

    // Step by step: the second session is refused while the first one saves, with the
    // user named, and may save once the first one has finished.
    Saver a(*first, kBranch), b(*second, kBranch);
    ASSERT_EQ(a.header(notran, "DEMO"), 200);
    ASSERT_EQ(a.clearLines(notran), 200);
    Reply refused = b.postHeader(notran, "DEMO", "");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["error"],
              "Transaksi " + notran +
                  " sedang disimpan oleh DEMO; tunggu sampai selesai lalu ulangi.");
    EXPECT_EQ(b.clearLines(notran), 409);
    EXPECT_EQ(b.line(notran, {"1", "0000000001", ""}), 409);
    EXPECT_EQ(b.complete(notran, 0), 409);
    EXPECT_EQ(b.call("/inp_trans/del_mast.php", {{"notran", notran}}).status, 409);
    for (const Line& l : threeMembers("a"))
        ASSERT_EQ(a.line(notran, l), 200);
    ASSERT_EQ(a.complete(notran, 3), 200);
    std::string same = notran;
    EXPECT_EQ(b.save("DEMO", threeMembers("b"), same), 200);

    // At once, many times over, each on its own connection.
    std::atomic<int> completed[2] = {0, 0};
    auto worker = [&](int who) {
        Client own(svc->port());
        own.session = (who == 0 ? first : second)->session;
        Saver s(own, kBranch);
        for (int i = 0; i < 8; ++i) {
            std::string n = notran;
            auto lines = threeMembers(std::to_string(who) + "-" + std::to_string(i));
            if (i % 2) lines.pop_back();
            const int status = s.save("DEMO", lines, n);
            if (status == 200)
                ++completed[who];
            else
                EXPECT_EQ(status, 409);
        }
    };
    std::thread ta(worker, 0), tb(worker, 1);
    ta.join();
    tb.join();
    EXPECT_GT(completed[0] + completed[1], 0);
    auto stored = sql("select ketera, count(*) from tra_detl group by ketera");
    ASSERT_EQ(stored.size(), 1u) << "lines of more than one save";
    const QString tag = stored[0][0].toText();
    const int index = tag.section('-', 1).toInt();
    EXPECT_EQ(stored[0][1].toInt(), index % 2 ? 2 : 3);
}

// A request of one save sent again before the first answer came (a repeated click, a
// client retrying): each answers 200 or a refusal, never a failure, and one row is stored.
TEST_F(SaveTest, OneSavesRequestsRepeatedAtOnceStoreOneRow) {
    Saver s = demo();
    const std::string notran = s.number();
    auto atOnce = [&](const std::function<int(Saver&)>& send) {
        std::vector<int> statuses(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < statuses.size(); ++i)
            threads.emplace_back([&, i] {
                Client own(svc->port());
                own.session = client->session;
                Saver mine(own, kBranch);
                statuses[i] = send(mine);
            });
        for (auto& t : threads)
            t.join();
        return statuses;
    };
    // (a header that comes after the first one took the number may also read it as
    // used: 400)
    for (int status : atOnce([&](Saver& m) { return m.header(notran, "DEMO"); }))
        EXPECT_TRUE(status == 200 || status == 409 || status == 400) << status;
    ASSERT_EQ(sql("select notran from tra_mast").size(), 1u);
    for (int status : atOnce([&](Saver& m) { return m.line(notran, {"1", "0000000001", ""}); }))
        EXPECT_TRUE(status == 200 || status == 409) << status;
    EXPECT_EQ(s.line(notran, {"1", "0000000001", ""}), 200);
    // one member sent on several new lines at once: one of them stores it
    std::atomic<int> nourut = 2;
    int stored = 0;
    for (int status : atOnce([&](Saver& m) {
             return m.line(notran, {std::to_string(nourut++), "0000000002", ""});
         })) {
        EXPECT_TRUE(status == 200 || status == 400 || status == 409) << status;
        stored += status == 200;
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(s.complete(notran, 2), 200);
    EXPECT_EQ(sql("select nourut from tra_detl").size(), 2u);
}

TEST_F(SaveTest, OnlyNumbersIssuedToTheSessionStartATransaction) {
    Saver s = demo();
    auto kasirClient = newClient("KASIR");
    Saver kasir(*kasirClient, kBranch);
    const std::string kasirs = kasir.number();
    const std::string mine = s.number();
    for (const std::string& notran :
         {std::string("abc"), std::string("' OR 1=1 --"), kasirs, std::string("000124032799999")})
        EXPECT_EQ(s.header(notran, "DEMO"), 400) << notran;
    EXPECT_TRUE(sql("select 1 from tra_mast").empty());
    // an issued number serves one transaction only
    ASSERT_EQ(s.header(mine, "DEMO"), 200);
    ASSERT_EQ(s.line(mine, {"1", "0000000001", ""}), 200);
    ASSERT_EQ(s.complete(mine, 1), 200);
    ASSERT_EQ(s.call("/inp_trans/del_mast.php", {{"notran", mine}}).status, 200);
    EXPECT_EQ(s.header(mine, "DEMO"), 400);
}

// Numbers come from the branch's sequence, one after another; when the branch refuses
// one, the user reads its reason.
TEST_F(SaveTest, NumbersFollowTheSequenceOrTellWhyNot) {
    Saver s = demo();
    const std::string first = s.number();
    const std::string second = s.number();
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(std::stoi(second.substr(10)), std::stoi(first.substr(10)) + 1);
    exec("set generator gen_notran to 99999");
    Reply refused = s.call("/notran.php", {});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(
        refused.body["error"],
        "Nomor transaksi tidak dapat dibuat; hubungi pengelola sistem. (Nomor transaksi habis)");
}

TEST_F(SaveTest, NumbersAreLimitedPerUser) {
    Saver s = demo();
    int issued = 1; // drawn by the test before
    s.number();
    while (issued < service::IssuedNumbers::kBurst) {
        EXPECT_EQ(s.call("/notran.php", {}).status, 200);
        ++issued;
    }
    Reply refused = s.call("/notran.php", {});
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(refused.body.contains("error"));
    // another session is not held back by this one
    auto kasirClient = newClient("KASIR");
    EXPECT_EQ(Saver(*kasirClient, kBranch).call("/notran.php", {}).status, 200);

    // The limit is the user's: another session of the same user is held back as well.
    auto again = newClient();
    ASSERT_EQ(client->signOn("DEMO", "T").status, 200);
    ASSERT_TRUE(again->signIn("DEMO"));
    EXPECT_EQ(Saver(*again, kBranch).call("/notran.php", {}).status, 429);

    // Numbers issued and never used are limited too, so no loop uses up the sequence:
    // numbers of an ended session still count, so signing in again does not lift it.
    auto buClient = newClient("BUDI");
    const QString ended = service::Sessions::keyOf(QString::fromStdString(buClient->session));
    // (issued a minute ago: within the save-idle time, before the last few seconds)
    for (int i = 0; i < service::IssuedNumbers::kUnused; ++i)
        central("insert into notran_terbit (namadb, notran, idsesi, userid, waktu, dipakai)"
                " values (:namadb, :notran, :key, 'BUDI', current_timestamp - 0.0007, 'T')",
                {{"namadb", kBranch}, {"notran", QString("X%1").arg(i)}, {"key", ended}});
    EXPECT_EQ(Saver(*buClient, kBranch).call("/notran.php", {}).status, 429);
    ASSERT_EQ(buClient->signOn("BUDI", "T").status, 200);
    ASSERT_TRUE(buClient->signIn("BUDI"));
    EXPECT_EQ(Saver(*buClient, kBranch).call("/notran.php", {}).status, 429);
    // a day later they no longer count
    central("update notran_terbit set waktu = current_timestamp - 2 where idsesi = :key",
            {{"key", ended}});
    EXPECT_EQ(Saver(*buClient, kBranch).call("/notran.php", {}).status, 200);

    // A used-up sequence is the branch's refusal, not a failure.
    exec("set generator gen_notran to 99999");
    Reply used = Saver(*buClient, kBranch).call("/notran.php", {});
    EXPECT_EQ(used.status, 409);
    EXPECT_NE(used.body.value("error", "").find("Nomor transaksi habis"), std::string::npos)
        << used.body.dump();
}

// A number is on record before it is answered (every instance of the service sees it at
// once), and its header marks it taken.
TEST_F(SaveTest, ANumberIsOnRecordBeforeItIsAnswered) {
    Saver s = demo();
    for (int i = 0; i < service::IssuedNumbers::kBurst; ++i) {
        const std::string notran = s.number();
        ASSERT_FALSE(notran.empty());
        EXPECT_EQ(recordOf(notran), "T DEMO") << notran;
        ASSERT_EQ(s.header(notran, "DEMO"), 200) << notran;
        EXPECT_EQ(recordOf(notran), "Y DEMO") << notran;
        // (completed: a user holds a few drafts at most)
        ASSERT_EQ(s.clearLines(notran), 200);
        for (const Line& l : threeMembers("taken"))
            ASSERT_EQ(s.line(notran, l), 200);
        ASSERT_EQ(s.complete(notran, 3), 200);
    }
}

// The unused numbers of a user are counted exactly, also when the requests come back to
// back or all at once (each count sees the records of the numbers issued before it).
TEST_F(SaveTest, UnusedNumbersAreCountedExactlyWhenAskedForAtOnce) {
    struct Case {
        const char* user;
        bool atOnce;
    };
    const int left = 3;
    auto kasir = newClient("KASIR");
    for (const Case c : {Case{"DEMO", false}, Case{"KASIR", true}}) {
        Client* own = std::string(c.user) == "DEMO" ? client.get() : kasir.get();
        // (issued a minute ago: within the save-idle time, before the last few seconds)
        for (int i = 0; i < service::IssuedNumbers::kUnused - left; ++i)
            central("insert into notran_terbit (namadb, notran, idsesi, userid, waktu)"
                    " values (:namadb, :notran, :key, :userid, current_timestamp - 0.0007)",
                    {{"namadb", kBranch},
                     {"notran", QString("%1%2").arg(c.user).arg(i)},
                     {"key", QString(64, 'e')},
                     {"userid", c.user}});
        std::vector<Reply> replies(service::IssuedNumbers::kBurst);
        auto ask = [&](size_t i) {
            Client mine(svc->port());
            mine.session = own->session;
            replies[i] = Saver(mine, kBranch).call("/notran.php", {});
        };
        std::vector<std::thread> threads;
        for (size_t i = 0; i < replies.size(); ++i)
            if (c.atOnce)
                threads.emplace_back(ask, i);
            else
                ask(i);
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(issuedWithinTheUnusedLimit(replies), left) << c.user;
        if (!c.atOnce) {
            EXPECT_EQ(replies[left].status, 429);
        }
    }
    svc.reset(); // every record written
    for (const char* user : {"DEMO", "KASIR"})
        EXPECT_EQ(centralRows("select count(*) from notran_terbit where userid = :userid"
                              " and dipakai = 'T'",
                              {{"userid", user}})[0][0]
                      .toInt(),
                  service::IssuedNumbers::kUnused)
            << user;
}

// A number the branch draws that is on another session's record already (a central
// database older than the branch's sequence) is never issued twice: it is passed over,
// also when the other record is still being written, and a header under it is refused as
// any number not issued.
TEST_F(SaveTest, ANumberOnAnotherSessionsRecordIsPassedOver) {
    Saver s = demo();
    const std::string first = s.number();
    const auto onRecord = [&](core::db::Transaction& tr, const std::string& notran) {
        tr.execute("insert into notran_terbit (namadb, notran, idsesi, userid, waktu, dipakai)"
                   " values (:namadb, :notran, :key, 'KASIR', current_timestamp, 'Y')",
                   {{"namadb", kBranch},
                    {"notran", QString::fromStdString(notran)},
                    {"key", QString(64, 'f')}});
    };
    core::db::Database db(config.central, sysdba());
    {
        core::db::Transaction tr(db);
        onRecord(tr, nextNumber(first));
        tr.commit();
    }
    const std::string second = s.number();
    EXPECT_EQ(second, nextNumber(nextNumber(first)));
    EXPECT_EQ(recordOf(second), "T DEMO");
    Reply refused = s.postHeader(nextNumber(first), "DEMO", "");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body.value("error", ""),
              "Nomor transaksi " + nextNumber(first) +
                  " bukan milik sesi ini; batalkan lalu simpan lagi. (kunci notran: tidak "
                  "diterbitkan untuk sesi ini)");

    // Another process writing the next number's record: the number waits for it, and is
    // passed over once it is committed, or issued once it is rolled back.
    for (const bool commit : {true, false}) {
        const std::string next = nextNumber(commit ? second : nextNumber(nextNumber(second)));
        core::db::Transaction holding(db);
        onRecord(holding, next);
        std::string answered;
        std::thread asking([&] { answered = s.number(); });
        if (commit)
            holding.commit();
        else
            holding.rollback();
        asking.join();
        EXPECT_EQ(answered, commit ? nextNumber(next) : next) << commit;
        EXPECT_EQ(recordOf(answered), "T DEMO") << commit;
    }
    EXPECT_EQ(s.header(second, "DEMO"), 200);
    EXPECT_EQ(s.header(first, "DEMO"), 200);
    EXPECT_EQ(recordOf(first), "Y DEMO");
}

// A branch database of an earlier release, without the columns of a save's hold, gains
// them before its first save, which completes.
TEST_F(SaveTest, ABranchDatabaseOfAnEarlierReleaseGainsTheHold) {
    const std::string session = client->session;
    svc->stop();
    svc.reset();
    exec("alter table tra_mast drop idsesi");
    exec("alter table tra_mast drop tahansampai");
    const char* const columns = "select count(*) from rdb$relation_fields where"
                                " rdb$relation_name = 'TRA_MAST' and rdb$field_name"
                                " in ('IDSESI', 'TAHANSAMPAI')";
    ASSERT_EQ(sql(columns)[0][0].toInt(), 0);
    start();
    client->session = session;
    std::string notran;
    EXPECT_EQ(demo().save("DEMO", threeMembers("earlier"), notran), 200);
    EXPECT_EQ(sql(columns)[0][0].toInt(), 2);
    EXPECT_EQ(sql("select count(*) from tra_detl where notran = :n",
                  {{"n", QString::fromStdString(notran)}})[0][0]
                  .toInt(),
              3);
}

// Every value a save must refuse answers 400 naming its key; nothing is stored.
TEST_F(SaveTest, InputThatDoesNotFitIsRefusedWithTheKeyNamed) {
    Saver s = demo();
    const std::string notran = s.number();
    ASSERT_EQ(s.header(notran, "DEMO"), 200);
    ASSERT_EQ(s.line(notran, {"1", "0000000001", ""}), 200);

    Line badCode{"2", "0000000002", ""};
    badCode.absens = "X";
    Line nul{"2", "0000000002", ""};
    nul.ketera = std::string("a\0b", 3);
    Line invalidUtf8{"2", "0000000002", ""};
    invalidUtf8.ketera = "\xC3\x28";
    Line control{"2", "0000000002", ""};
    control.ketera = "baris\x01";
    Line tooLong{"2", "0000000002", ""};
    tooLong.ketera = std::string(51, 'a');
    Line twice{"2", "0000000001", ""};
    Line otherGroup{"2", "0000000005", ""};
    Line takenLine{"1", "0000000002", ""};

    struct Case {
        const char* what;
        std::function<Reply()> send;
        const char* key;
    };
    auto header = [&](const std::string& tglbyr, const std::string& norefs = "") {
        return s.call("/inp_trans/post_mast.php", {{"notran", notran},
                                                   {"norefs", norefs},
                                                   {"tglbyr", tglbyr},
                                                   {"iddesa", "D00001"},
                                                   {"idmajelis", "M0000001"},
                                                   {"kdtelr", "T0000001"},
                                                   {"idinpt", "DEMO"}});
    };
    auto line = [&](const Line& l) {
        return s.call("/inp_trans/post_detl.php", linePairs(notran, l));
    };
    const std::vector<Case> cases = {
        {"attendance code", [&] { return line(badCode); }, "absens"},
        {"NUL byte", [&] { return line(nul); }, "ketera"},
        {"invalid UTF-8", [&] { return line(invalidUtf8); }, "ketera"},
        {"control character", [&] { return line(control); }, "ketera"},
        {"remark too long", [&] { return line(tooLong); }, "ketera"},
        {"member twice", [&] { return line(twice); }, "idanggota"},
        {"member of another group", [&] { return line(otherGroup); }, "idanggota"},
        {"line number of another member", [&] { return line(takenLine); }, "nourut"},
        {"year 1", [&] { return header("01/01/0001"); }, "tglbyr"},
        {"year 9999", [&] { return header("12/31/9999"); }, "tglbyr"},
        {"not a day", [&] { return header("02/30/2024"); }, "tglbyr"},
        {"another book year", [&] { return header("12/31/2023"); }, "tglbyr"},
        {"reference too long", [&] { return header("03/26/2024", std::string(16, 'R')); },
         "norefs"},
        {"office code of five", [&] { return client->checkUser("DEMO", "demo", "00011"); },
         "nokant"},
        {"unknown office", [&] { return client->signOn("DEMO", "Y", "demo", "9999"); }, "nokant"},
        {"name pattern too long",
         [&] {
             return s.call("/prn_kartupby/cari_nompyd.php",
                           {{"nama", std::string(61, 'A')}, {"rumpun", "%"}});
         },
         "nama"},
        {"inputter too long",
         [&] {
             return s.call("/inp_trans/set_mast.php",
                           {{"idinpt", "DEMO-DEMO-DEMO"}, {"iddesa", "%"}});
         },
         "idinpt"},
    };
    for (const Case& c : cases) {
        Reply r = c.send();
        EXPECT_EQ(r.status, 400) << c.what << " " << r.body.dump();
        EXPECT_NE(r.body.value("error", "").find(c.key), std::string::npos)
            << c.what << " " << r.body.dump();
    }

    // Widths count characters: a remark of 50 characters from beyond the BMP is stored
    // whole, 51 of them are too long.
    std::string faces;
    for (int i = 0; i < 50; ++i)
        faces += "\xF0\x9F\x98\x80";
    Line wide{"2", "0000000002", ""};
    wide.ketera = faces + "\xF0\x9F\x98\x80";
    EXPECT_EQ(line(wide).status, 400);
    wide.ketera = faces;
    ASSERT_EQ(line(wide).status, 200);
    EXPECT_TRUE(sql("select 1 from tra_detl").empty()); // stored by the completion
    ASSERT_EQ(s.complete(notran, 2), 200);
    auto lines = sql("select idanggota, ketera from tra_detl order by nourut");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0].toText(), "0000000001");
    EXPECT_EQ(lines[1][1].toText().toStdString(), faces);

    // A name or group pattern longer than the column is a search, not a failure.
    for (int length : {31, 45, 60})
        EXPECT_EQ(
            s.call("/prn_kartupby/cari_nompyd.php",
                   {{"nama", "%" + std::string(size_t(length - 2), '_') + "%"}, {"rumpun", "%"}})
                .status,
            200)
            << length;
}

} // namespace
