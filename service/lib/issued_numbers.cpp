#include "issued_numbers.h"

#include <algorithm>

#include <pthread.h>

#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// Numbers unused for this long are counted no more (and forgotten by the memory).
constexpr std::chrono::hours kDay{24};

} // namespace

IssuedNumbers::IssuedNumbers(DbPool& central) : pool_(central) {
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
    inReader(pool_, [&](Transaction& tr) {
        unused = tr.select("select count(*) from notran_terbit where userid = :userid"
                           " and namadb = :namadb and dipakai = 'T'"
                           " and waktu > current_timestamp - 1",
                           {{"userid", session.userid}, {"namadb", namadb}})
                     .front()[0]
                     .toInt();
    });
    if (unused >= kUnused)
        throw HttpError(
            429,
            QStringLiteral("Terlalu banyak nomor transaksi yang belum dipakai; simpan dulu "
                           "transaksi yang terbuka. (%1 nomor untuk %2 hari ini belum dipakai)")
                .arg(unused)
                .arg(session.userid));
}

void IssuedNumbers::finish(const QString& userid) {
    {
        std::lock_guard lock(mutex_);
        issuing_.erase(userid);
    }
    changed_.notify_all();
}

QString IssuedNumbers::issue(const SessionUser& session, const QString& namadb,
                             const std::function<QString()>& draw) {
    admitBurst(session.userid);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !issuing_.count(session.userid); });
        issuing_.insert(session.userid);
    }
    QString notran;
    try {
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
            return stopping_ || q.taken || q.due <= Clock::now();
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
                            {"dipakai", q.taken ? "Y" : "T"}});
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
                           " and notran = :notran and idsesi = :key and dipakai = 'T'",
                           {{"namadb", namadb}, {"notran", notran}, {"key", session.key}})
                     .empty();
    });
    return found;
}

void IssuedNumbers::markUsed(const SessionUser& session, const QString& namadb,
                             const QString& notran) {
    const Issued number{session.key, namadb, notran};
    bool update = true;
    {
        std::unique_lock lock(mutex_);
        const auto held = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const Queued& q) { return q.number == number; });
        if (held != queue_.end()) {
            held->taken = true; // written with the record, at once
            unused_.erase(number);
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
            tr.execute("update notran_terbit set dipakai = 'Y' where namadb = :namadb"
                       " and notran = :notran and idsesi = :key",
                       {{"namadb", namadb}, {"notran", notran}, {"key", session.key}});
        });
    std::lock_guard lock(mutex_);
    unused_.erase(number);
}

} // namespace service
