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
#include <map>
#include <memory>
#include <optional>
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
    int failures = 0; // wrong passwords since the last right one
    bool locked = false;
};

struct MenuEntry {
    int kdmodl = 0;
    QString nmfung;
    QString nmprog;
};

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

    // Offices and closed years, read again at most every kListValidity.
    static constexpr std::chrono::milliseconds kListValidity{2000};
    std::vector<Office> offices();
    std::vector<QString> closedYears();
    std::optional<User> user(const QString& userid);
    bool hasOfficeAccess(const QString& userid, const QString& nokant);
    bool hasOffice(const QString& nokant);
    // The user's menu entries; every user's are read again at most every kListValidity.
    std::vector<MenuEntry> menu(const QString& userid);
    // One more wrong password; the user is locked once `lockAfter` are counted.
    void recordFailure(const QString& userid, int lockAfter);
    void clearFailures(const QString& userid);
    // Clears the count of wrong passwords and the lock; false for an unknown user.
    bool unlock(const QString& userid);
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
    TimedCache<std::vector<Office>> offices_{kListValidity};
    TimedCache<std::vector<QString>> years_{kListValidity};
    using Menus = std::map<QString, std::vector<MenuEntry>>; // by user id
    TimedCache<std::shared_ptr<const Menus>> menus_{kListValidity};
};

} // namespace service
