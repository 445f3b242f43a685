/*
 * Keeps open database attachments for reuse: one DbPool per database name, and a DbPools over them
 * that holds the total open to a cap. A Lease hands out one attachment and gives it back to the
 * idle list, whose back holds the most recently used and whose front the longest idle. makeRoom
 * takes idle ones from the front and queues them for close(). inTransaction and inReader run work
 * on a lease, retrying on lock conflicts and on dead kept attachments; WriteTurn makes writers of
 * one pool in this process take turns.
 */
#include "db_pool.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace service {

using core::db::Transaction;
using core::db::TransactionOptions;

DbPool::DbPool(QString name, QStringList params, size_t maxIdle,
               std::chrono::milliseconds statementAge)
    : name_(std::move(name)), params_(std::move(params)), maxIdle_(maxIdle),
      statementAge_(statementAge) {}

DbPool::~DbPool() = default;

DbPool::Lease::Lease(DbPool& pool, std::unique_ptr<Attachment> attachment, bool reused)
    : pool_(&pool), attachment_(std::move(attachment)), reused_(reused) {}

// Only an attachment with keep_ set goes back to the pool; otherwise it is destroyed with the
// lease.
DbPool::Lease::~Lease() {
    if (attachment_ && keep_) pool_->release(std::move(attachment_));
}

// Each attachment keeps one read-only read-committed transaction across leases; once it has run
// kReaderAge, the next call commits it and starts it again.
Transaction& DbPool::Lease::reader() {
    Attachment& a = *attachment_;
    const auto now = std::chrono::steady_clock::now();
    if (!a.reader)
        a.reader =
            std::make_unique<Transaction>(*a.db, TransactionOptions::readOnlyReadCommitted());
    else if (a.reader->isActive() && now - a.readerStarted >= kReaderAge)
        a.reader->commit();
    if (!a.reader->isActive()) {
        a.reader->start();
        a.readerStarted = now;
    }
    return *a.reader;
}

namespace {
// The pools whose write turn this thread holds.
thread_local std::vector<const DbPool*> turnsHeld;
} // namespace

// Taken once per thread and pool: a nested WriteTurn on a pool this thread already holds leaves
// pool_ null and does nothing, so nested writes do not wait on themselves; the outer one unlocks.
DbPool::WriteTurn::WriteTurn(DbPool& pool) {
    if (std::find(turnsHeld.begin(), turnsHeld.end(), &pool) != turnsHeld.end()) return;
    pool.writeTurn_.lock();
    turnsHeld.push_back(&pool);
    pool_ = &pool;
}

DbPool::WriteTurn::~WriteTurn() {
    if (!pool_) return;
    turnsHeld.erase(std::find(turnsHeld.begin(), turnsHeld.end(), pool_));
    pool_->writeTurn_.unlock();
}

// Unless `fresh`, reuses the most recently released idle attachment; otherwise makeRoom(1) makes
// space under the cap before a new one is counted and opened.
DbPool::Lease DbPool::acquire(bool fresh) {
    if (!fresh) {
        std::unique_lock lock(mutex_);
        if (!idle_.empty()) {
            auto attachment = std::move(idle_.back());
            idle_.pop_back();
            lock.unlock();
            const auto now = std::chrono::steady_clock::now();
            if (now - attachment->statementsKept >= statementAge_) {
                // no Query uses them while the attachment is idle
                attachment->db->setKeepStatements(false);
                attachment->db->setKeepStatements(true);
                attachment->statementsKept = now;
            }
            return Lease(*this, std::move(attachment), true);
        }
    }
    if (budget_) budget_->makeRoom(1);
    auto attachment = std::make_unique<Attachment>();
    if (budget_) {
        attachment->open = &budget_->openCount();
        ++*attachment->open;
    }
    attachment->poolOpen = &open_;
    ++open_;
    attachment->db = std::make_unique<core::db::Database>(name_, params_);
    attachment->db->setKeepStatements(true);
    attachment->statementsKept = std::chrono::steady_clock::now();
    return Lease(*this, std::move(attachment), false);
}

// Used after an attachment was found dead, since the other kept ones may be dead too.
void DbPool::dropIdle() {
    std::vector<std::unique_ptr<Attachment>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(idle_);
    }
    // closed here, outside the lock
}

void DbPool::release(std::unique_ptr<Attachment> attachment) {
    attachment->idleSince = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    // When pushed, `attachment` is left empty and the reset below does nothing.
    if (idle_.size() < maxIdle_) idle_.push_back(std::move(attachment));
    lock.unlock();
    attachment.reset(); // one too many: closed here, outside the lock
    // makeRoom(0) brings the total back under the cap if it was left above, now that this
    // attachment may be idle and closable.
    if (budget_) budget_->makeRoom(0);
}

std::unique_ptr<DbPool::Attachment>
DbPool::takeOldestIdle(std::chrono::steady_clock::time_point before) {
    std::lock_guard lock(mutex_);
    // the front is the one used longest ago
    if (idle_.empty() || idle_.front()->idleSince > before) return nullptr;
    auto taken = std::move(idle_.front());
    idle_.erase(idle_.begin());
    return taken;
}

std::optional<std::chrono::steady_clock::time_point> DbPool::oldestIdle() {
    std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::nullopt;
    return idle_.front()->idleSince;
}

void DbPool::closeIdle(std::chrono::steady_clock::time_point now) {
    std::vector<std::unique_ptr<Attachment>> closing;
    {
        std::lock_guard lock(mutex_);
        // taken from the back: the front is the one used longest ago
        auto kept = idle_.begin();
        // Stops at the first one idle less than kIdleClose or when kKeepIdle remain: with five
        // idle, all old enough, and kKeepIdle two, the first three close.
        while (kept != idle_.end() && idle_.end() - kept > std::ptrdiff_t(kKeepIdle) &&
               now - (*kept)->idleSince >= kIdleClose)
            closing.push_back(std::move(*kept++));
        idle_.erase(idle_.begin(), kept);
    }
    // closed here, outside the lock
}

size_t DbPool::idleCount() {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

TimedCache<DbPool::List>& DbPool::list(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& cache = lists_[name];
    if (!cache) cache = std::make_unique<TimedCache<List>>(kListValidity);
    return *cache;
}

std::optional<ChangeWatch::Stamp> DbPool::countChanges() {
    std::optional<ChangeWatch::Stamp> stamp;
    inReader(*this, [&](Transaction& tr) { stamp = changes_.stamp(tr); });
    return stamp;
}

bool isLockConflict(const core::db::DbError& error) {
    return error.isLockConflict();
}

TransactionOptions writeOptions() {
    TransactionOptions options;
    options.lockTimeout = kLockWait;
    return options;
}

// Up to eight attempts, so `work` may run more than once and must be repeatable.
void inTransaction(DbPool& pool, const std::function<void(Transaction&)>& work,
                   const TransactionOptions& options) {
    constexpr int attempts = 8;
    // A row held for long (a lock time-out) is not waited for again and again.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWait + 1);
    for (int attempt = 1;; ++attempt) {
        DbPool::Lease lease = pool.acquire();
        std::optional<DbPool::WriteTurn> turn;
        if (!options.readOnly) turn.emplace(pool);
        try {
            Transaction tr(lease.db(), options);
            try {
                tr.start();
            } catch (const core::db::DbError&) {
                // A kept attachment whose server went away: nothing is done yet, so
                // start afresh on a new one.
                if (!lease.reused() || attempt == attempts) throw;
                // The dead attachment is not returned and every idle one is closed as well.
                lease.discard();
                pool.dropIdle();
                continue;
            }
            work(tr);
            tr.commit();
            return;
        } catch (const core::db::DbError& e) {
            if (!isLockConflict(e)) {
                lease.discard();
                throw;
            }
            if (attempt == attempts || std::chrono::steady_clock::now() > giveUp) throw;
        }
        // The turn is given up before waiting so other writers can go on; waits grow 2, 4, ... 14
        // ms over attempts 1 to 7.
        turn.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
    }
}

// Lock conflicts retry on a new lease, waiting 2, 4, then 6 ms; any other failure, or a fourth
// conflict, rethrows when the attachment was new, else `work` runs once more on a freshly opened
// one.
void inReader(DbPool& pool, const std::function<void(Transaction&)>& work) {
    for (int attempt = 1;; ++attempt) {
        DbPool::Lease lease = pool.acquire();
        try {
            work(lease.reader());
            return;
        } catch (const core::db::DbError& e) {
            if (isLockConflict(e) && attempt < 4) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
                continue;
            }
            lease.discard();
            if (!lease.reused()) throw;
        }
        break;
    }
    // Reads change nothing, so running them again is safe. When they pass on a new
    // attachment, the kept ones are as likely dead as the one that failed.
    DbPool::Lease fresh = pool.acquire(true);
    try {
        work(fresh.reader());
    } catch (const core::db::DbError&) {
        fresh.discard();
        throw;
    }
    pool.dropIdle();
}

DbPools::DbPools(QStringList params, size_t maxAttachments)
    : params_(std::move(params)), max_(maxAttachments) {}

std::vector<DbPool*> DbPools::all() {
    std::vector<DbPool*> pools;
    std::lock_guard lock(mutex_);
    for (auto& [name, pool] : pools_)
        pools.push_back(pool.get());
    return pools;
}

void DbPools::sweep() {
    for (DbPool* pool : all())
        pool->closeIdle(std::chrono::steady_clock::now());
}

// stopping_ is set under closingMutex_ so close() cannot miss the wake-up; close() still closes
// what is queued before it returns.
DbPools::~DbPools() {
    {
        std::lock_guard lock(closingMutex_);
        stopping_ = true;
    }
    closingAdded_.notify_one();
    closer_.join();
}

void DbPools::close() {
    std::unique_lock lock(closingMutex_);
    for (;;) {
        closingAdded_.wait(lock, [&] { return stopping_ || !closing_.empty(); });
        std::vector<std::unique_ptr<DbPool::Attachment>> now;
        now.swap(closing_);
        lock.unlock();
        now.clear(); // closed here, outside the lock
        lock.lock();
        if (stopping_ && closing_.empty()) return;
    }
}

void DbPools::makeRoom(size_t room) {
    while (open_ + room > max_) {
        // the idle attachment used longest ago of a database keeping another one open,
        // else of any database
        DbPool* oldest = nullptr;
        bool oldestShared = false;
        std::chrono::steady_clock::time_point since;
        for (DbPool* pool : all()) {
            const auto idle = pool->oldestIdle();
            if (!idle) continue;
            const bool shared = pool->attachments() > 1;
            // A pool with more than one attachment is chosen before one with a single attachment,
            // so a database keeps its last one; within each kind, the longest idle wins.
            if (!oldest || (shared && !oldestShared) || (shared == oldestShared && *idle < since)) {
                oldest = pool;
                oldestShared = shared;
                since = *idle;
            }
        }
        if (!oldest) return; // every attachment in use
        if (auto taken = oldest->takeOldestIdle(since)) {
            // counted no more from now on: it is on its way out
            --open_;
            taken->open = nullptr;
            --*taken->poolOpen;
            taken->poolOpen = nullptr;
            std::lock_guard lock(closingMutex_);
            closing_.push_back(std::move(taken));
            closingAdded_.notify_one();
        }
    }
}

DbPool& DbPools::get(const QString& name) {
    std::lock_guard lock(mutex_);
    auto& pool = pools_[name];
    if (!pool) {
        pool = std::make_unique<DbPool>(name, params_);
        pool->countIn(this);
    }
    return *pool;
}

} // namespace service
