#pragma once
// Which session is saving which transaction. A save is held from its header until its
// completing request, its deletion, the end of its session or a long pause; while it
// is held, any other session's request about that transaction is refused with 409
// naming the user, so two saves never mix their lines. The holder keeps the save's
// lines until its completing request writes them (open_save.h).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include <QString>

#include "line_writer.h"
#include "open_save.h"
#include "sessions.h"

namespace service {

class SaveLocks {
  public:
    // `alive(key)`: whether the session with that key is still open.
    SaveLocks(std::chrono::milliseconds idle, std::function<bool(const QString&)> alive)
        : idle_(idle), alive_(std::move(alive)) {}

    // Takes (or keeps) the save of `notran` in `database` for the session: a save the
    // session holds already keeps what it has, otherwise it starts empty.
    std::shared_ptr<OpenSave> take(const QString& database, const QString& notran,
                                   const SessionUser& session);
    // The session's save, refreshed; 409 when the session holds none. `memoryOnly`:
    // NotInMemory instead of waiting on the lock or asking whether another session is
    // still open.
    std::shared_ptr<OpenSave> require(const QString& database, const QString& notran,
                                      const SessionUser& session, bool memoryOnly = false);
    // 409 when another session's save holds the transaction.
    void refuseOthers(const QString& database, const QString& notran, const SessionUser& session);
    void release(const QString& database, const QString& notran, const SessionUser& session);
    // The session's save of the transaction; none when it holds none.
    std::shared_ptr<OpenSave> held(const QString& database, const QString& notran,
                                   const SessionUser& session);
    // The threads that write saves' lines ahead (declared last: stopped first).
    LineWriters& writers() { return writers_; }

    // The branch databases whose drafts are looked after (draft_sweep.h): those that saw
    // a save, or the list or rows of the entry module, since the start.
    void watch(const QString& database);
    std::set<QString> watched();
    // Whether a save of the transaction goes on: held by an open session that sent a
    // request of it within the save-idle time. A save that does not is given up (its
    // lines written ahead are dropped), so that its draft may go.
    bool goesOn(const QString& database, const QString& notran);
    std::chrono::milliseconds idle() const { return idle_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Holder {
        QString key, userid;
        Clock::time_point touched;
        std::shared_ptr<OpenSave> save;
    };
    using Key = std::pair<QString, QString>;
    using Holders = std::map<Key, Holder>;

    // The holder of another session whose save still counts; throws 409 for it.
    void refuseOtherLocked(const Key& key, const SessionUser& session);
    // Ends the holder's save and forgets it.
    Holders::iterator drop(Holders::iterator it);

    std::chrono::milliseconds idle_;
    std::function<bool(const QString&)> alive_;
    std::mutex mutex_;
    Holders holders_;
    std::set<QString> watched_;
    LineWriters writers_;
};

} // namespace service
