// The Firebird layer against a real embedded database.
#include <gtest/gtest.h>

#include "core/db/database.h"
#include "core/db/sql_params.h"

#include "temp_database.h"
#include <QFile>
#include <QProcess>

using namespace core::db;

namespace {

// Each test gets a fresh temporary database with one table, t. Its columns cover fixed and
// variable text, a date, a double and a scaled numeric, and SetUp commits the table before the
// test body starts.
struct LayerTest : ::testing::Test {
    testdb::TempDatabase temp;
    // The fixture initialises members in declaration order, so temp must come before this
    // reference to its connection.
    Database& db = *temp.db;

    void SetUp() override {
        Transaction tr(db);
        tr.execute(
            "create table t (id integer not null primary key, code char(10), name varchar(40), "
            "tgl date, amount double precision, price numeric(15,2))");
        tr.commit();
    }
};

// One prepared insert runs twice: first with every column set, then with a new id and null in
// every other column. Both rows are then read back in id order.
TEST_F(LayerTest, RoundTripsTypedValuesAndNulls) {
    Transaction tr(db);
    // A date-time here is a day count whose fraction is the time of day, so the read-back value is
    // compared with a tolerance.
    const double day = testdb::days(2026, 3, 4, 13, 5, 6);
    Query insert(tr, "insert into t values (:id, :code, :name, :tgl, :amount, :price)");
    insert.setParam("id", 1);
    insert.setParam("code", QString("Ab"));
    insert.setParam("name", QString("Siti Nurhaliza bin Ahmad é"));
    // A date column gets its value as a day count through setDateTime.
    insert.setDateTime("tgl", day);
    insert.setParam("amount", -1250000.5);
    insert.setParam("price", 12.34);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);
    // The second execution sets each non-key column to null explicitly before running again.
    insert.setParam("id", 2);
    insert.setNull("code");
    insert.setNull("name");
    insert.setNull("tgl");
    insert.setNull("amount");
    insert.setNull("price");
    insert.execute();

    const auto rows = tr.select("select code, name, tgl, amount, price, id from t order by id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Value("Ab")); // fixed-width text comes back without its padding
    EXPECT_EQ(rows[0][1].toText(), QString("Siti Nurhaliza bin Ahmad é"));
    EXPECT_EQ(rows[0][2].type(), Value::Type::DateTime);
    EXPECT_NEAR(rows[0][2].toDateTime(), day, 1e-6);
    EXPECT_EQ(rows[0][3], Value(-1250000.5));
    // A numeric(15,2) value comes back as a double equal to the one written.
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 12.34);
    EXPECT_EQ(rows[0][5], Value(1));
    // Columns 0 to 4 must be null; column 5 is the id, which is never null.
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(rows[1][c].isNull()) << c;
}

// parseSqlParams turns each :name into ? and lists the distinct names, upper-cased, in order of
// first use. The positions list maps each ? to its index in that list, so ":a, :b, :a" gives names
// A, B and positions 0, 1, 0. Text inside comments and inside single- or double-quoted strings is
// left alone, and a procedure body yields no names.
TEST(SqlParams, NamesOutsideCommentsAndTexts) {
    const struct {
        const char* sql;
        const char* parsed;
        QStringList names;
        std::vector<int> positions;
    } cases[] = {
        {"select :a, :b, :a from t", "select ?, ?, ? from t", {"A", "B"}, {0, 1, 0}},
        {"select 1 -- :x\nfrom t where c = :Tgl1",
         "select 1 -- :x\nfrom t where c = ?",
         {"TGL1"},
         {0}},
        {"select /* :x */ ':y', \":z\" from t where a=:tgl1 and b>=:tgl1",
         "select /* :x */ ':y', \":z\" from t where a=? and b>=?",
         {"TGL1"},
         {0, 0}},
        {"select 'it''s :no' from t where a = :yes",
         "select 'it''s :no' from t where a = ?",
         {"YES"},
         {0}},
        {"create procedure p as begin x = :y; end",
         "create procedure p as begin x = :y; end",
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const ParsedSql parsed = parseSqlParams(c.sql);
        EXPECT_EQ(parsed.sql, QString(c.parsed));
        EXPECT_EQ(parsed.names, c.names);
        EXPECT_EQ(parsed.positions, c.positions);
    }
}

// One named parameter used twice binds to a single value. The names inside the line and block
// comments are not parameters, so only tgl1 is passed.
TEST_F(LayerTest, RepeatedParameterTakesOneValue) {
    Transaction tr(db);
    tr.execute("insert into t (id, tgl) values (1, '2026-03-01')");
    tr.execute("insert into t (id, tgl) values (2, '2026-03-05')");
    // With rows dated 1, 5 and 9 March and tgl1 set to 5 March, two rows fall on or after it and
    // one before.
    tr.execute("insert into t (id, tgl) values (3, '2026-03-09')");
    // the passbook's opening-balance pattern: one date used in several places
    const auto rows = tr.select("select (select count(*) from t where tgl >= :tgl1), -- not :tgl2\n"
                                "       (select count(*) from t where tgl < :tgl1) /* nor :tgl3 */ "
                                "from rdb$database",
                                {{"tgl1", Value::dateTime(testdb::days(2026, 3, 5))}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value(2));
    EXPECT_EQ(rows[0][1], Value(1));
}

// In dialect 1, double quotes delimit texts and a date column keeps a time of day. Adding 1 to it
// moves a whole day and keeps 23:59:59, and a text cast to date reads back at midnight.
TEST_F(LayerTest, DialectOneTextsAndDates) {
    Transaction tr(db);
    tr.execute("insert into t (id, code, tgl) values (1, \"A\", \"2026-12-31 23:59:59\")");
    Query q(tr, "select \"x;y\" || trim(code), tgl, tgl + 1, cast(\"2026-01-01\" as date) from t "
                "where code in(\"A\",\"B\")");
    // The column names are known from the prepared statement before any row is fetched.
    EXPECT_EQ(q.columnNames().size(), 4);
    const auto rows = q.fetchAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toText(), QString("x;yA"));
    EXPECT_NEAR(rows[0][1].toDateTime(), testdb::days(2026, 12, 31, 23, 59, 59), 1e-7);
    EXPECT_NEAR(rows[0][2].toDateTime(), testdb::days(2027, 1, 1, 23, 59, 59), 1e-7);
    EXPECT_EQ(rows[0][3].toText(), QString("2026-01-01 00:00:00"));
    // a double given to a date parameter is days; a text is converted by Firebird
    Query count(tr, "select count(*) from t where tgl between :a and :b");
    // The row stored on 31 December at 23:59:59 lies between midnight of that day and the text
    // "2027-01-01", which Firebird converts, so the count is 1.
    count.setParam("a", testdb::days(2026, 12, 31));
    count.setParam("b", "2027-01-01");
    EXPECT_EQ(count.fetchAll()[0][0], Value(1));
}

// Before the epoch the fraction still counts forward from midnight, as the
// formats read it: what is stored is the time of day they show.
TEST_F(LayerTest, DateTimeBeforeTheEpochKeepsItsTimeOfDay) {
    // Day -1.25 is read as one day before the epoch date plus a quarter day forward from that
    // midnight. The expected text shows this as 1899-12-29 06:00:00, not a time counted backwards.
    Transaction tr(db);
    tr.execute("insert into t (id, tgl) values (1, :tgl)", {{"tgl", Value::dateTime(-1.25)}});
    const auto rows = tr.select("select tgl, cast(tgl as varchar(30)) from t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0][0].toDateTime(), -1.25, 1e-7);
    EXPECT_EQ(rows[0][0].toText(), QString("1899-12-29 06:00:00"));
    // Firebird's own cast uses the dialect-1 style, so only the start of the text is compared.
    EXPECT_TRUE(rows[0][1].toText().startsWith("29-DEC-1899 6:00:00"))
        << rows[0][1].toText().toStdString();
}

// The unqualified column code exists in both t and t2. Dialect 1 only warns about it, and the
// layer must not turn that warning into a DbError.
TEST_F(LayerTest, WarningsAreNoErrors) {
    Transaction tr(db);
    tr.execute("create table t2 (id integer, code char(10))");
    // After a commit, the same Transaction object runs the next statement in a new transaction.
    tr.commit();
    tr.execute("insert into t (id, code) values (1, 'A')");
    tr.execute("insert into t2 (id, code) values (1, 'B')");
    // dialect 1 only warns about the ambiguous unqualified column
    const auto rows = tr.select("select code from t a, t2 b where a.id = b.id");
    EXPECT_EQ(rows.size(), 1u);
}

// Each failing statement throws a DbError. Its status holds Firebird's error text, its
// statementLine is the first line of the SQL, and its message repeats that line. An empty status
// marks a case that must succeed; here it sets up the duplicate key for the next case.
TEST_F(LayerTest, ErrorsCarryFirebirdsTextAndTheStatement) {
    Transaction tr(db);
    const struct {
        const char* sql;
        const char* status;
    } cases[] = {
        {"select nothing\nfrom t", "Column unknown"},
        {"selec * from t", "Token unknown"},
        {"insert into t (id) values (1)", ""}, // the first succeeds
        {"insert into t (id) values (1)", "violation of PRIMARY or UNIQUE KEY"},
        {"insert into t (id, code) values (2, 'far too long for ten')", "truncation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (!*c.status) {
            tr.execute(c.sql);
            continue;
        }
        try {
            tr.execute(c.sql);
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.status().contains(c.status)) << e.status().toStdString();
            // section('\n', 0, 0) keeps the text before the first newline, so "select
            // nothing\nfrom t" gives "select nothing".
            EXPECT_EQ(e.statementLine(), QString(c.sql).section('\n', 0, 0));
            EXPECT_TRUE(e.message().contains(e.statementLine()));
        }
    }
    // the transaction is still usable after failed statements
    EXPECT_EQ(tr.select("select count(*) from t")[0][0], Value(1));
}

// Each misuse throws a DbError rather than crashing: an unknown parameter, a fetch before open,
// reading a row when there is none, an unknown column, starting an active transaction and
// committing an inactive one.
TEST_F(LayerTest, MisuseIsReportedNotCrashed) {
    Transaction tr(db);
    Query q(tr, "select id from t where id = :id");
    EXPECT_THROW(q.setParam("nope", 1), DbError);
    EXPECT_THROW(q.fetch(), DbError); // not open
    q.setParam("id", 1);
    q.open();
    // The table is empty, so the opened cursor has no row, and row() right after has nothing to
    // return.
    EXPECT_FALSE(q.fetch());
    EXPECT_THROW(q.row(), DbError); // no current row
    EXPECT_THROW(q.value("missing"), DbError);
    // Preparing the Query has already started the transaction, so a second start is refused.
    EXPECT_THROW(tr.start(), DbError); // already active
    tr.rollback();
    EXPECT_THROW(tr.commit(), DbError); // not active
}

// When an active Transaction goes out of scope, its insert of id 7 is rolled back and the next
// transaction counts no rows.
TEST_F(LayerTest, DestroyedActiveTransactionRollsBack) {
    {
        Transaction tr(db);
        tr.execute("insert into t (id) values (7)");
        EXPECT_TRUE(tr.isActive());
    }
    Transaction tr(db);
    EXPECT_EQ(tr.select("select count(*) from t")[0][0], Value(0));
}

// A report's reads beside entry: the writer's uncommitted row neither blocks the reader
// nor shows in it; each statement sees what was committed before it ran.
TEST_F(LayerTest, ReadOnlyReadCommittedReadsBesideAWriter) {
    {
        Transaction setup(db);
        setup.execute("insert into t (id, name) values (1, 'old')");
        setup.commit();
    }
    // The reader and the snapshot use a second attachment, so the writer on db works beside them
    // as another connection.
    Database readerDb(temp.path, testdb::sysdba());
    Transaction reader(readerDb, TransactionOptions::readOnlyReadCommitted());
    // Default options give a snapshot transaction, which keeps the view it had at its start.
    Transaction snapshot(readerDb);
    const QString read = "select name from t where id = 1";
    EXPECT_EQ(reader.select(read)[0][0], Value("old"));
    EXPECT_EQ(snapshot.select(read)[0][0], Value("old"));

    Transaction writer(db);
    // The update is not committed. The read-committed reader returns the last committed version at
    // once instead of waiting on the row lock.
    writer.execute("update t set name = 'new' where id = 1"); // a row the reader has read
    EXPECT_EQ(reader.select(read)[0][0], Value("old"));       // not waiting for the writer
    writer.commit();
    EXPECT_EQ(reader.select(read)[0][0], Value("new"));
    EXPECT_EQ(snapshot.select(read)[0][0], Value("old")); // the default keeps its view

    // A write in the read-only transaction fails, but the transaction stays active for further
    // reads.
    EXPECT_THROW(reader.execute("update t set name = 'x' where id = 1"), DbError);
    EXPECT_TRUE(reader.isActive());

    const auto modes =
        reader.select("select mon$isolation_mode, mon$read_only from mon$transactions "
                      "where mon$transaction_id = current_transaction");
    EXPECT_EQ(modes[0][0], Value(2)); // read committed, record version
    EXPECT_EQ(modes[0][1], Value(1));
}

// setOptions changes only the transaction that starts after the current one ends. The braced value
// asks for read committed, and the two false fields show up below as read-write and a lock timeout
// of 0.
TEST_F(LayerTest, OptionsTakeEffectAtTheNextStart) {
    const QString mode =
        "select mon$isolation_mode, mon$read_only, mon$lock_timeout from mon$transactions "
        "where mon$transaction_id = current_transaction";
    Transaction tr(db);
    EXPECT_EQ(tr.options(), TransactionOptions{});
    const Row defaults = tr.select(mode)[0];
    EXPECT_EQ(defaults[0], Value(1)); // snapshot
    EXPECT_EQ(defaults[1], Value(0));
    EXPECT_EQ(defaults[2], Value(-1)); // waits

    tr.setOptions({TransactionOptions::Isolation::ReadCommitted, false, false});
    // The running transaction still reports snapshot, read-write and waiting.
    EXPECT_EQ(tr.select(mode)[0], defaults); // the running one keeps its own
    tr.commit();
    // The select after the commit starts the next transaction, which carries the new options.
    const Row changed = tr.select(mode)[0];
    EXPECT_EQ(changed[0], Value(2));
    EXPECT_EQ(changed[1], Value(0));
    EXPECT_EQ(changed[2], Value(0)); // no wait
}

// What the engine itself still holds for an attachment: its open statements and
// transactions, and whether it is attached at all (seen from another attachment).
struct Held {
    long attachments, transactions, statements;
};
// Queries the monitoring tables through another attachment. A fresh transaction per call is needed
// because the mon$ tables stay fixed within one transaction. All three counts come in one row from
// rdb$database and share the single :a value.
Held heldBy(Database& monitor, std::int64_t attachment) {
    Transaction tr(monitor); // a new monitoring snapshot
    const auto rows = tr.select(
        "select (select count(*) from mon$attachments where mon$attachment_id = :a), "
        "(select count(*) from mon$transactions where mon$attachment_id = :a), "
        "(select count(*) from mon$statements where mon$attachment_id = :a) from rdb$database",
        {{"a", Value(static_cast<long long>(attachment))}});
    return {long(rows[0][0].toInt()), long(rows[0][1].toInt()), long(rows[0][2].toInt())};
}

// Covers a failed prepare, a refused statement, a failed execute, a failed fetch and an open
// cursor. When the scope ends, the engine must hold no statement or transaction for the
// attachment. Disconnecting with a live transaction and cursor must detach and roll back.
TEST_F(LayerTest, FailuresLeaveNoHandlesBehind) {
    Database other(temp.path, testdb::sysdba());
    std::int64_t id = 0;
    {
        Transaction tr(other);
        // current_connection gives this attachment's id, which the monitor on db then uses to look
        // it up.
        id = tr.select("select current_connection from rdb$database")[0][0].toInt();
        tr.commit();
    }
    // The attachment must outlive its committed transaction, because the later counts assume it is
    // still there.
    ASSERT_EQ(heldBy(db, id).attachments, 1);
    {
        Transaction tr(other);
        EXPECT_THROW(Query(tr, "selec id from t"), DbError);               // prepare fails
        EXPECT_THROW(Query(tr, "select id from t where id = ?"), DbError); // prepared, then refused
        Query insert(tr, "insert into t (id) values (:id)");
        insert.setParam("id", 1);
        insert.execute();
        // The same id 1 again breaks the primary key.
        EXPECT_THROW(insert.execute(), DbError); // execute fails
        Query cursor(tr, "select id from t");
        cursor.open(); // left open
        EXPECT_TRUE(cursor.fetch());
        // The division by zero fails while rows are fetched, not while the statement is prepared.
        EXPECT_THROW(tr.select("select 1 / 0 from t"), DbError); // fetch fails
    } // every statement gone, the transaction rolled back
    const Held afterScope = heldBy(db, id);
    EXPECT_EQ(afterScope.attachments, 1);
    EXPECT_EQ(afterScope.transactions, 0);
    EXPECT_EQ(afterScope.statements, 0);
    {
        Transaction tr(other);
        tr.execute("insert into t (id) values (2)");
        Query cursor(tr, "select id from t");
        cursor.open();
        // Disconnecting ends the transaction under the live Transaction and Query objects, which
        // are destroyed afterwards at scope end.
        other.disconnect(); // with both still alive
        EXPECT_FALSE(tr.isActive());
    }
    EXPECT_EQ(heldBy(db, id).attachments, 0);
    Transaction tr(db);
    // Neither the id 1 insert from the first block nor the id 2 insert here was committed, so the
    // table is empty.
    EXPECT_EQ(tr.select("select count(*) from t")[0][0], Value(0)); // nothing was committed
}

// The statements of an attachment whose text starts with `head`, by their ids.
std::vector<std::int64_t> statementsOf(Database& monitor, std::int64_t attachment,
                                       const QString& head) {
    // A new transaction gives a fresh monitoring snapshot. The like pattern matches statements
    // whose text starts with head, and ordering by id makes lists from separate calls comparable.
    Transaction tr(monitor);
    std::vector<std::int64_t> ids;
    for (const Row& r :
         tr.select("select mon$statement_id from mon$statements"
                   " where mon$attachment_id = :a and mon$sql_text like :head"
                   " order by mon$statement_id",
                   {{"a", Value(static_cast<long long>(attachment))}, {"head", head + "%"}}))
        ids.push_back(r[0].toInt());
    return ids;
}

// With keeping on, a Query whose text matches a kept statement reuses it, even in a later
// transaction with other options. A second Query of the same text while the kept one is busy is
// prepared anew. Turning keeping off frees the kept statements, and disconnecting drops them.
TEST_F(LayerTest, KeptStatementsServeTheNextQueryOfTheirText) {
    {
        Transaction setup(db);
        setup.execute("insert into t (id, code, name, amount, price) values (1, 'A1', 'satu', "
                      "1.5, 2.25)");
        // The code is stored with trailing blanks to show that textCell strips them.
        setup.execute("insert into t (id, code) values (2, 'B2  ')");
        setup.commit();
    }
    Database other(temp.path, testdb::sysdba());
    other.setKeepStatements(true);
    EXPECT_TRUE(other.keepsStatements());
    const QString read = "select code, name, amount, price, id from t where id = :id";
    std::int64_t id = 0;
    {
        Transaction tr(other);
        id = tr.select("select current_connection from rdb$database")[0][0].toInt();
        Query q(tr, read);
        q.setParam("id", 1);
        q.open();
        // fetchCells fills the row buffers that the typed cell accessors read. A text column read
        // as a number, or a number read as text, throws.
        ASSERT_TRUE(q.fetchCells());
        EXPECT_EQ(q.textCell(0), "A1");
        EXPECT_EQ(q.textCell(1), "satu");
        EXPECT_EQ(q.numberCell(2), 1.5);
        EXPECT_EQ(q.numberCell(3), 2.25);
        EXPECT_EQ(q.numberCell(4), 1.0);
        EXPECT_FALSE(q.isNullCell(1));
        EXPECT_EQ(q.value(1), Value("satu")); // the values from the same buffers
        EXPECT_THROW(q.numberCell(0), DbError);
        EXPECT_THROW(q.textCell(2), DbError);
        // Committing with the cursor still open must not spoil reuse of the statement.
        tr.commit(); // the cursor is left open under a finished transaction
    }
    // Exactly one statement with this text stays with the attachment after its transaction ended.
    const auto kept = statementsOf(db, id, "select code");
    ASSERT_EQ(kept.size(), 1u);
    {
        Transaction tr(other, TransactionOptions::readOnlyReadCommitted());
        Query q(tr, read);
        q.setParam("id", 2);
        q.open();
        ASSERT_TRUE(q.fetchCells());
        EXPECT_EQ(q.textCell(0), "B2"); // padding and trailing blanks gone
        // A null cell reads as an empty text and as 0.0 instead of throwing.
        EXPECT_TRUE(q.isNullCell(1));
        EXPECT_EQ(q.textCell(1), "");
        EXPECT_EQ(q.numberCell(2), 0.0);
        {
            // The same text while the kept one is in use: prepared afresh.
            Query second(tr, read);
            second.setParam("id", 1);
            EXPECT_EQ(second.fetchAll().at(0).at(1), Value("satu"));
        }
        // Only one row has id 2, so the first cursor is exhausted after its single row.
        EXPECT_FALSE(q.fetchCells());
        EXPECT_EQ(tr.select(read, {{"id", 1}}).at(0).at(0), Value("A1"));
    }
    EXPECT_EQ(statementsOf(db, id, "select code"), kept); // the same statement throughout

    other.setKeepStatements(false);
    // Turning keeping off releases every kept statement of the attachment, not just this one text.
    EXPECT_TRUE(statementsOf(db, id, "select").empty());
    other.setKeepStatements(true);
    {
        Transaction tr(other);
        EXPECT_EQ(tr.select(read, {{"id", 1}}).size(), 1u);
    }
    other.disconnect();
    // The Transaction reattaches through the disconnected Database when it runs its first
    // statement.
    Transaction tr(other); // attaches again; the kept statements went with the old attachment
    EXPECT_EQ(tr.select(read, {{"id", 2}}).at(0).at(0), Value("B2"));
}

// An execute-procedure statement has no result set. After execute, one fetch yields its output
// parameters as a row and the next fetch returns false. Output names are found regardless of case.
TEST_F(LayerTest, ExecuteProcedureReturnsItsOutputs) {
    Transaction tr(db);
    tr.execute("create procedure twice (a integer) returns (b integer, c varchar(10)) as begin b = "
               "a * 2; c = 'ok'; end");
    tr.commit();
    Query q(tr, "execute procedure twice (:a)");
    EXPECT_FALSE(q.hasResultSet());
    q.setParam("a", 21);
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.value("B"), Value(42));
    EXPECT_EQ(q.value("c"), Value("ok"));
    EXPECT_FALSE(q.fetch());
}

// The web service and the shell's modules are separate processes on one file.
TEST_F(LayerTest, AnotherProcessSharesTheOpenFile) {
    Transaction tr(db);
    tr.execute("insert into t (id, code) values (1, 'MINE')");
    tr.commit();
    QProcess other;
    other.start(DB_SHARE_HELPER, {temp.path});
    // The test waits up to 30 seconds for the helper to finish.
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(tr.select("select count(*) from t")[0][0], Value(2));
}

// Tries a missing folder, a file that is not a database, an address where no server listens, and
// an empty name. Starting the transaction attaches and must fail with a message containing the
// given phrase in any case. Afterwards neither the database nor the transaction is left open.
TEST(LayerAttach, BadTargetsGiveClearErrors) {
    useEmbeddedEngine();
    QTemporaryDir dir;
    const struct {
        QString name;
        const char* status;
    } cases[] = {
        {dir.path() + "/missing/none.fdb", "No such file"},
        {dir.path() + "/notadb.fdb", "not a valid database"},
        {"127.0.0.1/1:" + dir.path() + "/x.fdb",
         "Unable to complete network request"}, // no server there
        {"", "empty"},
    };
    QFile junk(dir.path() + "/notadb.fdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 20000 bytes of 'x' give a non-empty file that is not a database.
    junk.write(QByteArray(20000, 'x'));
    junk.close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Database db(c.name, testdb::sysdba());
        Transaction tr(db);
        try {
            tr.start();
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(c.status, Qt::CaseInsensitive))
                << e.message().toStdString();
        }
        EXPECT_FALSE(db.isConnected());
        EXPECT_FALSE(tr.isActive());
    }
    // a character set is a name: anything else is refused before Firebird sees it
    Database fresh(dir.path() + "/fresh.fdb", testdb::sysdba());
    // The character-set text carries extra tokens, so it is refused and no file is created.
    EXPECT_THROW(fresh.create("UTF8 collate x; drop"), DbError);
    EXPECT_FALSE(QFile::exists(dir.path() + "/fresh.fdb"));
}

} // namespace
