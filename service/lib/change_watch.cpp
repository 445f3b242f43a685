#include "change_watch.h"

namespace service {

using core::db::Transaction;

namespace {

// The triggers that write member_rows_changes, all there and active: those of the
// members, groups, balances and financings, and those of the entered transactions,
// whose pending lines the member rows' limits subtract.
const char* const kTriggers =
    "select count(*) from rdb$triggers where rdb$trigger_name in ('ANGGOTA_CHANGED',"
    " 'MAJELIS_CHANGED', 'ANGGOTA_SALDO_CHANGED', 'PYD_MAST_CHANGED', 'PYD_SALDO_CHANGED',"
    " 'TRA_MAST_CHANGED', 'TRA_DETL_CHANGED') and coalesce(rdb$trigger_inactive, 0) = 0";
constexpr long long kTriggerCount = 7;

} // namespace

std::optional<ChangeWatch::Stamp> ChangeWatch::stamp(Transaction& tr) {
    const auto now = std::chrono::steady_clock::now();
    bool lookAgain = false;
    {
        std::lock_guard lock(mutex_);
        lookAgain = !looked_ || now - lookedAt_ >= floorAge_;
    }
    if (lookAgain) {
        // A transaction of its own: its monitoring snapshot is taken now.
        Transaction look(tr.database(), core::db::TransactionOptions::readOnlyReadCommitted());
        bool watched = look.select(kTriggers).at(0).at(0).toInt() == kTriggerCount;
        try {
            // and readable by the service's database user
            if (watched) look.select("select first 1 tra from member_rows_changes");
        } catch (const core::db::DbError&) {
            watched = false;
        }
        const long long oldestActive =
            look.select("select mon$oldest_active from mon$database").at(0).at(0).toInt();
        look.commit();
        std::lock_guard lock(mutex_);
        looked_ = true;
        lookedAt_ = now;
        watched_ = watched;
        floor_ = std::max(floor_, oldestActive - 1);
    }
    long long floor = 0;
    {
        std::lock_guard lock(mutex_);
        if (!watched_) return std::nullopt;
        floor = floor_;
    }
    return Stamp{floor, changesAbove(tr, floor)};
}

long long ChangeWatch::changesAbove(Transaction& tr, long long floor) {
    return tr
        .select("select count(*) from member_rows_changes where tra > :floor", {{"floor", floor}})
        .at(0)
        .at(0)
        .toInt();
}

} // namespace service
