#pragma once
// The member rows of groups (set_inptran) kept in memory for one branch database and
// served again only while nothing they read can have changed, whoever writes the
// database (the service, the desktops through their own attachments or processes).
//
// Every transaction that changes a table the rows read leaves its number in
// member_rows_changes (triggers, db/schema/04_member_rows_changes.sql); the row shows
// to other transactions when it commits. Let F be below the oldest transaction active
// at some moment before a group's rows are read (every transaction numbered up to F has
// ended by then). The rows are kept with F and the count of change rows numbered above F,
// counted just before they are read, in the same read-committed transaction. A change
// the rows miss commits after they are read; its transaction was still active then, so
// it is numbered above F, and its change row shows from its commit on: the count is
// larger, and the kept rows are not served again. Rows are never deleted from the table,
// so for the same F the count only grows.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/db/database.h"

namespace service {

class MemberRowsCache {
  public:
    // F is looked up again (and whether the triggers are there) at most this often.
    static constexpr std::chrono::seconds kFloorAge{30};
    static constexpr size_t kKept = 256; // groups kept at most (all dropped beyond)

    // The rows for `key` (a group): the kept ones while unchanged, else what `read`
    // returns on `reader` (a read-committed transaction), then kept. A database
    // without the change triggers keeps nothing.
    using Text = std::shared_ptr<const std::string>;
    Text get(core::db::Transaction& reader, const std::string& key,
             const std::function<std::string()>& read);

  private:
    struct Kept {
        long long floor = 0;
        long long changes = 0;
        Text text;
    };
    std::mutex mutex_;
    bool looked_ = false;
    bool watched_ = false;
    long long floor_ = 0;
    std::chrono::steady_clock::time_point lookedAt_;
    std::map<std::string, Kept> kept_;
};

} // namespace service
