#pragma once
// Firebird access layer: attachment, transaction and statement on the Firebird
// client library, always in SQL dialect 1 (a text in double quotes is a text
// literal, DATE holds date and time, amounts are 8-byte floats).
//
//   core::db::useEmbeddedEngine();                 // once, before the first attach
//   core::db::Database db("data/Cabang/cibinong.fdb", {"user_name=SYSDBA", "password=x"});
//   core::db::Transaction tr(db);                   // connects and starts on first use
//   core::db::Query q(tr, "select nama from anggota where idanggota = :id");
//   q.setParam("id", "0101000001");
//   for (q.open(); q.fetch();) use(q.value("nama").toText());
//
// Every failure throws DbError with Firebird's own status text. Objects free their
// handles in their destructors; a Query must not outlive its Transaction, nor a
// Transaction its Database.
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/error.h"
#include "core/formats.h"

namespace core::db {

// An error reported by Firebird (or by this layer about a statement).
// message(): "<Firebird status text>\n<first line of the statement>" (statement part
// left out when there is none, e.g. on attach).
class DbError : public core::Error {
  public:
    DbError(const QString& status, const QString& statementLine = {}, long sqlCode = 0,
            long gdsCode = 0);
    QString status() const { return status_; } // Firebird's text, lines joined by "\n"
    QString statementLine() const { return statement_; }
    long sqlCode() const { return sqlCode_; } // e.g. -803 for a duplicate key
    long gdsCode() const { return gdsCode_; } // first isc_ code of the status vector
    // A user-defined exception the database raised ("exception N" in the status): its
    // name and the message it was raised with; both empty for any other error.
    QString exceptionName() const;
    QString exceptionMessage() const;
    // Another transaction holds or changed the row (deadlock, update or lock conflict).
    bool isLockConflict() const;

  private:
    QString status_;
    QString statement_;
    long sqlCode_;
    long gdsCode_;
};

// Points the Firebird client library at the project's own engine settings so that
// every program (shell, modules, web service, tools, tests) opens database files with
// the embedded engine the same way. Writes firebird.conf (ServerMode SuperClassic)
// into `configDir` - empty: $WIVSAR_FIREBIRD_DIR, else $TMPDIR/wivsar-firebird-<uid> -
// and sets FIREBIRD to it, FIREBIRD_LOCK to its "lock" and FIREBIRD_TMP to its "tmp"
// folder. Processes sharing a database file must use the same folder. Does nothing
// when FIREBIRD is already set. Call it before the first attachment of the process
// (the client reads its configuration once). Returns the folder in use.
QString useEmbeddedEngine(const QString& configDir = {});

// One engine per database file: two embedded engines with different lock folders would
// each think they alone change the file, and damage it. While an attachment of this
// process holds the claim of a file (null for a database behind a server), another
// process that opens it under another lock folder is refused with a DbError saying what
// to do, and so is this process while another holds it so. Database takes it when it
// connects and lets it go when it disconnects.
std::shared_ptr<void> claimDatabaseFile(const QString& name);

// A typed value of a parameter or a column.
class Value {
  public:
    enum class Type { Null, Text, Integer, Double, DateTime };

    Value() = default; // null
    Value(const QString& text) : v_(text) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(int number) : v_(std::int64_t(number)) {}
    Value(long number) : v_(std::int64_t(number)) {}
    Value(long long number) : v_(std::int64_t(number)) {}
    Value(double number) : v_(number) {}
    // A date-time as days since 30 December 1899 (core::DateTimeValue).
    static Value dateTime(DateTimeValue days);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    // Conversions: null gives "" / 0; a number as text uses "." and no separators;
    // a date-time as text is "yyyy-mm-dd hh:nn:ss"; text to number throws DbError.
    QString toText() const;
    double toDouble() const;
    std::int64_t toInt() const;
    DateTimeValue toDateTime() const; // a number is taken as days

    bool operator==(const Value&) const = default;

  private:
    struct Days {
        double days;
        bool operator==(const Days&) const = default;
    };
    std::variant<std::monostate, QString, std::int64_t, double, Days> v_;
};

using Row = std::vector<Value>;

// A database attachment. Not copyable. Connecting is lazy: a Transaction connects
// its Database when it starts; connect() does it explicitly.
class Database {
  public:
    Database();
    // `params`: lines such as "user_name=SYSDBA", "password=masterkey",
    // "lc_ctype=UTF8" (UTF8 is used when no lc_ctype line is given), "sql_role_name=",
    // "force_write=0" (no synchronous writes: for generated and test databases),
    // "force_write=1" (turns them on again; both change the file's setting for good),
    // "sweep=1" (the attach sweeps the file first: old record versions removed, so that
    // no later reader pays for it; the owner or SYSDBA only),
    // "config=<setting> = <value>" (an engine setting for this attachment's database,
    // e.g. "config=ExternalFileAccess = Restrict /some/dir"; embedded engine only).
    explicit Database(const QString& name, const QStringList& params = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& name); // a file path, or "host:path", "host/port:path"
    QString databaseName() const;
    void setParams(const QStringList& params);
    void clearParams();
    void addParam(const QString& line);
    QStringList params() const;

    bool isConnected() const;
    void connect();    // no-op when connected; throws DbError
    void disconnect(); // rolls back open transactions first

    // Creates a new dialect-1 database file (page size 8192, the given default
    // character set, forced writes on unless the parameters say "force_write=0") and
    // leaves this object connected to it.
    void create(const QString& charset = "UTF8");
    // Drops the database this object is connected to.
    void drop();

    // Keeps the statements its Queries prepare, one per SQL text (up to
    // kKeptStatements), for the next Query of the same text on this attachment, which
    // then skips preparing it. For attachments that run the same few statements over and
    // over (a pool of the web service). A text in use by a live Query is prepared afresh
    // for a second one. Kept statements are freed on disconnect(); turning keeping off
    // frees those not in use.
    static constexpr int kKeptStatements = 128;
    void setKeepStatements(bool keep);
    bool keepsStatements() const;

    struct Impl;
    Impl& impl() const { return *d_; }

  private:
    std::unique_ptr<Impl> d_;
};

// How a transaction sees and touches the data. The default is the server's own
// (snapshot, read-write, wait for conflicting locks).
struct TransactionOptions {
    enum class Isolation {
        Snapshot,      // one view of the data from the start to the end
        ReadCommitted, // each statement sees what is committed when it runs; never
                       // waits for another transaction's uncommitted rows
    };
    Isolation isolation = Isolation::Snapshot;
    bool readOnly = false; // a write fails; Firebird keeps no snapshot for a read-only
                           // read-committed transaction, so it holds up no clean-up
    bool wait = true;      // on a lock conflict: wait for the other transaction, else fail
    int lockTimeout = 0;   // with `wait`: seconds before a wait fails (isc_lock_timeout); 0: none

    bool operator==(const TransactionOptions&) const = default;

    // Long reads beside entry and authorisation: neither blocks nor is blocked by them.
    static TransactionOptions readOnlyReadCommitted() {
        return {Isolation::ReadCommitted, true, true, 0};
    }
};

// A transaction on one Database, started with its options (by default the server's
// parameters: concurrency/snapshot, wait, read-write). Rolled back when destroyed
// while active.
class Transaction {
  public:
    explicit Transaction(Database& db, const TransactionOptions& options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const;
    // The options of the next start(); a running transaction keeps those it started with.
    const TransactionOptions& options() const;
    void setOptions(const TransactionOptions& options);
    bool isActive() const;
    void start(); // connects the database when needed
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    // Helpers for a single statement: prepare, bind, run, fetch all rows.
    std::vector<Row> select(const QString& sql,
                            const std::vector<std::pair<QString, Value>>& params = {});
    void execute(const QString& sql, const std::vector<std::pair<QString, Value>>& params = {});
    // The same, answering how many rows it inserted, updated or deleted (-1 when unknown;
    // asking costs a round trip to a server, which execute() spares).
    long executeCounting(const QString& sql,
                         const std::vector<std::pair<QString, Value>>& params = {});

    struct Impl;
    Impl& impl() const { return *d_; }

  private:
    std::unique_ptr<Impl> d_;
};

// A statement prepared in dialect 1 on a transaction (started on demand).
// Parameters are written ":name" (letters, digits, "_", "$"); one name may occur
// several times and every occurrence gets the same value; names inside "--" and
// "/* */" comments and inside '...' or "..." texts are not parameters. Parameter
// names are case-insensitive.
class Query {
  public:
    Query(Transaction& tr, const QString& sql); // prepares at once; throws DbError
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString sql() const;
    QStringList paramNames() const; // distinct names, in order of appearance
    bool hasParam(const QString& name) const;
    // Binds every occurrence of `name`; throws DbError for an unknown name.
    // A Value::Double given to a date column is taken as days; a text is converted by
    // Firebird to the column's type. Unset parameters are null.
    void setParam(const QString& name, const Value& value);
    void setNull(const QString& name) { setParam(name, Value()); }
    void setDateTime(const QString& name, DateTimeValue days) {
        setParam(name, Value::dateTime(days));
    }
    void clearParams();

    // True for a select or a selectable procedure (a statement with a result set);
    // "execute procedure" returns its outputs as one row through fetch() after execute().
    bool hasResultSet() const;
    QStringList columnNames() const;            // aliases, as Firebird reports them (upper case)
    int columnIndex(const QString& name) const; // case-insensitive; -1 when absent

    void open();  // opens the result set (closes a previous one)
    bool fetch(); // next row; false at the end

    // The next row left in the statement's buffers, without making a Value of each
    // column (no allocation per cell), for long result sets; read it with the cell
    // accessors, valid until the next fetch. row() and value() still work (they read
    // the buffers then).
    bool fetchCells();
    bool isNullCell(int column) const;
    // A CHAR (without its trailing blanks) or VARCHAR column's UTF-8 bytes; "" for null.
    // Throws DbError for another type.
    std::string_view textCell(int column) const;
    // A numeric column (integer, scaled or float) as double; 0 for null. Throws DbError
    // for another type.
    double numberCell(int column) const;
    // A date, time or date-time column as days since 30 December 1899; 0 for null.
    // Throws DbError for another type.
    DateTimeValue dateCell(int column) const;
    bool isOpen() const;
    void close();
    const Row& row() const; // the current row
    const Value& value(int column) const;
    const Value& value(const QString& column) const; // throws DbError for an unknown column
    std::vector<Row> fetchAll();                     // open() and fetch every row

    // Runs a statement without a result set (insert, update, delete, DDL, execute
    // procedure). For "execute procedure" the output values, if any, become row().
    void execute();
    long rowsAffected() const; // of the last execute(); -1 when unknown

    struct Impl;

  private:
    std::unique_ptr<Impl> d_;
};

} // namespace core::db
