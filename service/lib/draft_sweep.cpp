#include "draft_sweep.h"

#include <algorithm>
#include <set>

namespace service {

using core::db::Transaction;
using core::db::TransactionOptions;

namespace {

std::chrono::milliseconds period(std::chrono::milliseconds idle) {
    return std::clamp(idle / 4, std::chrono::milliseconds(100),
                      std::chrono::milliseconds(std::chrono::minutes(1)));
}

} // namespace

DraftSweep::DraftSweep(SaveLocks& saves, DbPools& pools, IssuedNumbers& numbers, Log& log,
                       QString prefix)
    : saves_(saves), pools_(pools), numbers_(numbers), log_(log), prefix_(std::move(prefix)),
      thread_(period(saves.idle()), [this] { sweep(); }) {}

void DraftSweep::renewHolds() {
    for (const SaveLocks::Hold& hold : saves_.dueForRenewal()) {
        try {
            inTransaction(pools_.get(hold.database),
                          [&](Transaction& tr) { saves_.renew(tr, hold); });
        } catch (const core::db::DbError& e) {
            // renewed next time, well within the hold's time
            log_.write(QStringLiteral("hold of %1 in %2 not renewed: %3")
                           .arg(hold.notran, hold.database, e.message()));
        }
    }
}

void DraftSweep::sweep() {
    std::lock_guard lock(mutex_);
    renewHolds();
    const auto now = Clock::now();
    for (const QString& database : saves_.watched()) {
        try {
            sweep(database, now);
        } catch (const core::db::DbError& e) {
            // the database is away for now: looked at again next time
            log_.write(QStringLiteral("draft sweep of %1 failed: %2").arg(database, e.message()));
        }
    }
}

void DraftSweep::sweep(const QString& database, Clock::time_point now) {
    saves_.prepare(pools_.get(database));
    DbPool::Lease lease = pools_.get(database).acquire();
    try {
        sweep(database, lease, now);
    } catch (const core::db::DbError&) {
        lease.discard(); // an attachment that failed is not used again
        throw;
    }
}

void DraftSweep::sweep(const QString& database, DbPool::Lease& lease, Clock::time_point now) {
    // Without waiting: a draft another transaction holds is looked at next time.
    Transaction tr(lease.db(),
                   TransactionOptions{TransactionOptions::Isolation::ReadCommitted, false, false});
    std::set<QString> drafts;
    for (const auto& row :
         tr.select("select notran, (select count(*) from tra_detl d where d.notran = m.notran),"
                   " idsesi, iif(tahansampai < current_timestamp, 1, 0)"
                   " from tra_mast m where m.flotor = 'D'")) {
        const QString notran = row[0].toText().trimmed();
        drafts.insert(notran);
        const auto key = std::make_pair(database, notran);
        if (!row[2].isNull()) {
            idleSince_.erase(key);
            if (row[3].toInt() == 0) continue; // its save goes on
        } else if (now - idleSince_.emplace(key, now).first->second < saves_.idle()) {
            continue;
        }
        const bool lines = row[1].toInt() > 0;
        // Only while the hold is still out of time (or there is none) as the row's lock
        // has it: a save that took it meanwhile keeps its draft.
        const char* const givenUp = " where notran = :notran and flotor = 'D'"
                                    " and (idsesi is null or tahansampai < current_timestamp)";
        long done = 0;
        try {
            done = tr.executeCounting(
                QString::fromLatin1(lines ? "update tra_mast set flotor = 'T', idsesi = null,"
                                            " tahansampai = null%1"
                                          : "delete from tra_mast%1")
                    .arg(QLatin1String(givenUp)),
                {{"notran", notran}});
            tr.commitRetaining();
        } catch (const core::db::DbError& e) {
            tr.rollbackRetaining();
            if (!e.isLockConflict()) throw;
            continue;
        }
        if (done == 0) continue; // another instance was first, or a save took it
        idleSince_.erase(key);
        if (!lines) {
            try {
                numbers_.markGivenUp(database.mid(prefix_.size()), notran);
            } catch (const core::db::DbError& e) {
                // the draft is gone all the same; its number stays a used one
                log_.write(QStringLiteral("number %1 of %2 not set aside: %3")
                               .arg(notran, database, e.message()));
            }
        }
        log_.write(QStringLiteral("draft %1 of %2 %3 after its save was given up")
                       .arg(notran, database, lines ? "made pending again" : "removed"));
    }
    tr.commit();
    for (auto it = idleSince_.begin(); it != idleSince_.end();)
        it = it->first.first == database && !drafts.count(it->first.second) ? idleSince_.erase(it)
                                                                            : std::next(it);
}

} // namespace service
