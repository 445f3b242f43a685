/*
 * Wraps the Firebird client API. `Database` holds the attachment's name, its "key=value" parameter
 * lines and the handle, builds the attach parameter block from those lines, and rolls back its
 * started transactions on detach. A `Query` starts its transaction when needed and prepares a
 * `Statement`, or reuses one the attachment keeps under the same SQL text. It binds named values
 * into the input XSQLDA by placeholder position, executes, and reads results either as decoded
 * `Value` rows or as raw cells in the output buffers. Dates cross as days counted from 30 December
 * 1899, with the time of day as the fraction, and every failing call surfaces as a DbError.
 */
#include "core/db/database.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include "core/db/sql_params.h"

namespace core::db {

namespace {

constexpr unsigned short kDialect = 1;
// Days from 17 November 1858 (Firebird's day 0) to 30 December 1899.
constexpr int kDayOffset = 15018;
// A tick is 1/10000 second, as ISC_TIME counts time, so a day has 864,000,000 ticks.
constexpr double kTicksPerDay = 86400.0 * 10000.0;
// "The attachment's character set" for text parameters.
constexpr short kDynamicCharset = 127;

// Each `fb_interpret` call advances `vector` to the next message; the loop collects one line per
// message.
QString statusText(const ISC_STATUS* status) {
    QStringList lines;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join('\n');
}

// An error vector starts with 1, and its second element holds the first error code, which is 0
// when the call succeeded.
bool failed(const ISC_STATUS* status) {
    return status[0] == 1 && status[1] != 0;
}

// Messages carry only the first non-blank line of a statement, trimmed.
QString firstLine(const QString& sql) {
    for (const QString& line : sql.split('\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return {};
}

[[noreturn]] void raise(const ISC_STATUS* status, const QString& sql = {}) {
    throw DbError(statusText(status), firstLine(sql), isc_sqlcode(status), status[1]);
}

void check(const ISC_STATUS* status, const QString& sql = {}) {
    if (failed(status)) raise(status, sql);
}

// An attach or create that failed: the database's name stands where a statement would.
[[noreturn]] void raiseFor(const QString& database, const ISC_STATUS* status) {
    throw DbError(statusText(status) + "\n" + database, {}, isc_sqlcode(status), status[1]);
}

// The fraction is the time of day counted forward from midnight also before the
// epoch (-1.25 is 29 December 1899, 06:00), as in core/formats.h.
ISC_TIMESTAMP toTimestamp(double days) {
    // Traced for -1.25: `whole` is -1, the fraction 0.25 rounds to 216,000,000 ticks, and the date
    // is -1 + 15018 = 15017. When rounding reaches a full day, the day moves one step away from
    // zero: 2.99999999999 becomes day 3 with 0 ticks.
    double whole = std::trunc(days);
    auto ticks = static_cast<long long>(std::llround(std::fabs(days - whole) * kTicksPerDay));
    if (ticks >= static_cast<long long>(kTicksPerDay)) {
        ticks -= static_cast<long long>(kTicksPerDay);
        whole += days < 0 ? -1 : 1;
    }
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(whole) + kDayOffset;
    ts.timestamp_time = static_cast<ISC_TIME>(ticks);
    return ts;
}

// The inverse of `toTimestamp`: date 15017 with 216,000,000 ticks gives -1 - 0.25 = -1.25, because
// before the epoch the time is subtracted.
double fromTimestamp(const ISC_TIMESTAMP& ts) {
    const double days = double(ts.timestamp_date - kDayOffset);
    const double time = double(ts.timestamp_time) / kTicksPerDay;
    return days < 0 ? days - time : days + time;
}

// An XSQLDA with room for n variables and the buffers of their values.
class Sqlda {
  public:
    // `raw_` holds the XSQLDA itself: `sqln` is its room, and the engine sets `sqld` to the number
    // it needs.
    explicit Sqlda(int n = 1) { resize(n); }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(raw_.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(raw_.data()); }
    void resize(int n) {
        n = std::max(n, 1);
        // Resizing replaces all buffers as well, so any `sqldata` set earlier is dangling until
        // `allocate()` runs again.
        raw_.assign(XSQLDA_LENGTH(n), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = static_cast<ISC_SHORT>(n);
        buffers_.assign(n, {});
        nulls_.assign(n, 0);
    }
    int count() const { return get()->sqld; }
    XSQLVAR& var(int i) { return get()->sqlvar[i]; }
    // Gives every variable a buffer for its declared type and length.
    void allocate() {
        for (int i = 0; i < count(); ++i) {
            XSQLVAR& v = var(i);
            std::size_t size = v.sqllen;
            if ((v.sqltype & ~1) == SQL_VARYING) size += sizeof(short);
            buffers_[i].assign(std::max<std::size_t>(size, 8), 0);
            v.sqldata = buffers_[i].data();
            v.sqlind = &nulls_[i];
        }
    }
    std::vector<char>& buffer(int i) { return buffers_[i]; }
    short& nullFlag(int i) { return nulls_[i]; }

  private:
    std::vector<char> raw_;
    std::vector<std::vector<char>> buffers_;
    std::vector<short> nulls_;
};

} // namespace

// ---------------------------------------------------------------------------- DbError

DbError::DbError(const QString& status, const QString& statementLine, long sqlCode, long gdsCode)
    : core::Error(statementLine.isEmpty() ? status : status + "\n" + statementLine),
      status_(status), statement_(statementLine), sqlCode_(sqlCode), gdsCode_(gdsCode) {}

namespace {
// The status of an exception: "exception N", its name, its message, where it was raised.
QStringList exceptionLines(const DbError& e) {
    constexpr long kException = 335544517L; // isc_except
    if (e.gdsCode() != kException) return {};
    const QStringList lines = e.status().split('\n');
    return lines.size() >= 3 ? lines : QStringList();
}
} // namespace

QString DbError::exceptionName() const {
    const QStringList lines = exceptionLines(*this);
    return lines.isEmpty() ? QString() : lines[1].trimmed();
}

QString DbError::exceptionMessage() const {
    const QStringList lines = exceptionLines(*this);
    return lines.isEmpty() ? QString() : lines[2].trimmed();
}

bool DbError::isLockConflict() const {
    // isc_deadlock, isc_update_conflict, isc_lock_conflict, isc_lock_timeout, and the
    // embedded engine's page-lock refusals, which carry no code of their own
    return gdsCode_ == 335544336L || gdsCode_ == 335545096L || gdsCode_ == 335544345L ||
           gdsCode_ == 335544510L || sqlCode_ == -913 ||
           message().contains(QLatin1String("lock conversion denied")) ||
           message().contains(QLatin1String("lock denied"));
}

// ---------------------------------------------------------------------------- Value

Value Value::dateTime(DateTimeValue days) {
    // The Days wrapper keeps a date apart from a plain double inside the variant.
    Value value;
    value.v_ = Days{days};
    return value;
}

// Relies on the order of the alternatives in `v_`; index 0 and anything unmatched count as Null.
Value::Type Value::type() const {
    switch (v_.index()) {
    case 1:
        return Type::Text;
    case 2:
        return Type::Integer;
    case 3:
        return Type::Double;
    case 4:
        return Type::DateTime;
    default:
        return Type::Null;
    }
}

QString Value::toText() const {
    switch (type()) {
    case Type::Text:
        return std::get<QString>(v_);
    case Type::Integer:
        return QString::number(std::get<std::int64_t>(v_));
    case Type::Double:
        // Fifteen significant digits, so 0.1 prints as "0.1" and not as its longer binary
        // expansion.
        return QString::number(std::get<double>(v_), 'g', 15);
    case Type::DateTime:
        return dateTimeOf(std::get<Days>(v_).days).toString("yyyy-MM-dd HH:mm:ss");
    case Type::Null:
        break;
    }
    return {};
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Integer:
        return double(std::get<std::int64_t>(v_));
    case Type::Double:
        return std::get<double>(v_);
    case Type::DateTime:
        return std::get<Days>(v_).days;
    case Type::Text: {
        const QString text = std::get<QString>(v_).trimmed();
        if (text.isEmpty()) return 0;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok) throw DbError(QString("'%1' is not a valid number").arg(text));
        return number;
    }
    case Type::Null:
        break;
    }
    return 0;
}

// `llround` rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t Value::toInt() const {
    if (type() == Type::Integer) return std::get<std::int64_t>(v_);
    return static_cast<std::int64_t>(std::llround(toDouble()));
}

DateTimeValue Value::toDateTime() const {
    if (type() == Type::Text) {
        const QString text = std::get<QString>(v_).trimmed();
        if (text.isEmpty()) return 0;
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
        if (!parsed.isValid())
            parsed = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!parsed.isValid()) throw DbError(QString("'%1' is not a valid date").arg(text));
        return toDateValue(parsed);
    }
    return toDouble();
}

// ---------------------------------------------------------------------------- Statement

namespace {

// A prepared statement and how Firebird described it: owned by one Query, or kept by
// its attachment for the next Query of the same text.
struct Statement {
    QString sql;
    ParsedSql parsed;
    isc_stmt_handle stmt = 0;
    int type = 0;
    Sqlda in;
    Sqlda out;
    std::vector<int> describedInType; // input type as Firebird described it
    QStringList columns;
    bool inUse = false; // by a live Query (kept statements only)

    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Copying is deleted, so each handle is dropped exactly once, by its one owner.
    ~Statement() {
        if (stmt) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
        }
    }
    void prepare(isc_db_handle* db, isc_tr_handle* tr);
};

} // namespace

// ---------------------------------------------------------------------------- Database

struct Database::Impl {
    QString name;
    QStringList params;
    isc_db_handle handle = 0;
    std::set<Transaction::Impl*> transactions; // started ones, rolled back on detach
    bool keepStatements = false;
    std::map<QString, std::shared_ptr<Statement>> kept; // by SQL text
    std::shared_ptr<void> claim;                        // claimDatabaseFile's, while connected

    std::string dpb(bool forCreate) const;
    QString param(const QString& key) const;
    void rollbackAll();
    // Frees the kept statements no Query uses (a used one is freed with its Query).
    void releaseKept() { kept.clear(); }
};

namespace {
// A parameter line "key=value" as its key (trimmed, lower case) and value (what
// follows "=" up to the end of the trimmed line).
std::pair<QString, QString> splitParam(const QString& line) {
    // A line without "=" gives `left(-1)`, which is the whole trimmed line, as key with an empty
    // value.
    const QString trimmed = line.trimmed();
    const qsizetype eq = trimmed.indexOf('=');
    return {trimmed.left(eq).trimmed().toLower(), eq < 0 ? QString() : trimmed.mid(eq + 1)};
}
} // namespace

QString Database::Impl::param(const QString& key) const {
    // The first line with the key wins; `key` must be given in lower case to match.
    for (const QString& line : params)
        if (const auto [k, value] = splitParam(line); k == key) return value;
    return {};
}

struct Transaction::Impl {
    Database* db;
    TransactionOptions options;
    isc_tr_handle handle = 0;

    // The handle is spent: the database no longer needs to roll it back.
    void forget() {
        handle = 0;
        db->impl().transactions.erase(this);
    }
    enum class Spent { Never, OnSuccess, Always };
    void run(ISC_STATUS (*call)(ISC_STATUS*, isc_tr_handle*), Spent spent);
};

void Database::Impl::rollbackAll() {
    // Iterates over a copy, because `forget()` erases from the set being walked. Roll-back errors
    // are ignored.
    for (Transaction::Impl* tr : std::set(transactions)) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &tr->handle);
        tr->forget();
    }
}

std::string Database::Impl::dpb(bool forCreate) const {
    std::string buffer(1, char(isc_dpb_version1));
    // Each entry is a tag, one length byte and the bytes, so no value may exceed 255 bytes. For
    // "user_name=abc" that is the user-name tag, 3, 'a', 'b', 'c'.
    auto add = [&](char tag, const QByteArray& value) {
        if (value.size() > 255)
            throw DbError(QString("Parameter too long for database %1").arg(name));
        buffer += tag;
        buffer += char(value.size());
        buffer.append(value.constData(), value.size());
    };
    bool charsetGiven = false;
    for (const QString& line : params) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const auto [key, text] = splitParam(line);
        const QByteArray value = text.toUtf8();
        if (key == "user_name")
            add(isc_dpb_user_name, value);
        else if (key == "password")
            add(isc_dpb_password, value);
        else if (key == "lc_ctype") {
            add(isc_dpb_lc_ctype, value);
            charsetGiven = true;
        } else if (key == "sql_role_name")
            add(isc_dpb_sql_role_name, value);
        else if (key == "force_write") {
            // "force_write=0": no synchronous writes (generated or test databases)
            buffer += char(isc_dpb_force_write);
            buffer += char(1);
            // Any value other than "0", including an empty one, turns forced writes on.
            buffer += char(value.trimmed() == "0" ? 0 : 1);
        } else if (key == "sweep") {
            // "sweep=1": the attachment sweeps the file before it is handed out, so no
            // later reader pays for removing old record versions (owner or SYSDBA only)
            if (value.trimmed() == "1") {
                buffer += char(isc_dpb_sweep);
                buffer += char(1);
                buffer += char(isc_dpb_records);
            }
        } else if (key == "config")
            add(isc_dpb_config, value);
        else
            throw DbError(
                QString("Unknown database parameter \"%1\" for database %2").arg(trimmed, name));
    }
    // The default applies only when no line gave lc_ctype.
    if (!charsetGiven) add(isc_dpb_lc_ctype, "UTF8");
    buffer += char(isc_dpb_sql_dialect);
    buffer += char(1);
    buffer += char(kDialect);
    // The dialect of a new file is set as well, only when creating.
    if (forCreate) {
        buffer += char(isc_dpb_set_db_sql_dialect);
        buffer += char(1);
        buffer += char(kDialect);
    }
    return buffer;
}

Database::Database() : d_(std::make_unique<Impl>()) {}

Database::Database(const QString& name, const QStringList& params) : Database() {
    d_->name = name;
    d_->params = params;
}

Database::~Database() {
    try {
        disconnect();
    } catch (...) {
        // A failing detach at destruction has nobody to report to; the client
        // library has released the handle either way.
    }
}

void Database::setDatabaseName(const QString& name) {
    d_->name = name;
}
QString Database::databaseName() const {
    return d_->name;
}
void Database::setParams(const QStringList& params) {
    d_->params = params;
}
void Database::clearParams() {
    d_->params.clear();
}
void Database::addParam(const QString& line) {
    d_->params << line;
}
QStringList Database::params() const {
    return d_->params;
}
bool Database::isConnected() const {
    return d_->handle != 0;
}

void Database::setKeepStatements(bool keep) {
    d_->keepStatements = keep;
    // Turning keeping off drops the kept statements at once.
    if (!keep) d_->releaseKept();
}
bool Database::keepsStatements() const {
    return d_->keepStatements;
}

void Database::connect() {
    if (isConnected()) return;
    if (d_->name.trimmed().isEmpty()) throw DbError("Database name is empty");
    const std::string dpb = d_->dpb(false);
    const QByteArray path = d_->name.toUtf8();
    // The claim is taken before the attach and released again if the attach fails, so it is held
    // exactly while a handle exists.
    d_->claim = claimDatabaseFile(d_->name);
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, path.constData(), &d_->handle, static_cast<short>(dpb.size()),
                        dpb.data());
    if (failed(status)) {
        d_->handle = 0;
        d_->claim.reset();
        raiseFor(d_->name, status);
    }
}

void Database::create(const QString& charset) {
    if (isConnected()) throw DbError(QString("Database %1 is already connected").arg(d_->name));
    // The character set stands in the statement as a name, so only a name may pass.
    static const QRegularExpression charsetName("^[A-Za-z][A-Za-z0-9_]*$");
    if (!charsetName.match(charset).hasMatch())
        throw DbError(
            QString("Invalid character set \"%1\" for database %2").arg(charset, d_->name));
    QString user = d_->param("user_name"), password = d_->param("password");
    // Single quotes are doubled for the SQL literal: a'b becomes 'a''b'. The user and password
    // below are quoted the same way.
    QString sql = QString("create database '%1'").arg(QString(d_->name).replace("'", "''"));
    if (!user.isEmpty()) sql += QString(" user '%1'").arg(user.replace("'", "''"));
    if (!password.isEmpty()) sql += QString(" password '%1'").arg(password.replace("'", "''"));
    sql += QString(" page_size 8192 default character set %1").arg(charset);
    const QByteArray text = sql.toUtf8();
    d_->claim = claimDatabaseFile(d_->name);
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    // With a zero handle and no transaction, the statement both creates the file and attaches to
    // it.
    isc_dsql_execute_immediate(status, &d_->handle, &tr, 0, text.constData(), kDialect, nullptr);
    if (failed(status)) {
        d_->handle = 0;
        d_->claim.reset();
        raiseFor(d_->name, status);
    }
    // The creating attachment talks the engine's default character set; attach
    // again with ours. A new file is handed over with forced writes on, whatever the
    // engine's default, so that a power loss cannot damage it; a caller that fills it
    // in bulk asks for "force_write=0" and turns them on again when done.
    disconnect();
    // A force_write that the caller gave is used as it stands.
    if (!d_->param("force_write").isEmpty()) {
        connect();
        return;
    }
    // The extra line is removed on both paths, so the caller's parameters come back unchanged.
    const QStringList given = d_->params;
    d_->params << "force_write=1";
    try {
        connect();
    } catch (...) {
        d_->params = given;
        throw;
    }
    d_->params = given;
}

void Database::drop() {
    // Dropping needs an attachment, so one is made first; transactions and statements are cleared
    // before the file goes.
    connect();
    d_->rollbackAll();
    d_->releaseKept();
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &d_->handle);
    // A failed drop throws before the handle is cleared, so the object stays connected.
    if (failed(status)) raise(status);
    d_->handle = 0;
    d_->claim.reset();
}

void Database::disconnect() {
    if (!isConnected()) return;
    d_->rollbackAll();
    d_->releaseKept();
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &d_->handle);
    // The handle and claim are cleared before the status is checked, so even a failing detach
    // leaves the object disconnected.
    d_->handle = 0;
    d_->claim.reset();
    check(status);
}

// ---------------------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, const TransactionOptions& options)
    : d_(std::make_unique<Impl>()) {
    d_->db = &db;
    d_->options = options;
}

Transaction::~Transaction() {
    // Erasing an inactive transaction from the database's set does nothing, so `forget()` runs
    // either way.
    if (isActive()) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &d_->handle);
    }
    d_->forget();
}

Database& Transaction::database() const {
    return *d_->db;
}
const TransactionOptions& Transaction::options() const {
    return d_->options;
}
void Transaction::setOptions(const TransactionOptions& options) {
    d_->options = options;
}
bool Transaction::isActive() const {
    return d_->handle != 0;
}

namespace {
// The default options give no parameter block: the server's own default.
std::string transactionParameters(const TransactionOptions& options) {
    // An empty block is passed as a null pointer with length 0.
    if (options == TransactionOptions{}) return {};
    std::string tpb(1, char(isc_tpb_version3));
    if (options.isolation == TransactionOptions::Isolation::ReadCommitted) {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version); // the last committed version: no waiting for writers
    } else {
        tpb += char(isc_tpb_concurrency);
    }
    tpb += char(options.readOnly ? isc_tpb_read : isc_tpb_write);
    tpb += char(options.wait ? isc_tpb_wait : isc_tpb_nowait);
    if (options.wait && options.lockTimeout > 0) {
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(4);
        // A lockTimeout of 10 gives the bytes 10, 0, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) // little-endian, as the engine reads it
            tpb += char((options.lockTimeout >> shift) & 0xff);
    }
    return tpb;
}
} // namespace

void Transaction::start() {
    if (isActive()) throw DbError("Transaction is already active");
    // Attaches on demand; the transaction is registered only after it has started, so `disconnect`
    // rolls back only started ones.
    d_->db->connect();
    ISC_STATUS_ARRAY status;
    const std::string tpb = transactionParameters(d_->options);
    isc_start_transaction(status, &d_->handle, 1, &d_->db->impl().handle, short(tpb.size()),
                          tpb.empty() ? nullptr : tpb.data());
    if (failed(status)) {
        d_->handle = 0;
        raise(status);
    }
    d_->db->impl().transactions.insert(d_.get());
}

void Transaction::Impl::run(ISC_STATUS (*call)(ISC_STATUS*, isc_tr_handle*), Spent spent) {
    if (!handle) throw DbError("Transaction is not active");
    ISC_STATUS_ARRAY status;
    call(status, &handle);
    const bool ok = !failed(status);
    // Forgetting comes before raising, so a failed roll-back still drops the handle.
    if (spent == Spent::Always || (spent == Spent::OnSuccess && ok)) forget();
    if (!ok) raise(status);
}

// A failed commit leaves the transaction active, to be rolled back; after a failed
// roll-back (e.g. a lost connection) the handle is of no more use.
void Transaction::commit() {
    d_->run(isc_commit_transaction, Impl::Spent::OnSuccess);
}
void Transaction::commitRetaining() {
    d_->run(isc_commit_retaining, Impl::Spent::Never);
}
void Transaction::rollback() {
    d_->run(isc_rollback_transaction, Impl::Spent::Always);
}
void Transaction::rollbackRetaining() {
    d_->run(isc_rollback_retaining, Impl::Spent::Never);
}

namespace {
void setParams(Query& query, const std::vector<std::pair<QString, Value>>& params) {
    for (const auto& [name, value] : params)
        query.setParam(name, value);
}
} // namespace

// Each helper builds a fresh Query, which starts the transaction if it is not active.
std::vector<Row> Transaction::select(const QString& sql,
                                     const std::vector<std::pair<QString, Value>>& params) {
    Query query(*this, sql);
    setParams(query, params);
    return query.fetchAll();
}

void Transaction::execute(const QString& sql,
                          const std::vector<std::pair<QString, Value>>& params) {
    Query query(*this, sql);
    setParams(query, params);
    query.execute();
}

long Transaction::executeCounting(const QString& sql,
                                  const std::vector<std::pair<QString, Value>>& params) {
    Query query(*this, sql);
    setParams(query, params);
    query.execute();
    return query.rowsAffected();
}

// ---------------------------------------------------------------------------- Query

void Statement::prepare(isc_db_handle* db, isc_tr_handle* tr) {
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, db, &stmt);
    check(status, sql);
    // From here the destructor frees the statement handle on every path.
    const QByteArray text = parsed.sql.toUtf8();
    isc_dsql_prepare(status, tr, &stmt, 0, text.constData(), kDialect, out.get());
    check(status, sql);
    // `out` starts with room for one column; when the statement has more, it is resized and
    // described again, then given buffers.
    if (out.count() > out.get()->sqln) {
        out.resize(out.count());
        isc_dsql_describe(status, &stmt, kDialect, out.get());
        check(status, sql);
    }
    out.allocate();
    for (int i = 0; i < out.count(); ++i) {
        const XSQLVAR& v = out.var(i);
        columns << QString::fromUtf8(v.aliasname, v.aliasname_length);
    }

    isc_dsql_describe_bind(status, &stmt, kDialect, in.get());
    check(status, sql);
    if (in.count() > in.get()->sqln) {
        in.resize(in.count());
        isc_dsql_describe_bind(status, &stmt, kDialect, in.get());
        check(status, sql);
    }
    // Each `?` that `parseSqlParams` found must match one described input; a mismatch means the
    // statement could not be bound.
    if (in.count() != int(parsed.positions.size()))
        throw DbError(QString("Statement has %1 parameters, %2 named")
                          .arg(in.count())
                          .arg(parsed.positions.size()),
                      firstLine(sql));
    for (int i = 0; i < in.count(); ++i)
        describedInType.push_back(in.var(i).sqltype & ~1);

    char item = isc_info_sql_stmt_type;
    char info[16];
    isc_dsql_sql_info(status, &stmt, 1, &item, sizeof info, info);
    check(status, sql);
    // The reply is the item byte, a 2-byte length, then the value; `isc_vax_integer` reads that
    // portable byte order.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        type = static_cast<int>(isc_vax_integer(info + 3, len));
    }
}

// ---------------------------------------------------------------------------- Query

struct Query::Impl {
    Transaction* tr;
    std::shared_ptr<Statement> st;
    std::vector<Value> values; // per distinct name
    qsizetype nextParam = 0;   // where setParam() looks first
    bool open = false;
    bool pendingRow = false; // execute procedure: one row waiting for fetch()
    bool haveRow = false;
    bool rowRead = false; // `row` holds the current row's values
    Row row;
    bool executed = false;

    ~Impl() {
        if (!st || !st->inUse) return;
        // A kept statement goes back to its attachment with no cursor open.
        closeCursor();
        st->inUse = false;
    }
    const QString& sql() const { return st->sql; }
    isc_db_handle* dbHandle() { return &tr->database().impl().handle; }
    isc_tr_handle* trHandle() { return &tr->impl().handle; }
    void ensureTransaction() {
        if (!tr->isActive()) tr->start();
    }
    void bind();
    void readRow();
    Value readColumn(int i);
    QString readBlob(ISC_QUAD id);
    void closeCursor();
    long recordsAffected();
    const XSQLVAR& cell(int column) const;
};

Query::Query(Transaction& tr, const QString& sql) : d_(std::make_unique<Impl>()) {
    d_->tr = &tr;
    // Started before preparing, because the prepare needs a transaction handle.
    d_->ensureTransaction();
    Database::Impl& db = tr.database().impl();
    if (db.keepStatements) {
        auto found = db.kept.find(sql);
        // A kept statement is taken only when no other live Query uses it; otherwise this Query
        // prepares its own.
        if (found != db.kept.end() && !found->second->inUse) d_->st = found->second;
    }
    if (!d_->st) {
        auto st = std::make_shared<Statement>();
        st->sql = sql;
        st->parsed = parseSqlParams(sql);
        st->prepare(d_->dbHandle(), d_->trHandle());
        // At most kKeptStatements are kept; past that, new statements are owned by their Query
        // alone.
        if (db.keepStatements && int(db.kept.size()) < Database::kKeptStatements)
            db.kept.emplace(sql, st); // no-op when a Query uses the kept one of this text
        d_->st = std::move(st);
    }
    if (db.keepStatements) d_->st->inUse = true;
    d_->values.assign(d_->st->parsed.names.size(), Value());
}

Query::~Query() = default;

QString Query::sql() const {
    return d_->sql();
}
QStringList Query::paramNames() const {
    return d_->st->parsed.names;
}
bool Query::hasParam(const QString& name) const {
    return d_->st->parsed.names.contains(name, Qt::CaseInsensitive);
}

void Query::setParam(const QString& name, const Value& value) {
    // Names are kept in upper case; compared without a copy, as this runs for every
    // value of every row a program writes.
    // Callers mostly set them in the order of the text: the search starts after the
    // name set last.
    const QStringList& names = d_->st->parsed.names;
    const qsizetype count = names.size();
    // With names A, B, C and nothing set yet, setting B stops at index 1 and moves the start to 2,
    // so C is found on the first compare. With no names, the loop does not run and the modulo is
    // never reached.
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = (d_->nextParam + k) % count;
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            d_->values[std::size_t(i)] = value;
            d_->nextParam = (i + 1) % count;
            return;
        }
    }
    throw DbError(QString("Parameter \"%1\" not found").arg(name), firstLine(d_->sql()));
}

void Query::clearParams() {
    std::fill(d_->values.begin(), d_->values.end(), Value());
}

bool Query::hasResultSet() const {
    // An execute-procedure statement counts as having no result set; its single row comes through
    // `execute()`.
    return d_->st->type == isc_info_sql_stmt_select ||
           d_->st->type == isc_info_sql_stmt_select_for_upd;
}

QStringList Query::columnNames() const {
    return d_->st->columns;
}

int Query::columnIndex(const QString& name) const {
    const QStringList& columns = d_->st->columns;
    // The first match case-insensitively, or -1 when none matches.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Query::Impl::bind() {
    Sqlda& in = st->in;
    for (int i = 0; i < in.count(); ++i) {
        XSQLVAR& v = in.var(i);
        // `positions[i]` gives the name behind the i-th placeholder, so a name used twice binds
        // the same value in both places.
        const Value& value = values[st->parsed.positions[i]];
        std::vector<char>& buf = in.buffer(i);
        const int described = st->describedInType[i];
        in.nullFlag(i) = 0;
        v.sqlind = &in.nullFlag(i);
        // Each input variable is rewritten from the value's type instead of the described one; `|
        // 1` marks it nullable, so the engine reads the indicator.
        v.sqlscale = 0;
        auto put = [&](short type, const void* data, std::size_t size) {
            v.sqltype = type | 1;
            v.sqllen = static_cast<ISC_SHORT>(size);
            buf.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            if (buf.empty()) buf.push_back(0);
            v.sqldata = buf.data();
        };
        const bool dateColumn =
            described == SQL_TIMESTAMP || described == SQL_TYPE_DATE || described == SQL_TYPE_TIME;
        switch (value.type()) {
        case Value::Type::Null: {
            // A null is sent as a nulled double; the zero bytes are never read.
            const char zero[8] = {};
            put(SQL_DOUBLE, zero, sizeof(double));
            in.nullFlag(i) = -1;
            break;
        }
        case Value::Type::Text: {
            const QByteArray bytes = value.toText().toUtf8();
            if (bytes.size() > 32765) throw DbError("Text parameter too long", firstLine(sql()));
            put(SQL_TEXT, bytes.constData(), bytes.size());
            // This subtype tells the engine to read the text in the attachment's character set.
            v.sqlsubtype = kDynamicCharset;
            break;
        }
        case Value::Type::Integer:
        case Value::Type::Double:
        case Value::Type::DateTime:
            // a number given to a date column is days
            if (dateColumn || value.type() == Value::Type::DateTime) {
                const ISC_TIMESTAMP ts = toTimestamp(value.toDouble());
                put(SQL_TIMESTAMP, &ts, sizeof ts);
            } else if (value.type() == Value::Type::Integer) {
                const ISC_INT64 n = value.toInt();
                put(SQL_INT64, &n, sizeof n);
            } else {
                const double n = value.toDouble();
                put(SQL_DOUBLE, &n, sizeof n);
            }
            break;
        }
    }
}

QString Query::Impl::readBlob(ISC_QUAD id) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, dbHandle(), trHandle(), &blob, &id, 0, nullptr);
    check(status, sql());
    QByteArray bytes;
    char segment[8192];
    unsigned short length = 0;
    for (;;) {
        const ISC_STATUS rc = isc_get_segment(status, &blob, &length, sizeof segment, segment);
        // `isc_segment` means the segment was larger than the buffer; the part read is kept and
        // the loop goes on. Any other nonzero code ends it.
        if (rc != 0 && rc != isc_segment) break;
        bytes.append(segment, length);
    }
    // Reaching the end of the blob is not a failure; the error text is taken before closing, and
    // closing is always attempted.
    const bool readFailed = failed(status) && status[1] != isc_segstr_eof;
    QString error = readFailed ? statusText(status) : QString();
    ISC_STATUS_ARRAY closeStatus;
    isc_close_blob(closeStatus, &blob);
    if (readFailed) throw DbError(error, firstLine(sql()));
    return QString::fromUtf8(bytes);
}

namespace {
// A CHAR column's bytes without the blanks that pad it.
std::string_view unpadded(const char* data, std::size_t length) {
    while (length > 0 && data[length - 1] == ' ')
        --length;
    return {data, length};
}
std::string_view varying(const char* data) {
    short length;
    std::memcpy(&length, data, sizeof length);
    return {data + sizeof(short), std::size_t(length)};
}
} // namespace

Value Query::Impl::readColumn(int i) {
    XSQLVAR& v = st->out.var(i);
    // Only nullable columns carry an indicator worth reading.
    if ((v.sqltype & 1) && *v.sqlind < 0) return Value();
    const char* data = v.sqldata;
    auto scaled = [&](long long n) -> Value {
        // Scale 0 stays an integer; scale -2 with 12345 gives 123.45.
        if (v.sqlscale == 0) return Value(static_cast<std::int64_t>(n));
        return Value(double(n) / std::pow(10.0, -v.sqlscale));
    };
    switch (v.sqltype & ~1) {
    case SQL_TEXT: {
        // Blanks of the padding only: a multi-byte character never ends in 0x20.
        const std::string_view bytes = unpadded(data, std::size_t(v.sqllen));
        return Value(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    }
    case SQL_VARYING: {
        const std::string_view bytes = varying(data);
        return Value(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    }
    case SQL_SHORT: {
        short n;
        std::memcpy(&n, data, sizeof n);
        return scaled(n);
    }
    case SQL_LONG: {
        ISC_LONG n;
        std::memcpy(&n, data, sizeof n);
        return scaled(n);
    }
    case SQL_INT64: {
        ISC_INT64 n;
        std::memcpy(&n, data, sizeof n);
        return scaled(n);
    }
    case SQL_FLOAT: {
        float n;
        std::memcpy(&n, data, sizeof n);
        return Value(double(n));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double n;
        std::memcpy(&n, data, sizeof n);
        return Value(n);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        return Value::dateTime(fromTimestamp(ts));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        // A DATE column carries no time, so the value is whole days; a TIME column below gives
        // only the fraction of a day.
        return Value::dateTime(double(d - kDayOffset));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        return Value::dateTime(double(t) / kTicksPerDay);
    }
    case SQL_BOOLEAN:
        // Decoded as 1 or 0.
        return Value(int(*reinterpret_cast<const unsigned char*>(data) != 0));
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        return Value(readBlob(id));
    }
    case SQL_NULL:
        return Value();
    default:
        throw DbError(QString("Unsupported column type %1 of %2")
                          .arg(v.sqltype & ~1)
                          .arg(st->columns.value(i)),
                      firstLine(sql()));
    }
}

void Query::Impl::readRow() {
    row.clear();
    row.reserve(st->out.count());
    for (int i = 0; i < st->out.count(); ++i)
        row.push_back(readColumn(i));
    haveRow = true;
    rowRead = true;
}

void Query::Impl::closeCursor() {
    // An execute-procedure statement never opens a cursor, so there is none to close.
    if (open && st->type != isc_info_sql_stmt_exec_procedure) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &st->stmt, DSQL_close);
        // Closing fails harmlessly when the transaction ended under the cursor.
    }
    open = false;
    pendingRow = false;
}

// The reply is the item byte and a 2-byte length, then entries of kind, 2-byte length and count.
// Insert, update and delete counts are summed, so an update of 3 rows gives 3; -1 when the engine
// gives no count.
long Query::Impl::recordsAffected() {
    char item = isc_info_sql_records;
    char info[64];
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &st->stmt, 1, &item, sizeof info, info);
    if (failed(status) || info[0] != isc_info_sql_records) return -1;
    long total = 0;
    const char* p = info + 3;
    while (*p != isc_info_end) {
        const char kind = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const long count = isc_vax_integer(p, len);
        p += len;
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

void Query::open() {
    // A statement without a result set is executed here and marked open, so that `fetch()` can
    // return a procedure's row.
    if (!hasResultSet()) {
        execute();
        d_->open = true;
        return;
    }
    d_->closeCursor();
    d_->haveRow = false;
    d_->ensureTransaction();
    d_->bind();
    ISC_STATUS_ARRAY status;
    isc_dsql_execute(status, d_->trHandle(), &d_->st->stmt, kDialect,
                     d_->st->in.count() ? d_->st->in.get() : nullptr);
    check(status, d_->sql());
    d_->open = true;
}

// Rows are decoded lazily: `fetchCells` leaves the raw buffers, and a procedure's row is already
// decoded in `execute()`.
bool Query::fetch() {
    if (!fetchCells()) return false;
    if (!d_->rowRead) d_->readRow();
    return true;
}

bool Query::fetchCells() {
    if (!d_->open) throw DbError("Query is not open", firstLine(d_->sql()));
    if (!hasResultSet()) {
        if (!d_->pendingRow) {
            d_->haveRow = false;
            return false;
        }
        d_->pendingRow = false;
        d_->haveRow = true;
        return true;
    }
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &d_->st->stmt, kDialect, d_->st->out.get());
    // A new fetch makes the decoded row stale, so `row()` decodes again on demand.
    d_->rowRead = false;
    // 100 is the client's end-of-cursor code, not an error.
    if (rc == 100) {
        d_->haveRow = false;
        return false;
    }
    check(status, d_->sql());
    d_->haveRow = true;
    return true;
}

const XSQLVAR& Query::Impl::cell(int column) const {
    if (!haveRow) throw DbError("No current row", firstLine(sql()));
    if (column < 0 || column >= st->out.count())
        throw DbError(QString("Column %1 out of range").arg(column), firstLine(sql()));
    return st->out.var(column);
}

bool Query::isNullCell(int column) const {
    const XSQLVAR& v = d_->cell(column);
    return (v.sqltype & 1) && *v.sqlind < 0;
}

// The view points into the output buffer, which the next fetch overwrites.
std::string_view Query::textCell(int column) const {
    const XSQLVAR& v = d_->cell(column);
    if ((v.sqltype & 1) && *v.sqlind < 0) return {};
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return unpadded(v.sqldata, std::size_t(v.sqllen));
    case SQL_VARYING:
        return varying(v.sqldata);
    default:
        throw DbError(QString("Column %1 is no text").arg(d_->st->columns.value(column)),
                      firstLine(d_->sql()));
    }
}

double Query::numberCell(int column) const {
    const XSQLVAR& v = d_->cell(column);
    if ((v.sqltype & 1) && *v.sqlind < 0) return 0;
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Goes through `readColumn` so the column's scale is applied; the cast is needed because
        // decoding is not const.
        return const_cast<Query::Impl&>(*d_).readColumn(column).toDouble();
    default:
        throw DbError(QString("Column %1 is no number").arg(d_->st->columns.value(column)),
                      firstLine(d_->sql()));
    }
}

DateTimeValue Query::dateCell(int column) const {
    const XSQLVAR& v = d_->cell(column);
    if ((v.sqltype & 1) && *v.sqlind < 0) return 0;
    switch (v.sqltype & ~1) {
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return const_cast<Query::Impl&>(*d_).readColumn(column).toDateTime();
    default:
        throw DbError(QString("Column %1 is no date").arg(d_->st->columns.value(column)),
                      firstLine(d_->sql()));
    }
}

bool Query::isOpen() const {
    return d_->open;
}
void Query::close() {
    d_->closeCursor();
}

const Row& Query::row() const {
    if (!d_->haveRow) throw DbError("No current row", firstLine(d_->sql()));
    if (!d_->rowRead) const_cast<Query::Impl&>(*d_).readRow();
    return d_->row;
}

const Value& Query::value(int column) const {
    const Row& r = row();
    if (column < 0 || column >= int(r.size()))
        throw DbError(QString("Column %1 out of range").arg(column), firstLine(d_->sql()));
    return r[column];
}

const Value& Query::value(const QString& column) const {
    const int index = columnIndex(column);
    if (index < 0)
        throw DbError(QString("Column \"%1\" not found").arg(column), firstLine(d_->sql()));
    return value(index);
}

// Each row is moved out; the next `readRow` clears the moved-from row before filling it.
std::vector<Row> Query::fetchAll() {
    std::vector<Row> rows;
    open();
    while (fetch())
        rows.push_back(std::move(d_->row));
    close();
    return rows;
}

void Query::execute() {
    d_->closeCursor();
    d_->haveRow = false;
    d_->ensureTransaction();
    d_->bind();
    ISC_STATUS_ARRAY status;
    Statement& st = *d_->st;
    XSQLDA* in = st.in.count() ? st.in.get() : nullptr;
    // A procedure with outputs returns its one row straight from `execute2`; it is decoded now and
    // held for one `fetch()`.
    if (st.type == isc_info_sql_stmt_exec_procedure && st.out.count() > 0) {
        isc_dsql_execute2(status, d_->trHandle(), &st.stmt, kDialect, in, st.out.get());
        check(status, d_->sql());
        d_->readRow();
        d_->pendingRow = true;
        d_->open = true;
    } else {
        isc_dsql_execute(status, d_->trHandle(), &st.stmt, kDialect, in);
        check(status, d_->sql());
        if (hasResultSet()) {
            // A select run for its effect: close its cursor again.
            ISC_STATUS_ARRAY closeStatus;
            // A select run for its effect has its cursor closed again; a failure to close is not
            // reported.
            isc_dsql_free_statement(closeStatus, &st.stmt, DSQL_close);
        }
    }
    d_->executed = true;
}

long Query::rowsAffected() const {
    // -1 until the statement has been executed once.
    return d_->executed ? d_->recordsAffected() : -1;
}

} // namespace core::db
