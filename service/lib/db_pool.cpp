#include "db_pool.h"

#include <chrono>
#include <thread>

namespace service {

DbPool::DbPool(QString name, QStringList params, size_t maxIdle)
    : name_(std::move(name)), params_(std::move(params)), maxIdle_(maxIdle) {}

DbPool::~DbPool() = default;

DbPool::Lease::Lease(DbPool& pool, std::unique_ptr<core::db::Database> db, bool reused)
    : pool_(&pool), db_(std::move(db)), reused_(reused) {}

DbPool::Lease::~Lease() {
    if (db_ && keep_) pool_->release(std::move(db_));
}

DbPool::Lease DbPool::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(db), true);
        }
    }
    return Lease(*this, std::make_unique<core::db::Database>(name_, params_), false);
}

void DbPool::dropIdle() {
    std::vector<std::unique_ptr<core::db::Database>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(idle_);
    }
    // closed here, outside the lock
}

void DbPool::release(std::unique_ptr<core::db::Database> db) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < maxIdle_) idle_.push_back(std::move(db));
}

bool isLockConflict(const core::db::DbError& error) {
    // isc_deadlock, isc_update_conflict, isc_lock_conflict
    const long code = error.gdsCode();
    return code == 335544336L || code == 335545096L || code == 335544345L ||
           error.sqlCode() == -913;
}

void inTransaction(DbPool& pool, const std::function<void(core::db::Transaction&)>& work) {
    constexpr int attempts = 8;
    for (int attempt = 1;; ++attempt) {
        DbPool::Lease lease = pool.acquire();
        try {
            core::db::Transaction tr(lease.db());
            try {
                tr.start();
            } catch (const core::db::DbError&) {
                // A kept attachment whose server went away: nothing is done yet, so
                // start afresh on a new one.
                if (!lease.reused() || attempt == attempts) throw;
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
            if (attempt == attempts) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
    }
}

DbPool& DbPools::get(const QString& name) {
    std::lock_guard lock(mutex_);
    auto& pool = pools_[name];
    if (!pool) pool = std::make_unique<DbPool>(name, params_);
    return *pool;
}

} // namespace service
