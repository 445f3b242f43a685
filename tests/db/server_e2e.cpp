// The branch database on a real Firebird server on 127.0.0.1 (started by
// scripts/firebird-server through the test fixture "firebird_server").
#include <gtest/gtest.h>

#include "branch_fixture.h"
#include "db/desktop_user.h"
#include "modules/apv_setoran/sql.h"
#include "modules/rpt_mutasigl/sql.h"
#include "modules/rpt_sisapby/sql.h"

using namespace core::db;

namespace {

// Builds a host/path connection string for the loopback server. %1 is the port from
// WIVSAR_FBSERVER_PORT (3051 when unset), and %2 is the file path as the server sees it.
QString serverName(const QString& path) {
    return QString("127.0.0.1/%1:%2")
        .arg(qEnvironmentVariable("WIVSAR_FBSERVER_PORT", "3051"), path);
}

// The default argument reads WIVSAR_FBSERVER_PASSWORD on each call and falls back to "wivsar". A
// test passes its own password to provoke a refused login.
QStringList serverLogin(const QString& password = qEnvironmentVariable("WIVSAR_FBSERVER_PASSWORD",
                                                                       "wivsar")) {
    return {"user_name=SYSDBA", "password=" + password};
}

// The test fixture as a database `name` on the server.
std::unique_ptr<Database> serverFixture(const QString& name) {
    useEmbeddedEngine();
    auto db = branchdb::createBranchDatabase(name, serverLogin());
    branchdb::runScript(*db, testdb::kFixture);
    return db;
}

TEST(ServerE2E, BranchDatabaseOverTheNetwork) {
    QTemporaryDir dir;
    const QString name = serverName(dir.path() + "/branch.fdb");
    {
        auto db = serverFixture(name);
        Transaction tr(*db);
        // Proves the attachment came in over TCP and did not open the file locally.
        const auto remote = tr.select("select mon$remote_protocol from mon$attachments where "
                                      "mon$attachment_id = current_connection");
        EXPECT_EQ(remote[0][0].toText(), "TCPv4");
        // a text that draws a dialect-1 warning, and the selectable procedure
        EXPECT_EQ(tr.select(rpt_sisapby::sql::qry_outstanding.join("\n")).size(), 2u);
        const auto opening = tr.select(
            rpt_mutasigl::sql::qrl_salawl.join("\n"),
            {{"inoacct", "1102001"}, {"itgl", Value::dateTime(testdb::days(2026, 3, 1))}});
        // In the fixture, the first two columns of the opening balance for account 1102001 net to
        // 7000.
        EXPECT_DOUBLE_EQ(opening[0][0].toDouble() - opening[0][1].toDouble(), 7000);
        // Authorises the first pending deposit and commits it, so the separate attachment below
        // must see the change.
        Query otor(tr, apv_setoran::qry_otor.join("\n"));
        otor.setParam("inotran", "010126032000001");
        otor.setParam("iidotor", "TOLVEK");
        otor.execute();
        tr.commit();
    }
    // another attachment sees the committed authorisation
    Database db(name, serverLogin());
    Transaction tr(db);
    const auto pending = tr.select(apv_setoran::qry_set_mast.join("\n"), {{"idinpt", "ANDI"}});
    ASSERT_EQ(pending.size(), 1u);
    // Of ANDI's two pending deposits, only the one not authorised above is left.
    EXPECT_EQ(pending[0][0].toText(), "010126032000002");
    tr.commit();
    db.drop();
}

// The desktops' user, created on the server and granted on the branch, signs in with its
// password, runs the modules' texts and is refused the rest.
TEST(ServerE2E, DesktopUserOverTheNetwork) {
    QTemporaryDir dir;
    const QString name = serverName(dir.path() + "/branch.fdb");
    {
        auto db = serverFixture(name);
        // Creates the desktop user on the server and grants it rights on this branch database,
        // working through the fixture's SYSDBA attachment, which lives only until the end of this
        // block.
        branchdb::createDesktopUser(*db, branchdb::kDesktopUser, branchdb::kDesktopPassword);
        branchdb::grantDesktopUser(*db, branchdb::kDesktopUser);
    }
    const QString user = QString("user_name=") + branchdb::kDesktopUser;
    {
        Database desktop(name, {user, QString("password=") + branchdb::kDesktopPassword});
        Transaction tr(desktop);
        EXPECT_EQ(tr.select(apv_setoran::qry_set_mast.join("\n"), {{"idinpt", "ANDI"}}).size(), 2u);
        tr.execute(apv_setoran::qry_otor.join("\n"),
                   {{"inotran", "010126032000001"}, {"iidotor", "TOLVEK"}});
        // pas_absen is outside the grants, so reading it throws.
        EXPECT_THROW(tr.select("select count(*) from pas_absen"), DbError);
        // Rolls back the authorisation made at 181, so the check below still finds the second
        // transaction pending.
        tr.rollback();
        // posted history stays, and only a user of the branch authorises
        for (const char* sql : {"delete from tra_mast where notran = '010126031900001'",
                                "execute procedure otrtra_mast ('010126032000002', 'NOBODY')"}) {
            SCOPED_TRACE(sql);
            Transaction refused(desktop);
            EXPECT_THROW(refused.execute(sql), DbError);
            refused.rollback();
        }
        // Confirms that neither refusal changed anything: the posted transaction keeps its detail
        // row, and the pending one still has flotor 'T'.
        Transaction check(desktop);
        EXPECT_EQ(check.select("select count(*) from tra_detl where notran = '010126031900001'")
                      .at(0)
                      .at(0)
                      .toInt(),
                  1);
        EXPECT_EQ(check.select("select flotor from tra_mast where notran = '010126032000002'")
                      .at(0)
                      .at(0)
                      .toText(),
                  "T");
        check.rollback();
    }
    // The right user with a wrong password is expected to fail at connect().
    Database wrong(name, {user, "password=salah"});
    EXPECT_THROW(wrong.connect(), DbError);
    // A short-lived SYSDBA attachment drops the server file at the end.
    Database(name, serverLogin()).drop();
}

TEST(ServerE2E, WrongPasswordIsRefused) {
    useEmbeddedEngine();
    QTemporaryDir dir;
    // The login is refused before the file matters, so none.fdb never has to exist.
    Database db(serverName(dir.path() + "/none.fdb"), serverLogin("not-the-password"));
    try {
        db.connect();
        FAIL() << "no error";
    } catch (const DbError& e) {
        // The server's login message is carried in status(), and it is printed if the check fails.
        EXPECT_TRUE(e.status().contains("user name and password are not defined"))
            << e.status().toStdString();
    }
    EXPECT_FALSE(db.isConnected());
}

} // namespace
