/*
 * Tracks which session is saving which transaction, both in the branch database and in memory. The
 * database side is the header row's idsesi and tahansampai, set and cleared by conditional
 * updates. The memory side is holders_, which maps (database, notran) to the session key, the
 * touch and renewal times and the OpenSave. take() claims the row first and only then registers or
 * reuses the in-memory save. find, held and release consult only the map, while refuse and
 * refuseOthers read the row to explain a missing save. dueForRenewal drops idle holders and picks
 * the ones whose hold renew() pushes forward; every access to the map and sets is under mutex_.
 */
#include "save_locks.h"

#include <optional>

#include "db/branch_schema.h"
#include "entry_store.h"
#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// In refuse and refuseOthers `inputter` is the header's idinpt; in take it is whatever name the
// caller passes.
HttpError heldByOther(const QString& notran, const QString& inputter) {
    return HttpError(
        409,
        QStringLiteral("Transaksi %1 sedang disimpan oleh %2; tunggu sampai selesai lalu ulangi.")
            .arg(notran, inputter));
}

// The hold on the transaction's header as `tr` sees it.
struct Holding {
    QString flotor, inputter, key;
    bool inTime = false; // within its time
};
// Reads flotor, idinpt, idsesi and whether tahansampai is still ahead, trimming the text columns
// before they are compared with session keys. No header row gives nullopt. A null tahansampai
// makes the comparison unknown, so iif yields 0 and inTime is false.
std::optional<Holding> holding(Transaction& tr, const QString& notran) {
    auto rows =
        tr.select("select flotor, idinpt, idsesi, iif(tahansampai > current_timestamp, 1, 0)"
                  " from tra_mast where notran = :notran",
                  {{"notran", notran}});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    return Holding{r[0].toText().trimmed(), r[1].toText().trimmed(), r[2].toText().trimmed(),
                   r[3].toInt() == 1};
}

} // namespace

HttpError resendSave(const QString& notran) {
    return HttpError(409, QStringLiteral("Penyimpanan transaksi %1 terputus karena layanan web "
                                         "berganti; simpan lagi dari awal. (baris tersimpan di "
                                         "layanan lain)")
                              .arg(notran))
        .askResendSave();
}

void SaveLocks::prepare(DbPool& pool) {
    {
        std::lock_guard lock(mutex_);
        // Once a pool's name is recorded, the catalogue is never queried again for it; the mutex
        // is not held during the database check.
        if (prepared_.count(pool.name())) return;
    }
    bool present = false;
    // Firebird's catalogue keeps relation and field names in upper case, hence the literals.
    inReader(pool, [&](Transaction& tr) {
        present = !tr.select("select 1 from rdb$relation_fields where rdb$relation_name ="
                             " 'TRA_MAST' and rdb$field_name = 'TAHANSAMPAI'")
                       .empty();
    });
    if (!present) {
        // (two instances doing it at once: the script adds only what is missing, and
        // the one that finds it added meanwhile fails once and looks again next time)
        DbPool::Lease lease = pool.acquire(true);
        lease.discard(); // its statements were prepared against the old table
        // Only the 06_save_lease.sql script of the schema runs. Afterwards dropIdle closes the
        // idle attachments, so none keeps statements prepared before the change.
        for (const branchdb::Script& script : branchdb::schemaScripts())
            if (script.name == QLatin1String("06_save_lease.sql"))
                branchdb::runScript(lease.db(), script.text);
        pool.dropIdle();
    }
    // Reached only when no step threw, so a pool whose script failed stays unrecorded and is
    // checked again on the next call.
    std::lock_guard lock(mutex_);
    prepared_.insert(pool.name());
}

double SaveLocks::idleDays() const {
    // The SQL adds a number of days to current_timestamp. For example, an idle_ of 30 minutes
    // (1,800,000 ms) becomes about 0.0208 days.
    return std::chrono::duration<double, std::ratio<86400>>(idle_).count();
}

// Returns erase's next iterator so that dueForRenewal can keep walking the map while dropping
// entries.
SaveLocks::Holders::iterator SaveLocks::drop(Holders::iterator it) {
    // a request of the save still in flight must not take its line for stored
    if (it->second.save) it->second.save->end();
    return holders_.erase(it);
}

std::shared_ptr<OpenSave> SaveLocks::take(Transaction& tr, const QString& database,
                                          const QString& notran, const SessionUser& session,
                                          const QString& inputter) {
    // %1 receives the holding condition. Rows whose flotor is not 'D' or 'T' never match, so such
    // a transaction cannot be held.
    const char* const takeSql = "update tra_mast set idsesi = :key,"
                                " tahansampai = current_timestamp + cast(:days as double precision)"
                                " where notran = :notran and flotor in ('D', 'T') and (%1)";
    const std::vector<std::pair<QString, core::db::Value>> params{
        {"key", session.key}, {"days", idleDays()}, {"notran", notran}};
    // Free, the session's own, or out of time: the row's lock decides between two
    // sessions taking it at once, on any instance.
    if (tr.executeCounting(
            QString::fromLatin1(takeSql).arg(
                "idsesi is null or idsesi = :key or tahansampai < current_timestamp"),
            params) == 0) {
        // Held within its time by another session: taken over only when that one ended.
        const auto h = holding(tr, notran);
        // A take-over needs a header row with a non-empty key whose session alive_ reports as
        // ended. The second update still requires idsesi to equal that key, so if a third session
        // claimed the row in between, the count is 0 and the request gets a 409.
        if (!h || h->key.isEmpty() || alive_(h->key)) throw heldByOther(notran, inputter);
        auto takeOver = params;
        takeOver.emplace_back("holder", h->key);
        if (tr.executeCounting(QString::fromLatin1(takeSql).arg("idsesi = :holder"), takeOver) == 0)
            throw heldByOther(notran, inputter);
    }
    // The in-memory part runs only after the row update succeeded in `tr`.
    const Key key{database, notran};
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    watched_.insert(database);
    auto it = holders_.find(key);
    // another session's save kept here lost its hold
    if (it != holders_.end() && it->second.key != session.key) {
        drop(it);
        it = holders_.end();
    }
    if (it == holders_.end())
        it = holders_.emplace(key, Holder{session.key, now, now, std::make_shared<OpenSave>()})
                 .first;
    // Both times are reset because the update just moved tahansampai forward.
    it->second.touched = it->second.renewed = now;
    return it->second.save;
}

std::shared_ptr<OpenSave> SaveLocks::find(const QString& database, const QString& notran,
                                          const SessionUser& session, bool memoryOnly) {
    // In memory-only mode the lock is only tried, so a contended mutex throws NotInMemory instead
    // of blocking the caller.
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!memoryOnly)
        lock.lock();
    else if (!lock.try_lock())
        throw NotInMemory{};
    auto it = holders_.find({database, notran});
    // A missing entry or one kept for another session yields nullptr, or NotInMemory in
    // memory-only mode.
    if (it == holders_.end() || it->second.key != session.key) {
        // why not is read from the database
        if (memoryOnly) throw NotInMemory{};
        return nullptr;
    }
    // touched is what dueForRenewal measures idleness and the need for renewal against.
    it->second.touched = Clock::now();
    return it->second.save;
}

void SaveLocks::refuse(Transaction& tr, const QString& notran, const SessionUser& session,
                       bool completing) {
    const auto h = holding(tr, notran);
    // With no header row, a completion is told the transaction was deleted; any other request is
    // told it was not saved by this session.
    if (!h) throw completing ? deletedWhileSaved(notran) : notSavedBySession(notran);
    if (h->key == session.key) throw resendSave(notran);
    if (!h->key.isEmpty() && h->inTime && alive_(h->key)) throw heldByOther(notran, h->inputter);
    // a save of it sent again from its header may go through
    const bool changeable = h->inputter == session.userid && h->flotor != QLatin1String("Y");
    HttpError refusal = notSavedBySession(notran);
    throw changeable ? refusal.askResendSave() : refusal;
}

void SaveLocks::refuseOthers(Transaction& tr, const QString& notran, const SessionUser& session) {
    const auto h = holding(tr, notran);
    // Unlike refuse, a missing row or the session's own hold lets the caller go on.
    if (h && !h->key.isEmpty() && h->key != session.key && h->inTime && alive_(h->key))
        throw heldByOther(notran, h->inputter);
}

bool SaveLocks::giveBack(Transaction& tr, const QString& notran, const SessionUser& session) {
    // Clears both columns only while idsesi is still the session's key; true when a row changed.
    return tr.executeCounting("update tra_mast set idsesi = null, tahansampai = null"
                              " where notran = :notran and idsesi = :key",
                              {{"notran", notran}, {"key", session.key}}) > 0;
}

void SaveLocks::release(const QString& database, const QString& notran,
                        const SessionUser& session) {
    std::lock_guard lock(mutex_);
    auto it = holders_.find({database, notran});
    // A different session's entry under the same key is left untouched.
    if (it != holders_.end() && it->second.key == session.key) drop(it);
}

std::shared_ptr<OpenSave> SaveLocks::held(const QString& database, const QString& notran,
                                          const SessionUser& session) {
    std::lock_guard lock(mutex_);
    auto it = holders_.find({database, notran});
    return it != holders_.end() && it->second.key == session.key ? it->second.save : nullptr;
}

void SaveLocks::watch(const QString& database) {
    std::lock_guard lock(mutex_);
    watched_.insert(database);
}

std::set<QString> SaveLocks::watched() {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return watched_;
}

std::vector<SaveLocks::Hold> SaveLocks::dueForRenewal() {
    const auto now = Clock::now();
    std::vector<Hold> due;
    std::lock_guard lock(mutex_);
    for (auto it = holders_.begin(); it != holders_.end();) {
        Holder& h = it->second;
        // With an idle_ of 20 minutes, a holder untouched for 20 minutes is dropped. A holder
        // touched since its last renewal and renewed at least 5 minutes ago is listed. One with
        // touched not after renewed saw no request and is not listed.
        if (now - h.touched >= idle_) {
            it = drop(it); // given up: its hold runs out in the database
            continue;
        }
        if (h.touched > h.renewed && now - h.renewed >= idle_ / 4) {
            due.push_back({it->first.first, it->first.second, h.key});
            // Set now, before renew() runs, so the next pass does not list the same hold again.
            h.renewed = now;
        }
        ++it;
    }
    return due;
}

bool SaveLocks::renew(Transaction& tr, const Hold& hold) {
    // Uses the same key and flotor conditions as take. A count of 0 means the row is no longer
    // this session's, and the matching in-memory save is then ended.
    if (tr.executeCounting("update tra_mast set tahansampai = current_timestamp"
                           " + cast(:days as double precision)"
                           " where notran = :notran and idsesi = :key and flotor in ('D', 'T')",
                           {{"days", idleDays()}, {"notran", hold.notran}, {"key", hold.key}}) > 0)
        return true;
    std::lock_guard lock(mutex_);
    auto it = holders_.find({hold.database, hold.notran});
    if (it != holders_.end() && it->second.key == hold.key) drop(it);
    return false;
}

} // namespace service
