#include "issued_numbers.h"

#include <algorithm>

#include <pthread.h>

#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// The memory forgets the records of numbers issued this long ago.
constexpr std::chrono::hours kDay{24};

const char* markText(int mark) {
    static const char* const texts[] = {"T", "Y", "X"};
    return texts[mark];
}

} // namespace

IssuedNumbers::IssuedNumbers(DbPool& central, std::chrono::milliseconds unusedFor)
    : pool_(central), unusedFor_(unusedFor) {
    writer_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "notran-record");
        writeRecords();
    });
}

IssuedNumbers::~IssuedNumbers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    writer_.join();
}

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
        throw HttpError(429,
                        QStringLiteral("Terlalu banyak permintaan nomor transaksi; tunggu sebentar "
                                       "lalu ulangi. (paling banyak %1 dalam %2 detik)")
                            .arg(kBurst)
                            .arg(kWindow.count()));
    times.push_back(now);
}

void IssuedNumbers::admitUnused(const SessionUser& session, const QString& namadb) {
    qint64 unused = 0;
    const double days = std::chrono::duration<double, std::ratio<86400>>(unusedFor_).count();
    inReader(pool_, [&](Transaction& tr) {
        unused = tr.select("select count(*) from notran_terbit where userid = :userid"
                           " and namadb = :namadb and dipakai = 'T'"
                           " and waktu > current_timestamp - cast(:days as double precision)",
                           {{"userid", session.userid}, {"namadb", namadb}, {"days", days}})
                     .front()[0]
                     .toInt();
    });
    if (unused >= kUnused) {
        const auto minutes = std::chrono::ceil<std::chrono::minutes>(unusedFor_).count();
        throw HttpError(429, QStringLiteral("Sudah %1 nomor transaksi %2 yang belum dipakai dalam "
                                            "%3 menit terakhir: selesaikan atau tutup transaksi "
                                            "yang sedang diisi, lalu minta nomor lagi setelah %3 "
                                            "menit (nomor belum dipakai)")
                                 .arg(unused)
                                 .arg(session.userid)
                                 .arg(minutes));
    }
}

QString IssuedNumbers::reissue(const SessionUser& session, const QString& namadb,
                               const std::function<bool(const QString&)>& reusable) {
    // (the user's previous number is on record by now: issue() waits for it)
    QStringList candidates;
    inReader(pool_, [&](Transaction& tr) {
        for (const auto& row : tr.select("select notran from notran_terbit where idsesi = :key"
                                         " and namadb = :namadb and dipakai = 'X'"
                                         " order by notran desc",
                                         {{"key", session.key}, {"namadb", namadb}}))
            candidates << row[0].toText().trimmed();
    });
    for (const QString& notran : candidates) {
        if (!reusable(notran)) continue;
        // Issued again now, and counted as unused from now on.
        inTransaction(pool_, [&](Transaction& tr) {
            tr.execute("update notran_terbit set dipakai = 'T', waktu = current_timestamp"
                       " where namadb = :namadb and notran = :notran and idsesi = :key",
                       {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
        });
        std::lock_guard lock(mutex_);
        unused_[{session.key, namadb, notran}] = {Clock::now(), Record::Written};
        return notran;
    }
    return {};
}

void IssuedNumbers::finish(const QString& userid) {
    {
        std::lock_guard lock(mutex_);
        issuing_.erase(userid);
    }
    changed_.notify_all();
}

QString IssuedNumbers::issue(const SessionUser& session, const QString& namadb,
                             const std::function<QString()>& draw,
                             const std::function<bool(const QString&)>& reusable) {
    admitBurst(session.userid);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !issuing_.count(session.userid); });
        issuing_.insert(session.userid);
    }
    QString notran;
    try {
        notran = reissue(session, namadb, reusable);
        if (!notran.isEmpty()) {
            finish(session.userid);
            return notran;
        }
        admitUnused(session, namadb);
        notran = draw(); // once: no transaction here runs again on a lock conflict
    } catch (...) {
        finish(session.userid);
        throw;
    }
    const Issued number{session.key, namadb, notran};
    {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        for (auto it = unused_.begin(); it != unused_.end();)
            it = (it->second.record == Record::Written || it->second.record == Record::Lost) &&
                         now - it->second.issued > kDay
                     ? unused_.erase(it)
                     : std::next(it);
        unused_[number] = {now, Record::Held};
        queue_.push_back({number, session.userid, now + kHold});
    }
    queued_.notify_one();
    return notran;
}

void IssuedNumbers::writeRecords() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto ready = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) {
            return stopping_ || q.mark != Mark::Unused || q.due <= Clock::now();
        });
        if (ready == queue_.end()) {
            if (queue_.empty() && stopping_) return;
            if (queue_.empty())
                queued_.wait(lock);
            else
                queued_.wait_until(lock, queue_.front().due); // the earliest: FIFO
            continue;
        }
        const Queued q = *ready;
        queue_.erase(ready);
        if (auto it = unused_.find(q.number); it != unused_.end())
            it->second.record = Record::Writing;
        lock.unlock();
        bool written = true;
        try {
            const auto& [key, namadb, notran] = q.number;
            inTransaction(pool_, [&](Transaction& tr) {
                tr.execute("insert into notran_terbit (namadb, notran, idsesi, userid, waktu,"
                           " dipakai) values (:namadb, :notran, :key, :userid, current_timestamp,"
                           " :dipakai)",
                           {{"namadb", namadb},
                            {"notran", notran},
                            {"key", key},
                            {"userid", q.userid},
                            {"dipakai", markText(int(q.mark))}});
            });
        } catch (...) {
            // The central database refused the record or is gone: the number counts
            // as never issued.
            written = false;
        }
        lock.lock();
        if (auto it = unused_.find(q.number); it != unused_.end())
            it->second.record = written ? Record::Written : Record::Lost;
        issuing_.erase(q.userid);
        changed_.notify_all();
    }
}

bool IssuedNumbers::available(const SessionUser& session, const QString& namadb,
                              const QString& notran) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = unused_.find({session.key, namadb, notran}); it != unused_.end())
            return it->second.record != Record::Lost;
    }
    bool found = false;
    inReader(pool_, [&](Transaction& tr) {
        found = !tr.select("select 1 from notran_terbit where namadb = :namadb"
                           " and notran = :notran and idsesi = :key and dipakai in ('T', 'X')",
                           {{"namadb", namadb}, {"notran", notran}, {"key", session.key}})
                     .empty();
    });
    return found;
}

void IssuedNumbers::markUsed(const SessionUser& session, const QString& namadb,
                             const QString& notran) {
    mark(session, namadb, notran, Mark::Used);
}

void IssuedNumbers::markRefused(const SessionUser& session, const QString& namadb,
                                const QString& notran) {
    mark(session, namadb, notran, Mark::Refused);
}

void IssuedNumbers::mark(const SessionUser& session, const QString& namadb, const QString& notran,
                         Mark mark) {
    const Issued number{session.key, namadb, notran};
    bool update = true;
    {
        std::unique_lock lock(mutex_);
        const auto held = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const Queued& q) { return q.number == number; });
        if (held != queue_.end()) {
            held->mark = mark; // written with the record, at once
            if (mark == Mark::Used) unused_.erase(number);
            lock.unlock();
            queued_.notify_one();
            return;
        }
        // An update would find no row while the record is being written.
        changed_.wait(lock, [&] {
            auto it = unused_.find(number);
            return it == unused_.end() || it->second.record != Record::Writing;
        });
        auto it = unused_.find(number);
        update = it == unused_.end() || it->second.record == Record::Written;
    }
    if (update)
        inTransaction(pool_, [&](Transaction& tr) {
            // (a refusal never undoes a use)
            tr.execute(QStringLiteral("update notran_terbit set dipakai = :dipakai"
                                      " where namadb = :namadb and notran = :notran"
                                      " and idsesi = :key%1")
                           .arg(mark == Mark::Refused ? " and dipakai = 'T'" : ""),
                       {{"dipakai", markText(int(mark))},
                        {"namadb", namadb},
                        {"notran", notran},
                        {"key", session.key}});
        });
    if (mark == Mark::Used) {
        std::lock_guard lock(mutex_);
        unused_.erase(number);
    }
}

void IssuedNumbers::markGivenUp(const QString& namadb, const QString& notran) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("update notran_terbit set dipakai = 'X' where namadb = :namadb"
                   " and notran = :notran and dipakai = 'Y'",
                   {{"namadb", namadb}, {"notran", notran}});
    });
}

} // namespace service
