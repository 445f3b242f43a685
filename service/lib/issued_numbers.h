#pragma once
// Transaction numbers handed out by /notran.php: recorded per session and branch in the
// central database (table notran_terbit; dipakai 'T' issued, 'Y' taken by a header, 'X'
// set aside: its header was refused, or its draft given up), so that a new header is
// accepted only under a number issued to its own session. A session holding a number set
// aside is handed that number again rather than a new one, and the numbers issued to a
// user are limited (a few in any short while, and those within the save-idle time that
// no header took, over all the user's sessions, ended ones included), so that no loop of
// requests or of sign-ins can run through the year's sequence quickly, while numbers
// left over by failed saves never lock a clerk out.
//
// Everything is in the central database, under the lock of the user's row (pengguna):
// the limits are counted from the records and the number's record is written before the
// number is answered, in one transaction, so that the numbers of one user are issued one
// after another and counted exactly by every instance of the service.
#include <chrono>
#include <functional>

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

    // `unusedFor`: how long an unused number counts against the limit (the save-idle time).
    IssuedNumbers(DbPool& central, std::chrono::milliseconds unusedFor)
        : pool_(central), unusedFor_(unusedFor) {}

    // A number issued to the session, on record once this returns: a number of the
    // session's set aside when `reusable` accepts it (the branch's day has not moved on
    // and no header holds it), else one from `draw` (the branch's sequence; a number
    // found on record already, another session's, is passed over). HttpError 429 when
    // the user may not have another number now (nothing drawn then); what `draw` or
    // `reusable` throws leaves nothing issued.
    QString issue(const SessionUser& session, const QString& namadb,
                  const std::function<QString()>& draw,
                  const std::function<bool(const QString&)>& reusable);
    // Issued to this session and not used by a header yet.
    bool available(const SessionUser& session, const QString& namadb, const QString& notran);
    // A header took the number.
    void markUsed(const SessionUser& session, const QString& namadb, const QString& notran);
    // The number's header was refused: set aside for the session (it counts no more).
    void markRefused(const SessionUser& session, const QString& namadb, const QString& notran);
    // The number's draft was given up (draft_sweep.h): set aside for its session.
    void markGivenUp(const QString& namadb, const QString& notran);

  private:
    // In `tr`, under the user's lock: HttpError 429 when the user drew kBurst numbers
    // within kWindow, or holds kUnused numbers of the branch that no header took.
    void admitBurst(core::db::Transaction& tr, const SessionUser& session);
    void admitUnused(core::db::Transaction& tr, const SessionUser& session, const QString& namadb);
    // The user's numbers issued within kWindow, or (`unused`) those of the branch within
    // the save-idle time that no header took.
    qint64 count(core::db::Transaction& tr, const SessionUser& session, const QString& namadb,
                 bool unused);
    // A number of the session's set aside that `reusable` accepts, issued again now;
    // empty when there is none.
    QString reissue(core::db::Transaction& tr, const SessionUser& session, const QString& namadb,
                    const std::function<bool(const QString&)>& reusable);

    DbPool& pool_;
    const std::chrono::milliseconds unusedFor_;
};

} // namespace service
