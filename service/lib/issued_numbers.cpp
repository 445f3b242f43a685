#include "issued_numbers.h"

#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// Numbers unused for this long are counted no more (and forgotten by the memory).
constexpr std::chrono::hours kDay{24};

} // namespace

void IssuedNumbers::admitBurst(const QString& userid) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Forget users who drew nothing for a while, so the map stays small.
    for (auto it = recent_.begin(); it != recent_.end();)
        it = !it->second.empty() && now - it->second.back() > kWindow ? recent_.erase(it)
                                                                      : std::next(it);
    auto& times = recent_[userid];
    while (!times.empty() && now - times.front() > kWindow)
        times.pop_front();
    if (int(times.size()) >= kBurst)
        throw HttpError(429, QStringLiteral("too many transaction numbers requested: at most "
                                            "%1 in %2 seconds; wait a moment")
                                 .arg(kBurst)
                                 .arg(kWindow.count()));
    times.push_back(now);
}

QString IssuedNumbers::issue(const SessionUser& session, const QString& namadb,
                             const std::function<QString()>& draw) {
    admitBurst(session.userid);
    QString notran;
    inTransaction(pool_, [&](Transaction& tr) {
        const qint64 unused = tr.select("select count(*) from notran_terbit where userid = :userid"
                                        " and namadb = :namadb and dipakai = 'T'"
                                        " and waktu > current_timestamp - 1",
                                        {{"userid", session.userid}, {"namadb", namadb}})
                                  .front()[0]
                                  .toInt();
        if (unused >= kUnused)
            throw HttpError(429,
                            QStringLiteral("too many transaction numbers requested: %1 issued to "
                                           "%2 today are not used yet")
                                .arg(unused)
                                .arg(session.userid));
        // drawn once, also when a lock conflict runs this again
        if (notran.isEmpty()) notran = draw();
        tr.execute("insert into notran_terbit (namadb, notran, idsesi, userid, waktu)"
                   " values (:namadb, :notran, :key, :userid, current_timestamp)",
                   {{"namadb", namadb},
                    {"notran", notran},
                    {"key", session.key},
                    {"userid", session.userid}});
    });
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    for (auto it = unused_.begin(); it != unused_.end();)
        it = now - it->second > kDay ? unused_.erase(it) : std::next(it);
    unused_[{session.key, namadb, notran}] = now;
    return notran;
}

bool IssuedNumbers::available(const SessionUser& session, const QString& namadb,
                              const QString& notran) {
    {
        std::lock_guard lock(mutex_);
        if (unused_.count({session.key, namadb, notran})) return true;
    }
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
    std::lock_guard lock(mutex_);
    unused_.erase({session.key, namadb, notran});
}

} // namespace service
