#include "save_locks.h"

#include "http_error.h"

namespace service {

SaveLocks::Holders::iterator SaveLocks::drop(Holders::iterator it) {
    // a request of the save still in flight must not take its line for stored
    if (it->second.save) it->second.save->end();
    return holders_.erase(it);
}

void SaveLocks::refuseOtherLocked(const Key& key, const SessionUser& session) {
    auto it = holders_.find(key);
    if (it == holders_.end() || it->second.key == session.key) return;
    if (Clock::now() - it->second.touched < idle_ && alive_(it->second.key))
        throw HttpError(
            409, QStringLiteral(
                     "Transaksi %1 sedang disimpan oleh %2; tunggu sampai selesai lalu ulangi.")
                     .arg(key.second, it->second.userid));
    drop(it); // a save abandoned: its session ended or it paused too long
}

std::shared_ptr<OpenSave> SaveLocks::take(const QString& database, const QString& notran,
                                          const SessionUser& session) {
    const Key key{database, notran};
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    watched_.insert(database);
    refuseOtherLocked(key, session);
    // Saves given up long ago go, so that the map stays small.
    for (auto it = holders_.begin(); it != holders_.end();)
        it = now - it->second.touched >= idle_ ? drop(it) : std::next(it);
    Holder& h = holders_[key];
    if (h.save && h.key != session.key) h.save->end();
    if (!h.save || h.key != session.key) h = Holder{session.key, session.userid, now, {}};
    h.touched = now;
    if (!h.save) h.save = std::make_shared<OpenSave>();
    return h.save;
}

std::shared_ptr<OpenSave> SaveLocks::require(const QString& database, const QString& notran,
                                             const SessionUser& session, bool memoryOnly) {
    const Key key{database, notran};
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!memoryOnly)
        lock.lock();
    else if (!lock.try_lock())
        throw NotInMemory{};
    auto it = holders_.find(key);
    if (memoryOnly && it != holders_.end() && it->second.key != session.key) throw NotInMemory{};
    refuseOtherLocked(key, session);
    it = holders_.find(key);
    if (it == holders_.end()) throw notSavedBySession(notran);
    it->second.touched = Clock::now();
    return it->second.save;
}

void SaveLocks::refuseOthers(const QString& database, const QString& notran,
                             const SessionUser& session) {
    std::lock_guard lock(mutex_);
    refuseOtherLocked({database, notran}, session);
}

void SaveLocks::release(const QString& database, const QString& notran,
                        const SessionUser& session) {
    std::lock_guard lock(mutex_);
    auto it = holders_.find({database, notran});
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
    return watched_;
}

bool SaveLocks::goesOn(const QString& database, const QString& notran) {
    std::lock_guard lock(mutex_);
    auto it = holders_.find({database, notran});
    if (it == holders_.end()) return false;
    if (Clock::now() - it->second.touched < idle_ && alive_(it->second.key)) return true;
    drop(it);
    return false;
}

} // namespace service
