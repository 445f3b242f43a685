#include "sessions.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "http_error.h"

namespace service {

using core::db::Transaction;

namespace {

// The last use is written at most this often, so that reads do not all write.
constexpr int kTouchSeconds = 30;

HttpError forbidden(const QString& message) {
    return HttpError(403, message);
}

} // namespace

Sessions::Sessions(DbPool& central, int idleMinutes)
    : pool_(central), idleSeconds_(idleMinutes * 60) {
    watchEnds(); // the count as it stands, before any check is kept
}

QString Sessions::keyOf(const QString& secret) {
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString Sessions::open(const QString& userid) {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString secret =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    long ended = 0;
    inTransaction(pool_, [&](Transaction& tr) {
        // Sessions left idle by anyone go now. The numbers issued to ended sessions stay
        // for a day: they count against their user's limit, so signing in again does not
        // lift it.
        tr.execute("delete from notran_terbit where waktu < current_timestamp - 1"
                   " and idsesi not in (select idsesi from sesi)");
        ended = tr.executeCounting(
            "delete from sesi where datediff(second from terakhir to current_timestamp) > "
            ":idle",
            {{"idle", idleSeconds_}});
        tr.execute("insert into sesi (idsesi, userid, dibuka, terakhir)"
                   " values (:key, :userid, current_timestamp, current_timestamp)",
                   {{"key", keyOf(secret)}, {"userid", userid}});
        ended += tr.executeCounting("delete from sesi where userid = :userid and idsesi not in"
                                    " (select first (:keep) idsesi from sesi where userid = :userid"
                                    " order by dibuka desc)",
                                    {{"userid", userid}, {"keep", kPerUser}});
    });
    if (ended != 0) announceEnded();
    return secret;
}

void Sessions::announceEnded() {
    try {
        inReader(pool_, [&](Transaction& tr) {
            tr.select("select gen_id(sesi_berakhir, 1) from rdb$database");
        });
    } catch (const core::db::DbError&) {
        // (the checks kept run out within kRecheck all the same)
    }
}

void Sessions::watchEnds() {
    qint64 ends = 0;
    try {
        inReader(pool_, [&](Transaction& tr) {
            ends =
                tr.select("select gen_id(sesi_berakhir, 0) from rdb$database").front()[0].toInt();
        });
    } catch (const core::db::DbError&) {
        return; // looked at again soon
    }
    // A check kept counts only while no session ended since it began (one that began
    // before the end and is kept after this look is of an earlier count).
    std::lock_guard lock(mutex_);
    if (ends != endsSeen_) allowed_.clear();
    endsSeen_ = ends;
}

void Sessions::end(Transaction& tr, const QString& key) {
    tr.execute("delete from sesi where idsesi = :key", {{"key", key}});
}

SessionUser Sessions::require(const QString& secret, const QString& nokant, bool memoryOnly) {
    if (secret.isEmpty())
        throw forbidden(QStringLiteral("Belum masuk; masuk dulu lalu ulangi. (tanpa sesi)"));
    // 64 lowercase hexadecimal digits, as open() makes them
    if (secret.size() != 64 || !std::all_of(secret.begin(), secret.end(), [](QChar c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        throw forbidden(
            QStringLiteral("Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)"));
    const QString key = keyOf(secret);
    const auto now = Clock::now();
    if (memoryOnly) {
        std::lock_guard lock(mutex_);
        auto it = allowed_.find({key, nokant});
        if (it == allowed_.end() || now - it->second.checked >= kRecheck ||
            it->second.ends != endsSeen_)
            throw NotInMemory{};
        it->second.used = now;
        return {key, it->second.userid};
    }
    const qint64 ends = endsSeen();
    SessionUser user;
    try {
        user = check(key, nokant);
    } catch (const HttpError&) {
        std::lock_guard lock(mutex_);
        allowed_.erase({key, nokant});
        throw;
    }
    std::lock_guard lock(mutex_);
    for (auto it = allowed_.begin(); it != allowed_.end();)
        it = now - it->second.checked >= kRecheck ? allowed_.erase(it) : std::next(it);
    allowed_[{key, nokant}] = {user.userid, now, now, ends};
    return user;
}

qint64 Sessions::endsSeen() {
    std::lock_guard lock(mutex_);
    return endsSeen_;
}

void Sessions::recheckInUse() {
    // Checked again once less than a second and a half of its time is left.
    constexpr auto kAhead = std::chrono::milliseconds(1500);
    const auto now = Clock::now();
    std::vector<std::pair<std::pair<QString, QString>, qint64>> due; // (key, nokant), used ago
    {
        std::lock_guard lock(mutex_);
        for (auto it = allowed_.begin(); it != allowed_.end();) {
            const Allowed& a = it->second;
            if (now - a.checked >= kRecheck && now - a.used >= kKeptChecked) {
                it = allowed_.erase(it);
                continue;
            }
            if (now - a.checked >= kRecheck - kAhead && now - a.used < kKeptChecked)
                due.push_back(
                    {it->first,
                     std::chrono::duration_cast<std::chrono::seconds>(now - a.used).count()});
            ++it;
        }
    }
    for (const auto& [id, usedAgo] : due) {
        try {
            const qint64 ends = endsSeen();
            check(id.first, id.second, usedAgo);
            std::lock_guard lock(mutex_);
            // only what no sign-out removed meanwhile
            if (auto it = allowed_.find(id); it != allowed_.end()) {
                it->second.checked = now;
                it->second.ends = ends;
            }
        } catch (const HttpError&) {
            // refused now: the next request is checked, and told why
            std::lock_guard lock(mutex_);
            allowed_.erase(id);
        } catch (const std::exception&) {
            // (a database error) left to run out: the next request asks the central
            // database itself
        }
    }
}

SessionUser Sessions::check(const QString& key, const QString& nokant, qint64 usedAgo) {
    const QString ended =
        QStringLiteral("Sesi sudah berakhir; masuk lagi lalu ulangi. (sesi berakhir)");
    // Read without a write transaction: most checks only find the session allowed.
    core::db::Row r;
    inReader(pool_, [&](Transaction& tr) {
        auto rows = tr.select(
            "select s.userid, datediff(second from s.terakhir to current_timestamp),"
            " u.stuser, u.signos, u.kunci,"
            " (select count(*) from akses_kantor k where k.userid = s.userid and k.nokant = "
            ":nokant)"
            " from sesi s join pengguna u on u.userid = s.userid where s.idsesi = :key",
            {{"key", key}, {"nokant", nokant}});
        r = rows.empty() ? core::db::Row{} : rows.front();
    });
    if (r.empty()) throw forbidden(ended);
    const SessionUser user{key, r[0].toText().trimmed()};
    const qint64 idle = r[1].toInt();
    if (idle > idleSeconds_) {
        endIfStillDue(key);
        throw forbidden(ended);
    }
    if (r[2].toText().trimmed() != QLatin1String("1") ||
        r[4].toText().trimmed() == QLatin1String("Y")) {
        endIfStillDue(key);
        throw forbidden(
            QStringLiteral("Pengguna %1 tidak aktif; hubungi pengelola sistem.").arg(user.userid));
    }
    if (r[3].toText().trimmed() != QLatin1String("Y"))
        throw forbidden(
            QStringLiteral("Pengguna %1 belum masuk; masuk lagi lalu ulangi.").arg(user.userid));
    if (r[5].toInt() == 0)
        throw forbidden(QStringLiteral("Pengguna %1 tidak berhak atas kantor %2; pilih kantor lain "
                                       "atau hubungi pengelola sistem.")
                            .arg(user.userid, nokant));
    // (a check ahead of time stamps only a use since the last stamp)
    if (idle > kTouchSeconds && usedAgo < idle)
        inTransaction(pool_, [&](Transaction& tr) {
            // a session ended meanwhile stays ended: the update finds no row
            tr.execute("update sesi set terakhir = current_timestamp where idsesi = :key",
                       {{"key", key}});
        });
    return user;
}

void Sessions::endIfStillDue(const QString& key) {
    // The reader's view may be stale by now: the session is ended only when the reason
    // still holds in the writer's own view (a session used meanwhile is not idle).
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("delete from sesi s where s.idsesi = :key and"
                   " (datediff(second from s.terakhir to current_timestamp) > :idle"
                   " or exists (select 1 from pengguna u where u.userid = s.userid"
                   " and (u.stuser <> '1' or u.kunci = 'Y')))",
                   {{"key", key}, {"idle", idleSeconds_}});
    });
    announceEnded();
}

bool Sessions::alive(const QString& key) {
    bool open = false;
    inReader(pool_, [&](Transaction& tr) {
        open = !tr.select("select 1 from sesi s join pengguna u on u.userid = s.userid"
                          " where s.idsesi = :key and u.stuser = '1' and u.kunci = 'T'"
                          " and u.signos = 'Y'"
                          " and datediff(second from s.terakhir to current_timestamp) <= :idle",
                          {{"key", key}, {"idle", idleSeconds_}})
                    .empty();
    });
    return open;
}

void Sessions::endAll(const QString& userid) {
    {
        std::lock_guard lock(mutex_);
        for (auto it = allowed_.begin(); it != allowed_.end();)
            it = it->second.userid == userid ? allowed_.erase(it) : std::next(it);
    }
    inTransaction(pool_, [&](Transaction& tr) {
        for (const auto& row :
             tr.select("select idsesi from sesi where userid = :userid", {{"userid", userid}}))
            end(tr, row[0].toText().trimmed());
    });
    announceEnded();
}

} // namespace service
