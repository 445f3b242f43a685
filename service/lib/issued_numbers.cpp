#include "issued_numbers.h"

#include "http_error.h"

namespace service {

using core::db::Transaction;

void IssuedNumbers::admit(const SessionUser& session, const QString& namadb) {
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        // Forget users who drew nothing for a while, so the map stays small.
        for (auto it = recent_.begin(); it != recent_.end();)
            it = !it->second.empty() && now - it->second.back() > kWindow ? recent_.erase(it)
                                                                          : std::next(it);
        auto& times = recent_[session.userid];
        while (!times.empty() && now - times.front() > kWindow)
            times.pop_front();
        if (int(times.size()) >= kBurst)
            throw HttpError(429, QStringLiteral("too many transaction numbers requested: at most "
                                                "%1 in %2 seconds; wait a moment")
                                     .arg(kBurst)
                                     .arg(kWindow.count()));
        times.push_back(now);
    }
    qint64 unused = 0;
    inTransaction(pool_, [&](Transaction& tr) {
        unused = tr.select("select count(*) from notran_terbit where userid = :userid"
                           " and namadb = :namadb and dipakai = 'T'"
                           " and waktu > current_timestamp - 1",
                           {{"userid", session.userid}, {"namadb", namadb}})
                     .front()[0]
                     .toInt();
    });
    if (unused >= kUnused)
        throw HttpError(429, QStringLiteral("too many transaction numbers requested: %1 issued to "
                                            "%2 today are not used yet")
                                 .arg(unused)
                                 .arg(session.userid));
}

void IssuedNumbers::record(const SessionUser& session, const QString& namadb,
                           const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("insert into notran_terbit (namadb, notran, idsesi, userid, waktu)"
                   " values (:namadb, :notran, :key, :userid, current_timestamp)",
                   {{"namadb", namadb},
                    {"notran", notran},
                    {"key", session.key},
                    {"userid", session.userid}});
    });
}

bool IssuedNumbers::available(const SessionUser& session, const QString& namadb,
                              const QString& notran) {
    bool found = false;
    inTransaction(pool_, [&](Transaction& tr) {
        found = !tr.select("select 1 from notran_terbit where namadb = :namadb"
                           " and notran = :notran and idsesi = :key and dipakai = 'T'",
                           {{"namadb", namadb}, {"notran", notran}, {"key", session.key}})
                     .empty();
    });
    return found;
}

void IssuedNumbers::markUsed(const SessionUser& session, const QString& namadb,
                             const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("update notran_terbit set dipakai = 'Y' where namadb = :namadb"
                   " and notran = :notran and idsesi = :key",
                   {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
    });
}

} // namespace service
