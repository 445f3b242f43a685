#pragma once
// Whether the tables behind a group's member rows (members, groups, balances,
// financings) can have changed since a moment, whoever writes the database (the
// service, the desktops through their own attachments or processes); and what is kept
// in memory on that ground: the member rows of groups (set_inptran) and what the lines
// of a save are checked against.
//
// Every transaction that changes one of those tables leaves its number in
// member_rows_changes (triggers, db/schema/04_member_rows_changes.sql); the row shows
// to other transactions when it commits. Let F be below the oldest transaction active
// at some moment before a group is read (every transaction numbered up to F has ended by
// then). A stamp is F and the count of change rows numbered above F, counted just before
// the group is read, in the same transaction. A change the read misses commits after it;
// its transaction was still active then, so it is numbered above F, and its change row
// shows from its commit on: counted again with the same F, the count is larger. Rows are
// never deleted from the table, so for the same F the count only grows. This needs the
// read to see every transaction up to F: a read-committed read does, a snapshot begun
// before F was looked up may not, so only what a read-committed transaction read is kept
// (a snapshot uses a kept value: its count shows every change the value misses).
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/db/database.h"

namespace service {

class ChangeWatch {
  public:
    // F is looked up again (and whether the triggers are there) at most this often.
    static constexpr std::chrono::seconds kFloorAge{30};

    struct Stamp {
        long long floor = 0;
        long long changes = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The stamp as `tr` sees the database now; none for a database without the
    // triggers (nothing can be kept then).
    std::optional<Stamp> stamp(core::db::Transaction& tr);

  private:
    std::mutex mutex_;
    bool looked_ = false;
    bool watched_ = false;
    long long floor_ = 0;
    std::chrono::steady_clock::time_point lookedAt_;
};

// Values read from the watched tables, one per key (a group), kept while unchanged.
template <typename Value> class ChangeCache {
  public:
    static constexpr size_t kKept = 256; // keys kept at most (all dropped beyond)

    explicit ChangeCache(ChangeWatch& watch) : watch_(watch) {}

    struct Read {
        Value value;
        std::optional<ChangeWatch::Stamp> stamp; // what the value was read under
    };
    // The value for `key`: the kept one while unchanged, else what `read` returns in
    // `tr`, then kept when `tr` is read-committed.
    Read get(core::db::Transaction& tr, const std::string& key,
             const std::function<Value()>& read) {
        const std::optional<ChangeWatch::Stamp> stamp = watch_.stamp(tr);
        if (!stamp) return {read(), stamp};
        {
            std::lock_guard lock(mutex_);
            auto found = kept_.find(key);
            if (found != kept_.end() && found->second.stamp == stamp) return found->second;
        }
        Read fresh{read(), stamp};
        // A snapshot older than the floor's look may miss what a transaction numbered up
        // to the floor committed after it began: what it read is not kept.
        if (tr.options().isolation != core::db::TransactionOptions::Isolation::ReadCommitted)
            return fresh;
        std::lock_guard lock(mutex_);
        if (kept_.size() >= kKept && !kept_.count(key)) kept_.clear();
        kept_[key] = fresh;
        return fresh;
    }

  private:
    ChangeWatch& watch_;
    std::mutex mutex_;
    std::map<std::string, Read> kept_;
};

} // namespace service
