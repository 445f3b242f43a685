#pragma once
// Which session is saving which transaction. The hold lives in the branch database, on
// the transaction's header row (tra_mast.idsesi and tahansampai: the holding session and
// until when, db/schema/06_save_lease.sql), so that every instance of the service sees
// it: post_mast takes it by a conditional update under the row's lock, the completing
// request gives it back in its own transaction, and a hold runs out after the save-idle
// time without a request of the save (the instance keeping the save renews it while
// requests come). While it is held, another session's request about that transaction is
// refused with 409 naming the user, so two saves never mix their lines.
//
// The lines of a save are kept by the instance whose post_mast took the hold, until the
// completing request writes them (open_save.h); that is only where the save's work
// stands. A request of the save that reaches another instance (the first one stopped or
// died, or the proxy moved the session) is answered "send the save again"
// (core::kResendHeader), and the desktop's web client sends the whole save again from its
// header under the same number.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "core/db/database.h"
#include "db_pool.h"
#include "line_writer.h"
#include "open_save.h"
#include "sessions.h"

namespace service {

class SaveLocks {
  public:
    // `alive(key)`: whether the session with that key is still open (a hold of an
    // ended session is taken over at once).
    SaveLocks(std::chrono::milliseconds idle, std::function<bool(const QString&)> alive)
        : idle_(idle), alive_(std::move(alive)) {}

    // Before the first save on the database: a branch database of an earlier release
    // gains the hold's columns (db/schema/06_save_lease.sql).
    void prepare(DbPool& pool);
    // In post_mast's transaction, once the header row is there: takes the hold of
    // `notran` for the session, or keeps it (409 naming `inputter` while another open
    // session holds it within its time). The session's save on this instance: the one it
    // keeps here already, else a new, empty one.
    std::shared_ptr<OpenSave> take(core::db::Transaction& tr, const QString& database,
                                   const QString& notran, const SessionUser& session,
                                   const QString& inputter);
    // The session's save of the transaction kept on this instance, its last request now;
    // none when there is none here (refuse() then says why). `memoryOnly`: NotInMemory
    // instead of waiting on the lock, or when another session's save is kept here.
    std::shared_ptr<OpenSave> find(const QString& database, const QString& notran,
                                   const SessionUser& session, bool memoryOnly = false);
    // Why the session's request of a save finds none here, read in `tr`: 409 naming the
    // user whose open session holds the transaction; 409 asking to send the save again
    // when the session holds it itself (its lines were kept elsewhere) or nobody does
    // and the user may change it; `completing`: a completion whose header is gone is
    // told so. Always throws.
    [[noreturn]] void refuse(core::db::Transaction& tr, const QString& notran,
                             const SessionUser& session, bool completing);
    // 409 naming the user while another open session holds the transaction, read in
    // `tr` (del_mast, before it deletes).
    void refuseOthers(core::db::Transaction& tr, const QString& notran, const SessionUser& session);
    // In the completing transaction: the hold goes with the save. False when the
    // session holds it no more (taken over once it ran out).
    static bool giveBack(core::db::Transaction& tr, const QString& notran,
                         const SessionUser& session);
    // The save kept here ends (completed, deleted).
    void release(const QString& database, const QString& notran, const SessionUser& session);
    // The session's save of the transaction kept here; none when there is none.
    std::shared_ptr<OpenSave> held(const QString& database, const QString& notran,
                                   const SessionUser& session);
    // The threads that write saves' lines ahead (declared last: stopped first).
    LineWriters& writers() { return writers_; }

    // The branch databases whose drafts are looked after (draft_sweep.h): those that saw
    // a save, or the list or rows of the entry module, since the start.
    void watch(const QString& database);
    std::set<QString> watched();

    // The holds of the saves kept here that saw a request since their hold was last
    // taken or renewed a while ago: to be renewed (renew()) so that they do not run
    // out under a save that goes on. Saves without a request for the save-idle time
    // are given up here (their lines written ahead dropped).
    struct Hold {
        QString database, notran, key;
    };
    std::vector<Hold> dueForRenewal();
    // Renews the hold in `tr`; false (and the save kept here ends) when the session holds
    // it no more.
    bool renew(core::db::Transaction& tr, const Hold& hold);
    std::chrono::milliseconds idle() const { return idle_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Holder {
        QString key;
        Clock::time_point touched, renewed;
        std::shared_ptr<OpenSave> save;
    };
    using Key = std::pair<QString, QString>;
    using Holders = std::map<Key, Holder>;

    // Ends the holder's save and forgets it.
    Holders::iterator drop(Holders::iterator it);
    // The hold's end as the database writes it: now plus the save-idle time.
    double idleDays() const;

    std::chrono::milliseconds idle_;
    std::function<bool(const QString&)> alive_;
    std::mutex mutex_;
    Holders holders_;
    std::set<QString> watched_;
    std::set<QString> prepared_; // databases known to hold the hold's columns
    LineWriters writers_;
};

// 409 for a request of a save whose lines this instance does not keep, marked so that the
// client sends the whole save again (core::kResendHeader).
HttpError resendSave(const QString& notran);

} // namespace service
