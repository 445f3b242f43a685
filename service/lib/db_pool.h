#pragma once
// Attachments reused across requests. A request leases one attachment of a database
// for its whole run, so no attachment is ever used by two threads at once; when the
// lease ends the attachment goes back to the pool, unless the work on it failed with a
// database error, in which case it is closed (a broken connection never returns).
// Pooled attachments keep their prepared statements (one per SQL text) and a
// read-only read-committed transaction that the reads of later requests share.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "change_watch.h"
#include "core/db/database.h"
#include "group_waits.h"
#include "open_save.h"
#include "periodic.h"
#include "timed_cache.h"

namespace service {

class DbPools;

class DbPool {
  public:
    // The shared read transaction is committed and started again once it is this old,
    // so that no transaction of the service stays open for ever.
    static constexpr std::chrono::seconds kReaderAge{60};

    // An attachment's kept statements are prepared again once they are this old: a
    // statement prepared before an administrator's change of a procedure or table
    // would otherwise go on running what it was prepared against.
    static constexpr std::chrono::seconds kStatementAge{60};

    DbPool(QString name, QStringList params, size_t maxIdle = 32,
           std::chrono::milliseconds statementAge = kStatementAge);
    ~DbPool();

    // Idle attachments beyond kKeepIdle are closed once idle this long: with the
    // embedded engine every attachment keeps pages of its own, and each one kept is
    // one more to ask for them when another attachment changes them.
    static constexpr std::chrono::seconds kIdleClose{3};
    static constexpr size_t kKeepIdle = 4;

    // An attachment and the transaction of its reads (destroyed first).
    struct Attachment {
        std::unique_ptr<core::db::Database> db;
        std::unique_ptr<core::db::Transaction> reader;
        std::chrono::steady_clock::time_point readerStarted;
        std::chrono::steady_clock::time_point statementsKept;
        std::chrono::steady_clock::time_point idleSince;
        std::atomic<size_t>* open = nullptr;     // the count of the pools' open attachments
        std::atomic<size_t>* poolOpen = nullptr; // and of its own pool's
        Attachment() = default;
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        ~Attachment() {
            if (open) --*open;
            if (poolOpen) --*poolOpen;
        }
    };

    class Lease {
      public:
        Lease(DbPool& pool, std::unique_ptr<Attachment> attachment, bool reused);
        Lease(Lease&&) = default;
        ~Lease();
        core::db::Database& db() { return *attachment_->db; }
        // The attachment's read-only read-committed transaction: it sees what was
        // committed before each of its statements starts, waits for no writer and holds
        // back no clean-up. Started on first use, kept open across leases.
        core::db::Transaction& reader();
        void discard() { keep_ = false; }
        // Taken from the idle attachments (and so possibly left over from before a
        // restart of the server).
        bool reused() const { return reused_; }

      private:
        DbPool* pool_;
        std::unique_ptr<Attachment> attachment_;
        bool keep_ = true;
        bool reused_ = false;
    };

    // An idle attachment, or a new one; `fresh`: always a new one.
    Lease acquire(bool fresh = false);

    // The service's writes to one database go one at a time. With the embedded engine
    // every attachment keeps pages of its own: attachments writing at once hand the same
    // pages (a table's last data page, its index and pointer pages) back and forth, each
    // hand-over a synchronous write, and two of them that each wait for a page the other
    // holds stay stuck until the engine's deadlock scan (DeadlockTimeout) ends one with
    // "lock conversion denied". Taken for a whole write transaction, or a batch of its
    // writes; a thread that holds it already takes it again freely.
    class WriteTurn {
      public:
        explicit WriteTurn(DbPool& pool);
        ~WriteTurn();
        WriteTurn(const WriteTurn&) = delete;
        WriteTurn& operator=(const WriteTurn&) = delete;

      private:
        DbPool* pool_ = nullptr; // null: this thread held the turn already
    };
    // Closes the idle attachments (after one of them turned out dead).
    void dropIdle();
    // The idle attachment used longest ago, taken out of the pool when it went idle at
    // `before` or earlier; none otherwise.
    std::unique_ptr<Attachment> takeOldestIdle(std::chrono::steady_clock::time_point before);
    // When the oldest idle attachment went idle; none when none is idle.
    std::optional<std::chrono::steady_clock::time_point> oldestIdle();
    // Attachments open, in use or idle.
    size_t attachments() const { return open_; }
    // Counts the attachments of this pool with those of `pools`, within their cap.
    void countIn(DbPools* pools) { budget_ = pools; }
    // Closes the attachments idle for kIdleClose at `now`, but the kKeepIdle used last.
    void closeIdle(std::chrono::steady_clock::time_point now);
    size_t idleCount();
    const QString& name() const { return name_; }

    // A list read from this database that changes rarely (villages, field officers),
    // kept by a name of the caller's and read again at most every kListValidity.
    static constexpr std::chrono::milliseconds kListValidity{2000};
    using List = std::shared_ptr<const nlohmann::json>;
    TimedCache<List>& list(const std::string& name);
    // What is kept of this database while its change log shows no change: the member
    // rows of groups (their answer text), and what the lines of saves are checked
    // against, by group.
    ChangeWatch& changes() { return changes_; }
    using MemberRows = ChangeCache<std::shared_ptr<const std::string>>;
    MemberRows& memberRows() { return memberRows_; }
    SaveGroup::KeptMembers& saveGroups() { return saveGroups_; }
    // Requests for kept member rows waiting for a change count begun after they came.
    GroupWaits& groupWaits() { return groupWaits_; }

  private:
    void release(std::unique_ptr<Attachment> attachment);
    // The change count, in the read transaction of a leased attachment.
    std::optional<ChangeWatch::Stamp> countChanges();

    QString name_;
    QStringList params_;
    DbPools* budget_ = nullptr;
    size_t maxIdle_;
    std::chrono::milliseconds statementAge_;
    std::mutex mutex_;
    std::mutex writeTurn_;
    std::vector<std::unique_ptr<Attachment>> idle_;
    std::atomic<size_t> open_{0};
    std::map<std::string, std::unique_ptr<TimedCache<List>>> lists_;
    ChangeWatch changes_;
    MemberRows memberRows_{changes_};
    SaveGroup::KeptMembers saveGroups_{changes_};
    // last: its thread uses the members above
    GroupWaits groupWaits_{[this] { return countChanges(); },
                           [this](const std::string& group) { return memberRows_.kept(group); }};
};

// How the service's write transactions run: snapshot, and a wait for a row another
// transaction holds ends after kLockWait (a desktop may hold one while its user reads a
// question), so that no request waits on it for long.
constexpr int kLockWait = 2; // seconds
core::db::TransactionOptions writeOptions();

// Runs `work` in one transaction on a leased attachment and commits; a read-write one
// holds the database's write turn (DbPool::WriteTurn) from its start to its commit. A
// lock conflict with another writer (Firebird's deadlock, update conflict, lock time-out)
// rolls back and runs the work again, a few times, so that concurrent saves do not fail
// on each other. A kept attachment that cannot even start a transaction (its server went
// away meanwhile) is replaced by a new one before any work is done.
void inTransaction(DbPool& pool, const std::function<void(core::db::Transaction&)>& work,
                   const core::db::TransactionOptions& options = writeOptions());

// Runs `work`, which only reads, in the shared read transaction of a leased attachment
// (DbPool::Lease::reader). A database error on a kept attachment (its server may have
// gone away meanwhile) runs the work once more on a new one; a lock conflict (a page
// another attachment holds) runs it again, a few times.
void inReader(DbPool& pool, const std::function<void(core::db::Transaction&)>& work);

// One pool per database name, created on first use; a thread of its own closes the
// attachments left idle (DbPool::closeIdle) every second.
//
// One cap over the attachments of all the pools: however many branch databases an
// instance serves, it keeps at most that many open. A pool about to open one more when
// the cap is reached first closes an idle attachment: of the databases with more than
// one open, the one used longest ago; else the only one of the database used longest ago
// (so the databases used least recently go first, and a database stays open while the
// cap allows: opening one anew costs far more than another attachment of it; with the
// embedded engine a database without attachments gives back its memory). An attachment
// coming back idle beyond the cap does the same. Attachments in use are never taken
// away: when every attachment is in use the count goes past the cap (bounded by the
// threads that use them) and comes back down as they return. What is closed so is closed
// by a thread of its own: the last attachment of a database waits for the database to
// shut down (up to a second behind a server), which no request should wait for.
class DbPools {
  public:
    static constexpr size_t kMaxAttachments = 64;
    ~DbPools();
    explicit DbPools(QStringList params, size_t maxAttachments = kMaxAttachments);
    DbPool& get(const QString& name);
    // Attachments open in all, in use or idle (but those on their way out).
    size_t attachments() const { return open_; }
    size_t cap() const { return max_; }

    // For the pools: closes idle attachments, least recently used first, while the open
    // ones and `room` more would pass the cap.
    void makeRoom(size_t room);
    std::atomic<size_t>& openCount() { return open_; }

  private:
    // Closes what each pool left idle too long.
    void sweep();
    std::vector<DbPool*> all();
    // The closing thread: closes what makeRoom() took out, until stopped.
    void close();

    QStringList params_;
    const size_t max_;
    std::atomic<size_t> open_{0};
    std::mutex mutex_;
    std::map<QString, std::unique_ptr<DbPool>> pools_;
    // Taken out to be closed (counted no more), not closed yet.
    std::mutex closingMutex_;
    std::condition_variable closingAdded_;
    std::vector<std::unique_ptr<DbPool::Attachment>> closing_;
    bool stopping_ = false;
    std::thread closer_{[this] { close(); }}; // before the pools go: they own the counts
    Periodic sweeper_{std::chrono::seconds(1), [this] { sweep(); }};
};

// A conflict with another transaction or attachment that may pass when tried again:
// deadlock, update conflict, lock conflict or time-out, a page lock the engine's deadlock
// scan refused ("lock conversion denied").
bool isLockConflict(const core::db::DbError& error);

} // namespace service
