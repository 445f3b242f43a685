#pragma once
// Transaction numbers handed out by /notran.php: recorded per session and branch in the
// central database (table notran_terbit; dipakai 'T' issued, 'Y' taken by a header, 'X'
// set aside: its header was refused, or its draft given up), so that a new header is
// accepted only under a number issued to its own session. A session holding a number set
// aside is handed that number again rather than a new one, and the numbers issued to a
// user within the save-idle time that no header took are limited (over all the user's
// sessions, ended ones included), so that no loop of requests or of sign-ins can run
// through the year's sequence quickly, while numbers left over by failed saves never
// lock a clerk out.
// A number is answered as soon as the branch drew it; its record is written after it by
// a thread of its own, so that the answer waits for no commit of the central database.
// The record waits up to kHold for the header that takes the number (the entry window
// posts it right after): it is then written already used, and neither request waits
// for the central database. The process keeps the number meanwhile, and the next number
// of the same user waits for that record, so that the limits count every number issued
// before.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include <QString>

#include "db_pool.h"
#include "sessions.h"

namespace service {

class IssuedNumbers {
  public:
    // At most kBurst numbers per user in any kWindow...
    static constexpr int kBurst = 5;
    static constexpr std::chrono::seconds kWindow{10};
    // ...and at most kUnused numbers issued to the user for a branch within the
    // save-idle time that no header took (those whose header was refused not counted).
    static constexpr int kUnused = 20;
    // How long a number's record waits for the header that takes it; a service killed
    // meanwhile loses it (an untaken number then counts as never issued).
    static constexpr std::chrono::milliseconds kHold{200};

    // `unusedFor`: how long an unused number counts against the limit (the save-idle time).
    IssuedNumbers(DbPool& central, std::chrono::milliseconds unusedFor);
    // Writes the records still waiting first: their numbers were answered.
    ~IssuedNumbers();

    // A number issued to the session: a number of the session's set aside when `reusable`
    // accepts it (the branch's day has not moved on and no header holds it), else one
    // from `draw` (the branch's sequence). HttpError 429 when the session may not have
    // another number now (nothing drawn then); what `draw` or `reusable` throws leaves
    // nothing issued. A new number's record is written in a transaction of its own after
    // the return; when the central database refuses it, the number counts as never
    // issued (a header under it is refused).
    QString issue(const SessionUser& session, const QString& namadb,
                  const std::function<QString()>& draw,
                  const std::function<bool(const QString&)>& reusable);
    // Issued to this session and not used by a header yet.
    bool available(const SessionUser& session, const QString& namadb, const QString& notran);
    // A header took the number: written with the number's record when that is still
    // held (after the return), else once the record is written.
    void markUsed(const SessionUser& session, const QString& namadb, const QString& notran);
    // The number's header was refused: set aside for the session (it counts no more).
    void markRefused(const SessionUser& session, const QString& namadb, const QString& notran);
    // The number's draft was given up (draft_sweep.h): set aside for its session.
    void markGivenUp(const QString& namadb, const QString& notran);

  private:
    using Clock = std::chrono::steady_clock;
    using Issued = std::tuple<QString, QString, QString>; // session key, namadb, notran
    enum class Record { Held, Writing, Written, Lost };
    // What a record says of its number (notran_terbit.dipakai).
    enum class Mark { Unused, Used, Refused };
    struct Unused {
        Clock::time_point issued;
        Record record;
    };
    struct Queued {
        Issued number;
        QString userid;
        Clock::time_point due;
        Mark mark = Mark::Unused; // set by a header while held: written so at once
    };

    // HttpError 429 when the user drew kBurst numbers within kWindow; counts this one.
    void admitBurst(const QString& userid);
    // HttpError 429 when the user holds kUnused numbers of the branch no header took.
    void admitUnused(const SessionUser& session, const QString& namadb);
    // A number of the session's set aside, when `reusable` accepts it; its record counts
    // it as issued now. Empty when there is none.
    QString reissue(const SessionUser& session, const QString& namadb,
                    const std::function<bool(const QString&)>& reusable);
    // A header's verdict on a number issued to the session, written with its record.
    void mark(const SessionUser& session, const QString& namadb, const QString& notran, Mark mark);
    // The user's issue is over (refused, failed, or its record written or lost).
    void finish(const QString& userid);
    // The writer thread: the queued records, one transaction each, once due or taken
    // (at once when stopping), until stopped and nothing is left.
    void writeRecords();

    DbPool& pool_;
    const std::chrono::milliseconds unusedFor_;
    std::mutex mutex_;
    std::condition_variable changed_;                         // an issue finished
    std::condition_variable queued_;                          // a record to write, or stop
    std::map<QString, std::deque<Clock::time_point>> recent_; // per user id
    // Users with an issue under way, from its count until its record is written: the
    // issues of one user run one after another.
    std::set<QString> issuing_;
    // Numbers this process issued that no header took yet, so that a header need not
    // ask the central database; a number missing here (issued before a restart) is
    // looked up there.
    std::map<Issued, Unused> unused_;
    std::deque<Queued> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace service
