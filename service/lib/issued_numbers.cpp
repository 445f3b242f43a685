/*
 * Hands out transaction numbers per session and branch, keeping each issue on record in
 * notran_terbit and enforcing the per-user limits before anything is drawn. issue() runs
 * everything in one transaction: it locks the user's row, checks the burst limit, tries to hand
 * back a number the session set aside, then checks the unused limit and inserts a freshly drawn
 * number. The private helpers take the caller's transaction and must run under that lock.
 * available(), markUsed(), markRefused() and markGivenUp() each use a transaction of their own to
 * read or move the dipakai state of one record.
 */
#include "issued_numbers.h"

#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// Turns a span into fractional days, because the queries subtract it from current_timestamp as a
// plain number; kWindow of 10 s gives 10/86400 ≈ 0.000116.
double days(std::chrono::milliseconds span) {
    return std::chrono::duration<double, std::ratio<86400>>(span).count();
}

} // namespace

qint64 IssuedNumbers::count(Transaction& tr, const SessionUser& session, const QString& namadb,
                            bool unused) {
    // The burst count takes every row of the user within kWindow, whatever the branch or state;
    // namadb is ignored here.
    if (!unused)
        return tr
            .select("select count(*) from notran_terbit where userid = :userid"
                    " and waktu > current_timestamp - cast(:span as double precision)",
                    {{"userid", session.userid}, {"span", days(kWindow)}})
            .front()[0]
            .toInt();
    // Only rows still 'T' are counted, so numbers a header took ('Y') or that were set aside ('X')
    // no longer weigh against the limit; count(*) always yields exactly one row, so front() has
    // something to read.
    return tr
        .select("select count(*) from notran_terbit where userid = :userid"
                " and namadb = :namadb and dipakai = 'T'"
                " and waktu > current_timestamp - cast(:span as double precision)",
                {{"userid", session.userid}, {"namadb", namadb}, {"span", days(unusedFor_)}})
        .front()[0]
        .toInt();
}

void IssuedNumbers::admitBurst(Transaction& tr, const SessionUser& session) {
    // The empty namadb is fine because the burst count never reads it.
    if (count(tr, session, {}, false) >= kBurst)
        throw HttpError(429,
                        QStringLiteral("Terlalu banyak permintaan nomor transaksi; tunggu sebentar "
                                       "lalu ulangi. (paling banyak %1 dalam %2 detik)")
                            .arg(kBurst)
                            .arg(kWindow.count()));
}

void IssuedNumbers::admitUnused(Transaction& tr, const SessionUser& session,
                                const QString& namadb) {
    if (const qint64 unused = count(tr, session, namadb, true); unused >= kUnused) {
        // Rounded up so the message never understates the wait: a unusedFor_ of 90 000 ms is shown
        // as 2 minutes.
        const auto minutes = std::chrono::ceil<std::chrono::minutes>(unusedFor_).count();
        // QString::arg replaces every %3, so the minutes appear in both places.
        throw HttpError(429, QStringLiteral("Sudah %1 nomor transaksi %2 yang belum dipakai dalam "
                                            "%3 menit terakhir: selesaikan atau tutup transaksi "
                                            "yang sedang diisi, lalu minta nomor lagi setelah %3 "
                                            "menit (nomor belum dipakai)")
                                 .arg(unused)
                                 .arg(session.userid)
                                 .arg(minutes));
    }
}

QString IssuedNumbers::reissue(Transaction& tr, const SessionUser& session, const QString& namadb,
                               const std::function<bool(const QString&)>& reusable) {
    // Highest set-aside number first, so the most recent one the caller accepts is reissued.
    for (const auto& row : tr.select("select notran from notran_terbit where idsesi = :key"
                                     " and namadb = :namadb and dipakai = 'X'"
                                     " order by notran desc",
                                     {{"key", session.key}, {"namadb", namadb}})) {
        // Trimmed because the stored value may carry column padding that `reusable` and the answer
        // must not see.
        const QString notran = row[0].toText().trimmed();
        if (!reusable(notran)) continue;
        // issued again now, and counted as unused from now on
        tr.execute("update notran_terbit set dipakai = 'T', waktu = current_timestamp"
                   " where namadb = :namadb and notran = :notran and idsesi = :key",
                   {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
        return notran;
    }
    // Empty tells issue() that nothing was reissued and a new number has to be drawn.
    return {};
}

QString IssuedNumbers::issue(const SessionUser& session, const QString& namadb,
                             const std::function<QString()>& draw,
                             const std::function<bool(const QString&)>& reusable) {
    QString issued;
    // Declared outside the lambda so it outlives a rerun of the transaction body.
    QString drawn; // not on record yet: a transaction run again does not draw another
    inTransaction(pool_, [&](Transaction& tr) {
        // The user's row stays locked until the record is committed: the user's numbers
        // are counted and issued one after another, on every instance of the service.
        tr.select("select 1 from pengguna where userid = :userid with lock",
                  {{"userid", session.userid}});
        // The burst check runs before reissue, so reissued numbers are held to the burst limit
        // too.
        admitBurst(tr, session); // a number set aside counts as well
        issued = reissue(tr, session, namadb, reusable);
        if (!issued.isEmpty()) return;
        // The unused limit is checked only when no set-aside number is reissued, so a clerk whose
        // numbers were all set aside can still get one back.
        admitUnused(tr, session, namadb);
        // The drawn number stays in `drawn` until the insert succeeds, so a rerun of the
        // transaction body inserts the same number instead of drawing another.
        for (int attempt = 1;; ++attempt) {
            if (drawn.isEmpty()) drawn = draw(); // once: a number drawn is used or lost
            try {
                tr.execute("insert into notran_terbit (namadb, notran, idsesi, userid, waktu,"
                           " dipakai) values (:namadb, :notran, :key, :userid, current_timestamp,"
                           " 'T')",
                           {{"namadb", namadb},
                            {"notran", drawn},
                            {"key", session.key},
                            {"userid", session.userid}});
                issued = drawn;
                drawn.clear();
                return;
            } catch (const core::db::DbError& e) {
                constexpr long kDuplicateKey = -803;
                // Any other database error leaves the loop and fails the whole transaction.
                if (e.sqlCode() != kDuplicateKey) throw;
                // on record already (another session's: a central database older than
                // the branch's sequence): never issued twice, the next one is drawn
                if (attempt == 3)
                    throw HttpError(409, QStringLiteral("Nomor transaksi %1 sudah tercatat "
                                                        "untuk sesi lain; hubungi pengelola "
                                                        "sistem. (notran_terbit)")
                                             .arg(drawn));
                // The number taken by another session is dropped; the next pass draws a new one,
                // at most three draws in all before the 409.
                drawn.clear();
            }
        }
    });
    return issued;
}

bool IssuedNumbers::available(const SessionUser& session, const QString& namadb,
                              const QString& notran) {
    bool found = false;
    inReader(pool_, [&](Transaction& tr) {
        // 'Y' rows are excluded, so a number a header already took is no longer available to the
        // session.
        found = !tr.select("select 1 from notran_terbit where namadb = :namadb"
                           " and notran = :notran and idsesi = :key and dipakai in ('T', 'X')",
                           {{"namadb", namadb}, {"notran", notran}, {"key", session.key}})
                     .empty();
    });
    return found;
}

void IssuedNumbers::markUsed(const SessionUser& session, const QString& namadb,
                             const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        // Sets 'Y' whatever the earlier state, including a number that had been set aside.
        tr.execute("update notran_terbit set dipakai = 'Y' where namadb = :namadb"
                   " and notran = :notran and idsesi = :key",
                   {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
    });
}

void IssuedNumbers::markRefused(const SessionUser& session, const QString& namadb,
                                const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        // (a refusal never undoes a use)
        tr.execute("update notran_terbit set dipakai = 'X' where namadb = :namadb"
                   " and notran = :notran and idsesi = :key and dipakai = 'T'",
                   {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
    });
}

void IssuedNumbers::markGivenUp(const QString& namadb, const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        // There is no session filter here: the row is matched by branch and number alone, and only
        // a number a header took ('Y') is set aside.
        tr.execute("update notran_terbit set dipakai = 'X' where namadb = :namadb"
                   " and notran = :notran and dipakai = 'Y'",
                   {{"namadb", namadb}, {"notran", notran}});
    });
}

} // namespace service
