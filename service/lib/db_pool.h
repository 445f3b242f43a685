#pragma once
// Attachments reused across requests. A request leases one attachment of a database
// for its whole run, so no attachment is ever used by two threads at once; when the
// lease ends the attachment goes back to the pool, unless the work on it failed with a
// database error, in which case it is closed (a broken connection never returns).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace service {

class DbPool {
  public:
    DbPool(QString name, QStringList params, size_t maxIdle = 32);
    ~DbPool();

    class Lease {
      public:
        Lease(DbPool& pool, std::unique_ptr<core::db::Database> db, bool reused);
        Lease(Lease&&) = default;
        ~Lease();
        core::db::Database& db() { return *db_; }
        void discard() { keep_ = false; }
        // Taken from the idle attachments (and so possibly left over from before a
        // restart of the server).
        bool reused() const { return reused_; }

      private:
        DbPool* pool_;
        std::unique_ptr<core::db::Database> db_;
        bool keep_ = true;
        bool reused_ = false;
    };

    Lease acquire();
    // Closes the idle attachments (after one of them turned out dead).
    void dropIdle();
    const QString& name() const { return name_; }

  private:
    void release(std::unique_ptr<core::db::Database> db);

    QString name_;
    QStringList params_;
    size_t maxIdle_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<core::db::Database>> idle_;
};

// Runs `work` in one transaction on a leased attachment and commits. A lock conflict
// with another writer (Firebird's deadlock / update conflict) rolls back and runs the
// work again, a few times, so that concurrent saves do not fail on each other. A kept
// attachment that cannot even start a transaction (its server went away meanwhile) is
// replaced by a new one before any work is done.
void inTransaction(DbPool& pool, const std::function<void(core::db::Transaction&)>& work);

// One pool per database name, created on first use.
class DbPools {
  public:
    explicit DbPools(QStringList params) : params_(std::move(params)) {}
    DbPool& get(const QString& name);

  private:
    QStringList params_;
    std::mutex mutex_;
    std::map<QString, std::unique_ptr<DbPool>> pools_;
};

bool isLockConflict(const core::db::DbError& error);

} // namespace service
