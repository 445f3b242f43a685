#pragma once
// Drafts whose save was given up. A new transaction's header is a draft until its save
// completes; a save that sees no request for the save-idle time (the client gone, the
// service stopped) is given up, and its draft goes with its number unused again, so
// that no empty transaction stays behind and the number counts as one never used. A
// draft that holds lines (left by an earlier release, which made a pending transaction a
// draft again while it was saved) is made pending again, as it was before that save.
//
// Whether a save goes on is its hold on the header (save_locks.h), seen by every instance
// of the service: a draft goes once its hold ran out, whichever instance looks first
// (the deletion asks for that under the row's lock). Each instance renews the holds of
// the saves it keeps while their requests come. A draft without a hold (written by an
// earlier release) is given the save-idle time from when it was first seen.
//
// The databases looked at are those the entry module used since the start
// (SaveLocks::watched).
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include <QString>

#include "db_pool.h"
#include "issued_numbers.h"
#include "log.h"
#include "periodic.h"
#include "save_locks.h"

namespace service {

class DraftSweep {
  public:
    // `prefix`: the branch databases' prefix (prefix + namadb is a database).
    DraftSweep(SaveLocks& saves, DbPools& pools, IssuedNumbers& numbers, Log& log, QString prefix);

    // One look at every watched database, after renewing the holds of the saves kept
    // here (the sweep's thread runs it, a quarter of the save-idle time apart).
    void sweep();

  private:
    using Clock = std::chrono::steady_clock;
    void sweep(const QString& database, Clock::time_point now);
    void sweep(const QString& database, DbPool::Lease& lease, Clock::time_point now);
    void renewHolds();

    SaveLocks& saves_;
    DbPools& pools_;
    IssuedNumbers& numbers_;
    Log& log_;
    const QString prefix_;
    std::mutex mutex_;
    // (database, notran) -> since when the draft without a hold has been seen
    std::map<std::pair<QString, QString>, Clock::time_point> idleSince_;
    Periodic thread_; // last: starts once the rest is there
};

} // namespace service
