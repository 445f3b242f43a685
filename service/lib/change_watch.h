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
// Any such F will do, so a value kept under an older floor is checked by counting above
// its own floor; the floor moves on only so that counts stay short.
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
    static constexpr std::chrono::minutes kFloorAge{5};

    explicit ChangeWatch(std::chrono::milliseconds floorAge = kFloorAge) : floorAge_(floorAge) {}

    struct Stamp {
        long long floor = 0;
        long long changes = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The stamp as `tr` sees the database now; none for a database without the
    // triggers (nothing can be kept then).
    std::optional<Stamp> stamp(core::db::Transaction& tr);
    // The change rows numbered above `floor` that `tr` sees.
    static long long changesAbove(core::db::Transaction& tr, long long floor);

  private:
    const std::chrono::milliseconds floorAge_;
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
        std::optional<Read> kept;
        {
            std::lock_guard lock(mutex_);
            auto found = kept_.find(key);
            if (found != kept_.end() && found->second.stamp == stamp) return found->second;
            if (found != kept_.end()) kept = found->second;
        }
        // A snapshot older than the floor's look may miss what a transaction numbered up
        // to the floor committed after it began: what it reads, or finds unchanged, is
        // not kept under the floor.
        const bool keep =
            tr.options().isolation == core::db::TransactionOptions::Isolation::ReadCommitted;
        if (kept && kept->stamp->floor != stamp->floor &&
            ChangeWatch::changesAbove(tr, kept->stamp->floor) == kept->stamp->changes) {
            kept->stamp = stamp;
            if (keep) {
                std::lock_guard lock(mutex_);
                kept_[key] = *kept;
            }
            return *kept;
        }
        Read fresh{read(), stamp};
        if (!keep) return fresh;
        std::lock_guard lock(mutex_);
        if (kept_.size() >= kKept && !kept_.count(key)) kept_.clear();
        kept_[key] = fresh;
        return fresh;
    }

    // What is kept for `key`, with the stamp it was read under; none when nothing is.
    std::optional<Read> kept(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto found = kept_.find(key);
        return found == kept_.end() ? std::nullopt : std::optional<Read>(found->second);
    }

  private:
    ChangeWatch& watch_;
    std::mutex mutex_;
    std::map<std::string, Read> kept_;
};

} // namespace service
