/*
 * Serves sign-in from the central database. Office, closed-year and menu lists are kept in timed
 * caches. The office and year lists also go to lastOffices_ and lastYears_, and a thread of the
 * class's own reads them again when kept finds them near the end of their validity. Users, office
 * access, passwords and wrong-password counts are read or written per call in their own
 * transactions. create builds a new database from kSchema, kAdditions and the given rows, and
 * upgrade runs the same kAdditions on an existing one, each guarded by its catalog check.
 */
#include "central.h"

#include "password.h"

namespace service {

using core::db::Transaction;
using core::db::Value;

namespace {

// Every text column is read through this, so blank-padded char values such as keys compare equal
// to plain strings.
QString trimmed(const Value& v) {
    return v.toText().trimmed();
}

// The tables of a new central database. create runs kAdditions after these, and their catalog
// checks find whatever is already here and skip it.
const char* const kSchema[] = {
    "create table kantor (nokant char(4) not null primary key, nmkant varchar(50) not null,"
    " namadb varchar(50) not null)",
    "create table tahun_tutup (tahun char(4) not null primary key)",
    "create table pengguna (userid varchar(10) not null primary key, nmuser varchar(50),"
    " sandi varchar(160) not null, stuser char(1) default '1' not null,"
    " signos char(1) default 'T' not null, nokant char(4), namadb varchar(80), tglsign date,"
    " gagal integer default 0 not null, kunci char(1) default 'T' not null)",
    "create table akses_kantor (userid varchar(10) not null, nokant char(4) not null,"
    " primary key (userid, nokant))",
    "create table menu (idmenu integer not null primary key, kdmodl integer not null,"
    " nmfung varchar(60) not null, nmprog varchar(30) not null)",
    "create table akses_menu (userid varchar(10) not null, idmenu integer not null,"
    " primary key (userid, idmenu))",
};

// What later releases added, each with the test that tells whether it is there; run on
// every start so that a central database of an earlier release gains it.
struct Addition {
    // A catalog query that returns a row once the addition exists; ddl runs only when it returns
    // none.
    const char* present;
    const char* ddl;
};
const Addition kAdditions[] = {
    {"select 1 from rdb$relation_fields where rdb$relation_name = 'PENGGUNA'"
     " and rdb$field_name = 'GAGAL'",
     "alter table pengguna add gagal integer default 0 not null"},
    {"select 1 from rdb$relation_fields where rdb$relation_name = 'PENGGUNA'"
     " and rdb$field_name = 'KUNCI'",
     "alter table pengguna add kunci char(1) default 'T' not null"},
    // Open sessions: the SHA-256 of the secret, the user, when opened and last used.
    {"select 1 from rdb$relations where rdb$relation_name = 'SESI'",
     "create table sesi (idsesi char(64) not null primary key, userid varchar(10) not null,"
     " dibuka date, terakhir date)"},
    // Transaction numbers issued to a session; dipakai 'Y' once a header took it.
    {"select 1 from rdb$relations where rdb$relation_name = 'NOTRAN_TERBIT'",
     "create table notran_terbit (namadb varchar(80) not null, notran char(15) not null,"
     " idsesi char(64) not null, userid varchar(10), waktu date,"
     " dipakai char(1) default 'T' not null, primary key (namadb, notran))"},
    {"select 1 from rdb$indices where rdb$index_name = 'NOTRAN_TERBIT_SESI'",
     "create index notran_terbit_sesi on notran_terbit (idsesi)"},
    // The limits on a user's numbers count the user's recent records.
    {"select 1 from rdb$indices where rdb$index_name = 'NOTRAN_TERBIT_PENGGUNA'",
     "create index notran_terbit_pengguna on notran_terbit (userid, waktu)"},
    // Counts the sessions the service ended, after each commit that ended some, so that
    // every instance drops what it keeps of them (Sessions).
    {"select 1 from rdb$generators where rdb$generator_name = 'SESI_BERAKHIR'",
     "create generator sesi_berakhir"},
    // Wrong passwords per user id and client address: how many in a row, the last one,
    // and until when the pair waits.
    {"select 1 from rdb$relations where rdb$relation_name = 'GAGAL_MASUK'",
     "create table gagal_masuk (userid varchar(10) not null, alamat varchar(46) not null,"
     " gagal integer default 0 not null, terakhir date, tunggu date,"
     " primary key (userid, alamat))"},
};

} // namespace

// stopping_ is set under readMutex_ so the reader's wait predicate cannot miss it. The join waits
// for a reading in progress before the caches it uses are destroyed.
Central::~Central() {
    {
        std::lock_guard lock(readMutex_);
        stopping_ = true;
    }
    readAsked_.notify_one();
    if (reader_.joinable()) reader_.join();
}

void Central::startReading() {
    {
        std::lock_guard lock(readMutex_);
        // Only one reader thread is ever started, on the first read-ahead. Later calls just wake
        // it, and none starts once the destructor has begun.
        if (!reader_.joinable() && !stopping_) reader_ = std::thread([this] { readLists(); });
    }
    readAsked_.notify_one();
}

void Central::readLists() {
    std::unique_lock lock(readMutex_);
    for (;;) {
        // Wakes when kept has set readAhead_ or the destructor has set stopping_. The predicate
        // also covers a wakeup sent before the wait began.
        readAsked_.wait(lock, [&] { return stopping_ || readAhead_; });
        if (stopping_) return;
        // The database reads run without readMutex_, so startReading and the destructor's flag
        // step never wait on them.
        lock.unlock();
        try {
            offices_.clear();
            officeList();
            // officeList and yearList store what they return in lastOffices_ and lastYears_, which
            // is how a fresh read reaches keptOfficeList and keptYearList.
            years_.clear();
            yearList();
        } catch (...) {
            // the next request after the validity reads them on a worker and reports it
        }
        // Reset after both lists, even on failure, so kept asks for another reading only once this
        // pass is over.
        readAhead_ = false;
        lock.lock();
    }
}

OfficeList Central::officeList() {
    // readAt is taken when the KeptList is built, after the query, so validity counts from the
    // read. result is emptied at the start of the callback so rows never double if it runs more
    // than once.
    OfficeList list = offices_.get([this] {
        std::vector<Office> result;
        inReader(pool_, [&](Transaction& tr) {
            result.clear();
            for (const auto& row :
                 tr.select("select nokant, nmkant, namadb from kantor order by nokant"))
                result.push_back({trimmed(row[0]), trimmed(row[1]), trimmed(row[2])});
        });
        return std::make_shared<const KeptList<Office>>(std::move(result));
    });
    // Whatever list a caller gets also becomes the kept one.
    lastOffices_.store(list);
    return list;
}

YearList Central::yearList() {
    YearList list = years_.get([this] {
        std::vector<QString> result;
        inReader(pool_, [&](Transaction& tr) {
            result.clear();
            // Newest closed year first.
            for (const auto& row : tr.select("select tahun from tahun_tutup order by tahun desc"))
                result.push_back(trimmed(row[0]));
        });
        return std::make_shared<const KeptList<QString>>(std::move(result));
    });
    lastYears_.store(list);
    return list;
}

std::optional<User> Central::user(const QString& userid) {
    std::optional<User> result;
    inTransaction(pool_, [&](Transaction& tr) {
        auto rows = tr.select("select userid, nmuser, sandi, stuser, signos, kunci"
                              " from pengguna where userid = :userid",
                              {{"userid", userid}});
        if (rows.empty()) return;
        const auto& r = rows.front();
        // An unknown userid gives nullopt. locked is true only when the trimmed kunci is exactly
        // "Y".
        result = User{trimmed(r[0]), trimmed(r[1]), trimmed(r[2]),
                      trimmed(r[3]), trimmed(r[4]), trimmed(r[5]) == QLatin1String("Y")};
    });
    return result;
}

bool Central::hasOffice(const QString& nokant) {
    bool known = false;
    inTransaction(pool_, [&](Transaction& tr) {
        known =
            !tr.select("select 1 from kantor where nokant = :nokant", {{"nokant", nokant}}).empty();
    });
    return known;
}

// The select returns the count, the milliseconds until tunggu (positive while the pair still
// waits) and the milliseconds since the last failure. Example with forget of 15 minutes: a row
// with gagal 2, tunggu 10 s past and terakhir 1 minute ago gives failures 3 and a new tunggu of
// waitAfter(3) from now. Had terakhir been 20 minutes ago, failures would be 1.
Attempt Central::countAttempt(const QString& userid, const QString& address,
                              std::chrono::milliseconds forget,
                              const std::function<std::chrono::milliseconds(int)>& waitAfter) {
    const std::vector<std::pair<QString, Value>> pair{{"userid", userid}, {"alamat", address}};
    Attempt attempt;
    // At most three tries, repeated only for SQL code -803, the duplicate key of two first inserts
    // for one pair. Any other error, or a third, goes to the caller.
    for (int tries = 1;; ++tries) {
        try {
            inTransaction(pool_, [&](Transaction& tr) {
                // Reset on each run of the callback, so a retry does not add to the count of a
                // failed run.
                attempt = {};
                const auto rows = tr.select(
                    "select gagal, datediff(millisecond from current_timestamp to tunggu),"
                    " datediff(millisecond from terakhir to current_timestamp)"
                    " from gagal_masuk where userid = :userid and alamat = :alamat"
                    " with lock",
                    pair);
                if (!rows.empty()) {
                    // The pair still waits: the count and the remaining wait are returned and
                    // nothing is written, so asking again does not lengthen the wait.
                    if (rows[0][1].toInt() > 0) {
                        attempt = {int(rows[0][0].toInt()), rows[0][1].toInt()};
                        return;
                    }
                    if (rows[0][2].toInt() < forget.count())
                        attempt.failures = int(rows[0][0].toInt());
                }
                // A new row, or one whose last failure is older than forget, starts at 1.
                ++attempt.failures;
                auto values = pair;
                values.emplace_back("gagal", attempt.failures);
                values.emplace_back("tunggu", qint64(waitAfter(attempt.failures).count()));
                // Insert when the pair had no row, otherwise update the row the select locked.
                // terakhir and tunggu come from the database clock.
                tr.execute(
                    rows.empty()
                        ? "insert into gagal_masuk (userid, alamat, gagal, terakhir, tunggu)"
                          " values (:userid, :alamat, :gagal, current_timestamp,"
                          " dateadd(:tunggu millisecond to current_timestamp))"
                        : "update gagal_masuk set gagal = :gagal, terakhir = current_timestamp,"
                          " tunggu = dateadd(:tunggu millisecond to current_timestamp)"
                          " where userid = :userid and alamat = :alamat",
                    values);
            });
            return attempt;
        } catch (const core::db::DbError& e) {
            // The first attempts of a pair sent at once: one inserts its row, the others
            // find it on their next try.
            if (e.sqlCode() != -803 || tries == 3) throw;
        }
    }
}

void Central::clearAttempt(const QString& userid, const QString& address) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("delete from gagal_masuk where userid = :userid and alamat = :alamat",
                   {{"userid", userid}, {"alamat", address}});
    });
}

void Central::forgetAttempts(std::chrono::milliseconds forget) {
    inTransaction(pool_, [&](Transaction& tr) {
        // The negated forget moves the cutoff into the past. With 15 minutes, rows whose wait has
        // ended and whose last failure is over 15 minutes old are deleted.
        tr.execute("delete from gagal_masuk where tunggu < current_timestamp"
                   " and terakhir < dateadd(:forget millisecond to current_timestamp)",
                   {{"forget", -qint64(forget.count())}});
    });
}

void Central::setPassword(const QString& userid, const QString& hash) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("update pengguna set sandi = :sandi where userid = :userid",
                   {{"sandi", hash}, {"userid", userid}});
    });
}

int Central::pbkdf2Hashes() {
    int count = 0;
    inTransaction(pool_, [&](Transaction& tr) {
        // count(*) always returns one row, so at(0) finds it.
        count = int(tr.select("select count(*) from pengguna where sandi starting with 'pbkdf2-'")
                        .at(0)[0]
                        .toInt());
    });
    return count;
}

bool Central::unlock(const QString& userid) {
    bool known = false;
    inTransaction(pool_, [&](Transaction& tr) {
        known = !tr.select("select 1 from pengguna where userid = :userid", {{"userid", userid}})
                     .empty();
        // The updates run even for an unknown userid and then change nothing. Counts for every
        // client address of the id are removed.
        tr.execute("update pengguna set gagal = 0, kunci = 'T' where userid = :userid",
                   {{"userid", userid}});
        tr.execute("delete from gagal_masuk where userid = :userid", {{"userid", userid}});
    });
    return known;
}

void Central::upgrade() {
    // One lease serves all additions. Each is committed before the next is checked, so the index
    // additions find the notran_terbit table already committed.
    auto lease = pool_.acquire();
    for (const Addition& addition : kAdditions) {
        try {
            Transaction tr(lease.db());
            if (tr.select(addition.present).empty()) tr.execute(addition.ddl);
            tr.commit();
        } catch (const core::db::DbError&) {
            // another instance starting at the same moment added it first
            Transaction tr(lease.db());
            // A failure is accepted only when a fresh check now finds the addition present;
            // otherwise the error goes on.
            if (tr.select(addition.present).empty()) throw;
            tr.commit();
        }
    }
}

bool Central::hasOfficeAccess(const QString& userid, const QString& nokant) {
    bool allowed = false;
    inTransaction(pool_, [&](Transaction& tr) {
        allowed =
            !tr.select("select 1 from akses_kantor where userid = :userid and nokant = :nokant",
                       {{"userid", userid}, {"nokant", nokant}})
                 .empty();
    });
    return allowed;
}

std::vector<MenuEntry> Central::menu(const QString& userid) {
    // One query reads every user's entries, and the map is cached as a whole, so one user's
    // request refreshes all. Entries come ordered by group, then idmenu.
    const auto menus = menus_.get([this] {
        auto all = std::make_shared<Menus>();
        inTransaction(pool_, [&](Transaction& tr) {
            all->clear();
            for (const auto& row :
                 tr.select("select a.userid, m.kdmodl, m.nmfung, m.nmprog from menu m"
                           " join akses_menu a on a.idmenu = m.idmenu"
                           " order by a.userid, m.kdmodl, m.idmenu")) {
                // the key as the column compares: without trailing blanks
                QString user = row[0].toText();
                while (user.endsWith(QLatin1Char(' ')))
                    user.chop(1);
                (*all)[user].push_back({int(row[1].toInt()), trimmed(row[2]), trimmed(row[3])});
            }
        });
        return std::shared_ptr<const Menus>(std::move(all));
    });
    const auto found = menus->find(userid);
    // A user with no entries gets an empty list; the lookup uses userid exactly as given.
    return found == menus->end() ? std::vector<MenuEntry>() : found->second;
}

void Central::setSignOn(const QString& userid, const QString& signos, const QString& nokant) {
    inTransaction(pool_, [&](Transaction& tr) {
        // The database reads 'NOW' as the current moment, so tglsign takes the server's date.
        tr.execute("update pengguna set signos = :signos, nokant = :nokant, tglsign = 'NOW'"
                   " where userid = :userid",
                   {{"signos", signos}, {"nokant", nokant}, {"userid", userid}});
    });
}

void Central::setBranch(const QString& userid, const QString& namadb) {
    inTransaction(pool_, [&](Transaction& tr) {
        tr.execute("update pengguna set namadb = :namadb where userid = :userid",
                   {{"namadb", namadb}, {"userid", userid}});
    });
}

std::vector<MenuEntry> Central::standardMenu() {
    // An entry's position here becomes its idmenu in create (the first is 1), so reordering
    // changes the ids that akses_menu holds.
    return {
        {2, QStringLiteral("Cetak Buku Tabungan Anggota"), QStringLiteral("prn_tabungan")},
        {2, QStringLiteral("Cetak Kartu Pengawasan Angsuran"), QStringLiteral("prn_kartupby")},
        {3, QStringLiteral("Input Transaksi Setoran Anggota"), QStringLiteral("ent_setoran")},
        {4, QStringLiteral("Otorisasi Transaksi Setoran"), QStringLiteral("apv_setoran")},
        {5, QStringLiteral("Laporan Aging Report"), QStringLiteral("rpt_umurtgk")},
        {6, QStringLiteral("Laporan Sisa Pembiayaan"), QStringLiteral("rpt_sisapby")},
        {6, QStringLiteral("Rekap Pembiayaan Per Peruntukan"), QStringLiteral("rpt_pbyguna")},
        {6, QStringLiteral("Laporan Umur Tunggakan Pembiayaan"), QStringLiteral("rpt_umurtgk")},
        {7, QStringLiteral("Mutasi Rekening Buku Besar"), QStringLiteral("rpt_mutasigl")},
    };
}

std::vector<DemoUser> Central::demoUsers() {
    // All four share the password "demo". NONAKTIF has stuser "0", and TERBATAS is denied the last
    // office.
    return {
        {QStringLiteral("DEMO"), QStringLiteral("Pengguna Demo"), QStringLiteral("demo"), "1",
         true},
        {QStringLiteral("KASIR"), QStringLiteral("Kasir Demo"), QStringLiteral("demo"), "1", true},
        {QStringLiteral("TERBATAS"), QStringLiteral("Akses Terbatas"), QStringLiteral("demo"), "1",
         false},
        {QStringLiteral("NONAKTIF"), QStringLiteral("Pengguna Nonaktif"), QStringLiteral("demo"),
         "0", true},
    };
}

void Central::create(const QString& name, const QStringList& params,
                     const std::vector<Office>& offices, const std::vector<QString>& years,
                     const std::vector<DemoUser>& users) {
    // The schema is committed first and each addition in a transaction of its own. The rows then
    // go in one transaction, so a failure there leaves the tables empty.
    core::db::Database db(name, params);
    db.create("UTF8");
    {
        Transaction tr(db);
        for (const char* sql : kSchema)
            tr.execute(sql);
        tr.commit();
    }
    for (const Addition& addition : kAdditions) {
        Transaction tr(db);
        if (tr.select(addition.present).empty()) tr.execute(addition.ddl);
        tr.commit();
    }
    Transaction tr(db);
    for (const Office& o : offices)
        tr.execute("insert into kantor (nokant, nmkant, namadb) values (:nokant, :nmkant, :namadb)",
                   {{"nokant", o.nokant}, {"nmkant", o.nmkant}, {"namadb", o.namadb}});
    for (const QString& year : years)
        tr.execute("insert into tahun_tutup (tahun) values (:tahun)", {{"tahun", year}});
    const auto entries = standardMenu();
    for (size_t i = 0; i < entries.size(); ++i)
        tr.execute("insert into menu (idmenu, kdmodl, nmfung, nmprog) values (:id, :kdmodl, "
                   ":nmfung, :nmprog)",
                   {{"id", int(i + 1)},
                    {"kdmodl", entries[i].kdmodl},
                    {"nmfung", entries[i].nmfung},
                    {"nmprog", entries[i].nmprog}});
    for (const DemoUser& u : users) {
        tr.execute("insert into pengguna (userid, nmuser, sandi, stuser, signos)"
                   " values (:userid, :nmuser, :sandi, :stuser, 'T')",
                   {{"userid", u.userid},
                    {"nmuser", u.nmuser},
                    {"sandi", hashPassword(u.password)},
                    {"stuser", u.stuser}});
        for (size_t i = 0; i < offices.size(); ++i) {
            // With offices A, B and C, a user without allOffices gets A and B; with a single
            // office, none.
            if (!u.allOffices && i + 1 == offices.size()) continue;
            tr.execute("insert into akses_kantor (userid, nokant) values (:userid, :nokant)",
                       {{"userid", u.userid}, {"nokant", offices[i].nokant}});
        }
        // Every demo user, the inactive one too, is offered every menu entry.
        for (size_t i = 0; i < entries.size(); ++i)
            tr.execute("insert into akses_menu (userid, idmenu) values (:userid, :id)",
                       {{"userid", u.userid}, {"id", int(i + 1)}});
    }
    tr.commit();
}

} // namespace service
