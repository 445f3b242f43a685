#pragma once
// The service's own central database: what sign-in needs and no branch holds.
//   kantor        offices with the name of their branch database (nokant, nmkant, namadb)
//   tahun_tutup   closed book years (tahun)
//   pengguna      users: display name, salted password hash, status ("1" active),
//                 sign-on flag, office and branch database of the last sign-in,
//                 wrong passwords in a row and the lock they lead to
//   akses_kantor  the offices a user may sign in to
//   menu          menu entries: group number, caption, program code
//   akses_menu    the entries a user is offered
//   sesi          open sessions (hash of the secret, user, opened, last used)
//   notran_terbit transaction numbers issued to a session, and whether a header used them
//   gagal_masuk   wrong passwords in a row per user id and client address, and the end
//                 of the wait they lead to (SignInGuard)
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "db_pool.h"
#include "timed_cache.h"

namespace service {

struct Office {
    QString nokant;
    QString nmkant;
    QString namadb;
};

struct User {
    QString userid;
    QString nmuser;
    QString password; // stored hash form
    QString stuser;
    QString signos;
    bool locked = false; // by an administrator (or by wrong passwords in an earlier release)
};

// A sign-in attempt of one client address on one user id, as counted.
struct Attempt {
    int failures = 0;  // wrong passwords in a row, this attempt included
    qint64 waitMs = 0; // above 0: refused, the pair waits this much longer
};

struct MenuEntry {
    int kdmodl = 0;
    QString nmfung;
    QString nmprog;
};

// A list as read from the central database, shared by the requests while it is valid,
// with the answer body its endpoint makes of it, made once.
template <typename Row> class KeptList {
  public:
    explicit KeptList(std::vector<Row> rows) : rows_(std::move(rows)) {}
    const std::vector<Row>& rows() const { return rows_; }
    std::chrono::steady_clock::time_point readAt() const { return readAt_; }
    template <typename Make> const std::string& answer(Make make) const {
        std::call_once(made_, [&] { answer_ = make(rows_); });
        return answer_;
    }

  private:
    std::vector<Row> rows_;
    std::chrono::steady_clock::time_point readAt_ = std::chrono::steady_clock::now();
    mutable std::once_flag made_;
    mutable std::string answer_;
};
using OfficeList = std::shared_ptr<const KeptList<Office>>;
using YearList = std::shared_ptr<const KeptList<QString>>;

struct DemoUser {
    QString userid;
    QString nmuser;
    QString password;
    QString stuser;
    bool allOffices = true; // false: every office but the last one
};

class Central {
  public:
    explicit Central(DbPool& pool) : pool_(pool) {}
    ~Central();
    Central(const Central&) = delete;
    Central& operator=(const Central&) = delete;

    // Offices and closed years, read again at most every kListValidity.
    static constexpr std::chrono::milliseconds kListValidity{2000};
    std::vector<Office> offices() { return officeList()->rows(); }
    std::vector<QString> closedYears() { return yearList()->rows(); }
    OfficeList officeList();
    YearList yearList();
    // The same while valid, without reading or waiting: null when they would have to
    // be read. A list asked for in the last kReadAhead of its validity is read again
    // by a thread of Central's own, so that lists in use never run out.
    static constexpr std::chrono::milliseconds kReadAhead{500};
    OfficeList keptOfficeList() { return kept(lastOffices_.load()); }
    YearList keptYearList() { return kept(lastYears_.load()); }
    std::optional<User> user(const QString& userid);
    bool hasOfficeAccess(const QString& userid, const QString& nokant);
    bool hasOffice(const QString& nokant);
    // The user's menu entries; every user's are read again at most every kListValidity.
    std::vector<MenuEntry> menu(const QString& userid);
    // Counts an attempt of `address` on `userid` as a wrong password, under the row lock
    // of the pair, unless the pair still waits (then nothing is written). Failures whose
    // last one is older than `forget` are forgotten; `waitAfter(n)` is the wait after n.
    Attempt countAttempt(const QString& userid, const QString& address,
                         std::chrono::milliseconds forget,
                         const std::function<std::chrono::milliseconds(int)>& waitAfter);
    // The attempt was right after all: the pair's count goes.
    void clearAttempt(const QString& userid, const QString& address);
    // Deletes the counts whose wait ended and whose last failure is older than `forget`.
    void forgetAttempts(std::chrono::milliseconds forget);
    // Ends every wait and lock of the user id's wrong passwords and the administrator's
    // lock; false for an unknown user.
    bool unlock(const QString& userid);
    void setPassword(const QString& userid, const QString& hash);
    // The users whose password hash is of the earlier kind (PBKDF2).
    int pbkdf2Hashes();
    // Adds what a central database of an earlier release lacks.
    void upgrade();
    DbPool& pool() { return pool_; }
    void setSignOn(const QString& userid, const QString& signos, const QString& nokant);
    void setBranch(const QString& userid, const QString& namadb);

    // Creates the central database file with its tables, the given offices and years,
    // the menu of the eight modules and the demo users (each offered every entry).
    static void create(const QString& name, const QStringList& params,
                       const std::vector<Office>& offices, const std::vector<QString>& years,
                       const std::vector<DemoUser>& users);
    static std::vector<MenuEntry> standardMenu();
    static std::vector<DemoUser> demoUsers();

  private:
    DbPool& pool_;
    template <typename List> List kept(List list) {
        if (!list) return nullptr;
        const auto age = std::chrono::steady_clock::now() - list->readAt();
        if (age >= kListValidity) return nullptr;
        if (age >= kListValidity - kReadAhead && !readAhead_.exchange(true)) startReading();
        return list;
    }
    void startReading();
    void readLists(); // the reading thread

    TimedCache<OfficeList> offices_{kListValidity};
    TimedCache<YearList> years_{kListValidity};
    // the lists last handed out, for readers that must not wait on a reading
    std::atomic<OfficeList> lastOffices_;
    std::atomic<YearList> lastYears_;
    std::atomic<bool> readAhead_{false}; // asked for, until the reading thread read both
    std::mutex readMutex_;
    std::condition_variable readAsked_;
    bool stopping_ = false;
    std::thread reader_;
    using Menus = std::map<QString, std::vector<MenuEntry>>; // by user id
    TimedCache<std::shared_ptr<const Menus>> menus_{kListValidity};
};

} // namespace service
