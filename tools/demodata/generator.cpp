/*
 * Generates demonstration branch databases, one per office, each office in its own thread. An
 * office's world of products, districts, villages, groups, officers and members is built in memory
 * first. A copy of an empty schema then gets static tables, the members' opening state and
 * simulated weekly meetings of the closed year, whose histories are held back. The file is copied
 * as the closed year's, and another thread loads those histories into the copy while the running
 * file closes the year and simulates up to the system date. members_ holds balances and financings
 * that each meeting changes and later writes read.
 */
#include "tools/demodata/generator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/db/database.h"
#include "core/instalment.h"
#include "db/branch_schema.h"
#include "db/desktop_user.h"
#include "tools/demodata/bulk.h"
#include "tools/demodata/names.h"
#include "tools/demodata/posting.h"

namespace demodata {

using core::db::Database;
using core::db::Query;
using core::db::Transaction;
using core::db::Value;

namespace {

// Wraps a date as the date-time Value that the DATE parameters of the queries take.
Value day(const QDate& date) {
    return Value::dateTime(core::toDateValue(date));
}

constexpr double kPrincipalSavings = 50000; // S.Pkk paid once by a new member
constexpr double kPassbookFee = 5000;

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}
    // Both bounds are included: range(2, 8) gives 2 + draw % 7, one of seven values.
    int range(int lo, int hi) { return lo + int(engine_() % std::uint64_t(hi - lo + 1)); }
    // Resolution of one millionth: chance(0.3) is true for draws whose remainder is below 300000.
    bool chance(double p) { return double(engine_() % 1000000) < p * 1000000; }
    // Gives multiples of step only: amount(20000, 400000, 1000) is range(20, 400) * 1000.
    double amount(int lo, int hi, int step) { return double(range(lo / step, hi / step) * step); }
    template <class T> const T& pick(const std::vector<T>& items) {
        return items[range(0, int(items.size()) - 1)];
    }

  private:
    std::mt19937_64 engine_;
};

struct Product {
    QString kdprod, nmprod;
    int jwaktu;
    double marginPercent;
    QString acpkk, acmgn;
};

struct Group {
    QString id, name, desa, kecamatan, kdtelr;
    int weekday = 1; // 1 Monday .. 5 Friday
    std::vector<int> members;
    std::unique_ptr<Rng> rng; // one per group: a group's meetings do not depend on the others
};

// The rows of the meetings, collected and moved into the file once all are known.
struct Worker {
    BulkRows mast, detl;
    Posting posting;
    Worker(Transaction& tr, const QString& files);
    // moves the rows collected (whenFull: of the tables that have a chunk's worth)
    void load(Transaction& tr, bool whenFull = false);
    // writes them to files of their own, to be moved later (into another file)
    void spill(bool whenFull);
    // The four tables, in the order load() and spill() handle them: meeting masters, their lines,
    // then the savings history and the ledger lines kept by Posting.
    std::vector<BulkRows*> rows() { return {&mast, &detl, &posting.history(), &posting.ledger()}; }
};

struct Officer {
    QString kdtelr, name, noacct, userid;
};

// The accounts authorisation posts to, by kind.
const std::vector<std::pair<QString, QString>> kKindAccounts = {
    {"PKK", "2101001"}, {"MGO", "2101002"}, {"4PR", "2101003"},
    {"SKR", "2102001"}, {"BRC", "2102002"}, {"KBJ", "2201001"},
    {"ASU", "2201002"}, {"BUK", "4102001"}, {"MQS", "5101001"},
};

// An empty branch database to copy for each office: without the keys of the growing
// tables (they come once their rows are in) and with its triggers off (today only the
// change log of the member rows, which so starts empty: nothing has changed since the
// data were written). complete() adds the one and turns on the other.
struct Schema {
    QString path;
    QStringList triggers; // those to turn on again

    // Creates the schema with forced writes off and the growing tables' keys left out. It then
    // deactivates each user trigger that was active and remembers it, so complete() turns on just
    // those. Disconnecting lets the file be copied.
    void create(const QStringList& params) {
        auto db = branchdb::createBranchDatabase(path, QStringList(params) << "force_write=0",
                                                 branchdb::Keys::Later);
        Transaction tr(*db);
        for (const core::db::Row& row :
             tr.select("select rdb$trigger_name from rdb$triggers where "
                       "coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0 "
                       "order by rdb$trigger_name"))
            triggers << row[0].toText();
        for (const QString& trigger : triggers)
            tr.execute(QString("alter trigger %1 inactive").arg(trigger));
        if (tr.isActive()) tr.commit();
        // The desktops' grants once here, where a commit costs no synchronous write,
        // rather than on each copy.
        branchdb::grantDesktopUser(*db, branchdb::kDesktopUser);
        db->disconnect();
    }
    // Keys first, then triggers, both once all bulk rows are in.
    void complete(Database& db) const {
        branchdb::addKeys(db);
        Transaction tr(db);
        for (const QString& trigger : triggers)
            tr.execute(QString("alter trigger %1 active").arg(trigger));
        if (tr.isActive()) tr.commit();
    }
};

class OfficeGenerator {
  public:
    // files: where the office's rows wait before they are moved in (a path prefix)
    OfficeGenerator(const OfficeSpec& spec, const Options& options, const Schema& schema,
                    const QString& files)
        : spec_(spec), options_(options), schema_(schema), files_(files),
          rng_(options.seed * 1000003 + spec.nokant.toULongLong()) {
        year_ = options.systemDate.year();
    }

    OfficeResult run();

  private:
    void say(const QString& text) {
        if (options_.progress) options_.progress(spec_.nmkant + ": " + text);
    }
    void buildWorld();
    void writeStatic(Transaction& tr, const QDate& until);
    void writeOpeningState(Transaction& tr, const QDate& start);
    void writeMembers(Transaction& tr, const std::vector<int>& members);
    std::unique_ptr<Worker> simulate(Database& db, const QDate& from, const QDate& to,
                                     const QDate& pendingDay, bool keepHistories);
    void meeting(Worker& w, Group& group, const QDate& date, const QString& notran, bool authorise);
    void closeYear(Database& db, const std::map<QString, double>& ledger);
    QDate firstMeeting(const Group& group, const QDate& from) const;
    std::unique_ptr<Financing> newFinancing(Member& m, Rng& rng);

    OfficeSpec spec_;
    Options options_;
    Schema schema_;
    QString files_;
    Rng rng_;
    int year_;
    std::vector<Product> products_;
    std::vector<std::pair<QString, QString>> purposes_;
    std::vector<Officer> officers_;
    std::vector<Group> groups_;
    std::vector<Member> members_;
    std::vector<std::unique_ptr<Financing>> finished_; // paid off, not yet written
    struct Village {
        QString id, name, kecamatan;
        bool productive;
    };
    std::vector<Village> villages_;
    std::vector<std::pair<QString, QString>> districts_;
    // transactions_ counts every meeting written; pending_ counts those left unauthorised on the
    // pending day.
    long transactions_ = 0;
    long pending_ = 0;
};

// First date on or after from that falls on the group's weekday. From a Wednesday, a Monday group
// gets the Monday five days later.
QDate OfficeGenerator::firstMeeting(const Group& group, const QDate& from) const {
    QDate d = from;
    while (d.dayOfWeek() != group.weekday)
        d = d.addDays(1);
    return d;
}

Worker::Worker(Transaction& tr, const QString& files)
    : mast(tr, "tra_mast",
           {"notran", "norefs", "tgltra", "tglbyr", "iddesa", "idmajelis", "kdtelr", "idinpt",
            "flotor", "idotor", "tglotor"},
           files + "tra_mast.dat"),
      detl(tr, "tra_detl",
           {"notran", "nourut", "idanggota", "nompyd", "debdrp", "crelwk", "creskr", "cre4pr",
            "crekbj", "creasu", "crepkk",    "cremgn", "cremgo", "crebuk", "crebrc", "conbyr",
            "deblwk", "debskr", "deb4pr",    "debmgo", "debbrc", "debmqs", "absens", "ketera"},
           files + "tra_detl.dat"),
      posting(tr, kKindAccounts, files) {}

// Each BulkRows inserts its own rows and commits. With whenFull, only tables past a chunk move,
// and the rest keep collecting.
void Worker::load(Transaction& tr, bool whenFull) {
    for (BulkRows* r : rows())
        if (!whenFull || r->full()) r->insert(tr);
}

void Worker::spill(bool whenFull) {
    for (BulkRows* r : rows())
        if (!whenFull || r->full()) r->spill();
}

// m must be an element of members_, since its index comes from the pointer. The number is the
// member id plus the member's financing count in two digits: member 0101000007's third financing
// is 010100000703. A plafon of 2,000,000 on a 50-week product at 20% gives margin 400,000, angpkk
// 40,000, angmgn 8,000, angmgo 2,000 (below 3,000,000), bay4pr 20,000 (1%) and baydpp 10,000
// (0.5%).
std::unique_ptr<Financing> OfficeGenerator::newFinancing(Member& m, Rng& rng) {
    auto f = std::make_unique<Financing>();
    f->member = int(&m - members_.data());
    const Product& p = rng.pick(products_);
    static const std::vector<double> plafonds = {1000000, 1500000, 2000000,
                                                 2500000, 3000000, 5000000};
    f->pydke = ++m.pydCount;
    f->nompyd = m.id + QString("%1").arg(f->pydke, 2, 10, QChar('0'));
    f->kdprod = p.kdprod;
    f->kdtuju = rng.pick(purposes_).first;
    f->jwaktu = p.jwaktu;
    f->plafon = rng.pick(plafonds);
    f->margin = f->plafon * p.marginPercent / 100;
    f->angpkk = f->plafon / f->jwaktu;
    f->angmgn = f->margin / f->jwaktu;
    f->angmgo = f->plafon >= 3000000 ? 5000 : 2000;
    f->bay4pr = f->plafon * 0.01;
    f->baykbj = 5000;
    f->baydpp = f->plafon * 0.005;
    // A new financing is owed in full: every installment, the whole plafon and the whole margin.
    f->salcnt = f->jwaktu;
    f->salpkk = f->plafon;
    f->salmgn = f->margin;
    return f;
}

void OfficeGenerator::buildWorld() {
    products_ = {
        {"MBU", "MURABAHAH UMUM", 50, 20, "1201001", "4101001"},
        {"MBK", "MURABAHAH KHUSUS", 25, 10, "1201002", "4101002"},
        {"IJR", "IJARAH", 50, 18, "1201003", "4101003"},
    };
    purposes_ = {{"101", "DAGANG"},     {"102", "PERTANIAN"},
                 {"103", "PETERNAKAN"}, {"104", "INDUSTRI RUMAH TANGGA"},
                 {"105", "JASA"},       {"201", "RENOVASI RUMAH"},
                 {"202", "PENDIDIKAN"}, {"203", "KENDARAAN"}};

    const QString kantor = spec_.nokant;
    int groupNo = 0;
    for (int k = 0; k < spec_.districts; ++k) {
        // District codes are the office's last two digits times 100 plus the district's number, in
        // four digits: office 0101 gives 0101, 0102, and so on. Village codes append two digits.
        const QString kec =
            QString("%1").arg(kantor.right(2).toInt() * 100 + k + 1, 4, 10, QChar('0'));
        districts_.push_back({kec, names::district(k)});
        for (int v = 0; v < spec_.villagesPerDistrict; ++v) {
            const int villageNo = k * spec_.villagesPerDistrict + v;
            Village village{kec + QString("%1").arg(v + 1, 2, 10, QChar('0')),
                            names::village(villageNo), kec, villageNo % 5 != 4};
            villages_.push_back(village);
            for (int g = 0; g < spec_.groupsPerVillage; ++g) {
                Group group;
                group.id = kantor + QString("%1").arg(++groupNo, 4, 10, QChar('0'));
                group.name = names::group(groupNo - 1);
                group.desa = village.id;
                group.kecamatan = kec;
                // Weekdays rotate by group number: groups 1–5 meet Monday to Friday, and group 6
                // meets on Monday again.
                group.weekday = 1 + (groupNo - 1) % 5;
                // Seeded per group from the run's seed, the group number and the office number.
                group.rng =
                    std::make_unique<Rng>(options_.seed * 7919 + std::uint64_t(groupNo) * 104729 +
                                          spec_.nokant.toULongLong());
                groups_.push_back(std::move(group));
            }
        }
    }
    // One field officer for every ten groups.
    const int officerCount = std::max(1, int(groups_.size() + 9) / 10);
    for (int i = 0; i < officerCount; ++i) {
        Officer o;
        o.userid = names::officerUser(i);
        o.name = names::officerName(i);
        o.kdtelr = "K" + kantor + QString("%1").arg(i + 1, 3, 10, QChar('0'));
        o.noacct = QString("110%1").arg(2000 + i + 1, 4, 10, QChar('0'));
        officers_.push_back(o);
    }
    // Groups go to officers in blocks of ten: groups 0–9 to the first officer, 10–19 to the
    // second.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        groups_[g].kdtelr = officers_[g / 10 % officers_.size()].kdtelr;

    // Members: most joined years ago; some join during the running year (their
    // principal savings still unpaid until their first meeting).
    int memberNo = 0;
    const QDate yearStart(year_, 1, 1);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        for (int i = 0; i < spec_.membersPerGroup; ++i) {
            Member m;
            m.id = kantor + QString("%1").arg(++memberNo, 6, 10, QChar('0'));
            m.name = names::member(rng_.range(0, 1 << 20));
            m.group = int(g);
            // Five members to a kelomp: members 0–4 form kelomp 1, members 5–9 form kelomp 2.
            m.kelomp = 1 + i / 5;
            m.brc = rng_.chance(0.3);
            // Only a group's last two members can join this year, each with probability 0.5. The
            // max keeps range() valid when the system date is 1 January.
            if (i >= spec_.membersPerGroup - 2 && rng_.chance(0.5)) {
                // joins this year; a few only days before the system date
                const int span = std::max(1, int(yearStart.daysTo(options_.systemDate)));
                m.registered = rng_.chance(0.3) ? options_.systemDate.addDays(-rng_.range(0, 6))
                                                : yearStart.addDays(rng_.range(0, span - 1));
                m.status = '0';
            } else {
                // Days up to the 28th exist in every month.
                m.registered =
                    QDate(year_ - rng_.range(2, 8), rng_.range(1, 12), rng_.range(1, 28));
                m.status = '1';
                m.passbookBought = true;
            }
            groups_[g].members.push_back(int(members_.size()));
            members_.push_back(std::move(m));
        }
    }
}

// Writes the tables that do not grow with the meetings, one execute per row, and sets the system
// date to until with process status '0'.
void OfficeGenerator::writeStatic(Transaction& tr, const QDate& until) {
    tr.execute("insert into pas_dper (nmlemb, alamat, kota) values (:a, :b, :c)",
               {{"a", "KOPERASI DELFUS SYARIAH"}, {"b", "JL. RAYA BOGOR KM 42"}, {"c", "BOGOR"}});
    tr.execute("insert into pas_kant (nokant, nmkant, alamt1, alamt2, notelp, manajer, namadb) "
               "values (:k, :n, :a1, :a2, :t, :m, :db)",
               {{"k", spec_.nokant},
                {"n", spec_.nmkant},
                {"a1", "JL. PASAR " + spec_.nmkant.section(' ', -1) + " NO. 12"},
                {"a2", "KABUPATEN BOGOR"},
                {"t", "021-8750" + spec_.nokant.right(3)},
                {"m", "HJ. ROSMAWATI"},
                {"db", "Cabang/" + spec_.fileName}});
    tr.execute("insert into pas_hprs (tglsek, stpros) values (:d, '0')", {{"d", day(until)}});
    // Collectibility classes by days overdue, each with its percent. Class 5 starts at 91 days.
    const struct {
        const char *kode, *ketera;
        int min, max;
        double pct;
    } classes[] = {{"1", "Lancar", 0, 0, 1},
                   {"2", "Dalam Perhatian Khusus", 1, 30, 5},
                   {"3", "Kurang Lancar", 31, 60, 15},
                   {"4", "Diragukan", 61, 90, 50},
                   {"5", "Macet", 91, 99999, 100}};
    for (const auto& c : classes)
        tr.execute("insert into pas_kolegrup values (:k, :t, :a, :b, :p)",
                   {{"k", c.kode}, {"t", c.ketera}, {"a", c.min}, {"b", c.max}, {"p", c.pct}});
    const std::pair<const char*, const char*> absen[] = {
        {"H", "HADIR"}, {"S", "SAKIT"}, {"I", "IZIN"}, {"A", "ALPA"}, {"T", "TANGGUNG RENTENG"}};
    for (const auto& [k, t] : absen)
        tr.execute("insert into pas_absen values (:k, :t)", {{"k", k}, {"t", t}});
    for (const auto& [id, name] : districts_)
        tr.execute("insert into kecamatan values (:i, :n)", {{"i", id}, {"n", name}});
    for (const Village& v : villages_)
        tr.execute(
            "insert into desa values (:i, :n, :k, :f)",
            {{"i", v.id}, {"n", v.name}, {"k", v.kecamatan}, {"f", v.productive ? "Y" : "T"}});

    // Prepared once and run again for each account. 'T' goes only to the headers AKTIVA and
    // KEWAJIBAN.
    Query account(tr, "insert into gl_chart (noacct, nmacct, stacct) values (:a, :n, :s)");
    auto addAccount = [&](const QString& no, const QString& name, const char* selectable) {
        account.setParam("a", no);
        account.setParam("n", name);
        account.setParam("s", selectable);
        account.execute();
    };
    addAccount("1000000", "AKTIVA", "T");
    addAccount("1101001", "KAS BESAR", "Y");
    for (const Officer& o : officers_)
        addAccount(o.noacct, "KAS PETUGAS " + o.name, "Y");
    for (const Product& p : products_)
        addAccount(p.acpkk, "PIUTANG " + p.nmprod, "Y");
    addAccount("2000000", "KEWAJIBAN", "T");
    addAccount("2101001", "SIMPANAN POKOK", "Y");
    addAccount("2101002", "SIMPANAN MINGGON", "Y");
    addAccount("2101003", "SIMPANAN 4 %", "Y");
    addAccount("2102001", "TABUNGAN SUKARELA", "Y");
    addAccount("2102002", "TABUNGAN BRC", "Y");
    addAccount("2201001", "DANA KEBAJIKAN", "Y");
    addAccount("2201002", "TITIPAN ASURANSI", "Y");
    addAccount("3101001", "MODAL", "Y");
    for (const Product& p : products_)
        addAccount(p.acmgn, "PENDAPATAN MARGIN " + p.nmprod, "Y");
    addAccount("4102001", "PENDAPATAN BUKU", "Y");
    addAccount("5101001", "BEBAN MUQASAH", "Y");
    // gl_param ties each kind to the account that authorisation posts to, the same list that
    // Posting is built with.
    for (const auto& [kode, noacct] : kKindAccounts)
        tr.execute("insert into gl_param values (:k, :a)", {{"k", kode}, {"a", noacct}});
    for (const Officer& o : officers_)
        tr.execute("insert into gl_teler values (:k, :n, :a)",
                   {{"k", o.kdtelr}, {"n", "KAS " + o.name}, {"a", o.noacct}});
    for (const Group& g : groups_)
        tr.execute("insert into majelis values (:i, :n, :d, :k, :t, :h)", {{"i", g.id},
                                                                           {"n", g.name},
                                                                           {"d", g.desa},
                                                                           {"k", g.kecamatan},
                                                                           {"t", g.kdtelr},
                                                                           {"h", g.weekday}});
    for (const Product& p : products_)
        tr.execute("insert into pap_prpb values (:k, :n, :j, 'MGG', :m, :a, :b)",
                   {{"k", p.kdprod},
                    {"n", p.nmprod},
                    {"j", p.jwaktu},
                    {"m", p.marginPercent},
                    {"a", p.acpkk},
                    {"b", p.acmgn}});
    // Purpose codes starting with 1 fall in category 01, the others in 02.
    for (const auto& [kode, ketera] : purposes_)
        tr.execute("insert into peruntukan values (:k, :t, :j)",
                   {{"k", kode}, {"t", ketera}, {"j", kode.left(1) == "1" ? "01" : "02"}});
    Query user(tr, "insert into sec_user (userid, nmuser, stuser) values (:u, :n, '1')");
    auto addUser = [&](const QString& id, const QString& name) {
        user.setParam("u", id);
        user.setParam("n", name);
        user.execute();
    };
    addUser("TOLVEK", "TOLVEK MANAJER");
    addUser("ADMIN", "ADMINISTRATOR");
    for (const Officer& o : officers_)
        addUser(o.userid, o.name);
}

// Values must come in the exact column order the BulkRows were built with: eight per anggota row
// and six per saldo row. Balances are written negated, the same credit sign the opening ledger
// uses. Each insert commits the transaction.
void OfficeGenerator::writeMembers(Transaction& tr, const std::vector<int>& members) {
    BulkRows anggota(
        tr, "anggota",
        {"idanggota", "nama", "idmajelis", "kelomp", "tglregis", "stsanggota", "alamat", "fltabrc"},
        files_ + "anggota.dat");
    BulkRows saldo(tr, "anggota_saldo",
                   {"idanggota", "sawpkk", "sawmgo", "saw4pr", "sawskr", "sawbrc"},
                   files_ + "anggota_saldo.dat");
    for (int index : members) {
        const Member& m = members_[index];
        const Group& g = groups_[m.group];
        anggota.text(m.id).text(m.name).text(g.id).integer(m.kelomp).date(m.registered);
        anggota.text(QString(QChar(m.status)));
        anggota.text("KP. " + names::village(rng_.range(0, 200)) + " RT " +
                     QString::number(rng_.range(1, 9)));
        anggota.text(m.brc ? "Y" : "T");
        // Pkk, Mgo, P4, Skr and Brc go to sawpkk, sawmgo, saw4pr, sawskr and sawbrc, in that
        // order.
        saldo.text(m.id).number(-m.balance[Pkk]).number(-m.balance[Mgo]).number(-m.balance[P4]);
        saldo.number(-m.balance[Skr]).number(-m.balance[Brc]);
    }
    anggota.insert(tr);
    saldo.insert(tr); // after their members
}

// Members who joined before the first simulated meeting, with their savings and
// the financing each one is repaying at that moment.
void OfficeGenerator::writeOpeningState(Transaction& tr, const QDate& start) {
    // Only members registered before start exist at the opening. Their savings are random, with
    // the principal savings paid in full.
    std::vector<int> existing;
    FinancingRows financings(tr, files_);
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.registered >= start) continue;
        existing.push_back(int(i));
        m.balance[Pkk] = kPrincipalSavings;
        m.balance[Mgo] = rng_.amount(20000, 400000, 1000);
        m.balance[P4] = rng_.amount(0, 100000, 1000);
        m.balance[Skr] = rng_.amount(0, 300000, 1000);
        m.balance[Brc] = m.brc ? rng_.amount(0, 200000, 1000) : 0;
    }
    writeMembers(tr, existing);
    for (int index : existing) {
        Member& m = members_[index];
        // earlier financings, paid off
        const int earlier = rng_.range(0, 2);
        for (int e = 0; e < earlier; ++e) {
            auto old = newFinancing(m, rng_);
            financings.addMaster(m, *old, '2');
        }
        // A quarter of members have no running financing. A fifth of those (5% of all) wait for
        // one, disbursed at their group's first meeting 0 to 3 weeks after start.
        if (rng_.chance(0.25)) {
            if (rng_.chance(0.2)) {
                m.waiting = newFinancing(m, rng_);
                m.waiting->disburseOn =
                    firstMeeting(groups_[m.group], start.addDays(7 * rng_.range(0, 3)));
                financings.addMaster(m, *m.waiting, '0');
                m.waiting->masterStored = true;
            }
            continue;
        }
        auto f = newFinancing(m, rng_);
        // paid counts installments already paid, so at least one is still open.
        const int paid = rng_.range(0, f->jwaktu - 1);
        const QDate nextDue = firstMeeting(groups_[m.group], start);
        // Dropped so that installment paid + 1 falls on the group's first meeting. With paid 3,
        // the drop was four weeks before that meeting, and installments 1–3 are marked paid on
        // their due dates.
        const QDate dropped = nextDue.addDays(-7 * (paid + 1));
        financings.addMaster(m, *f, '0');
        for (int k = 1; k <= f->jwaktu; ++k) {
            Installment i;
            i.due = dropped.addDays(7 * k);
            i.pkk = f->angpkk;
            i.mgn = f->angmgn;
            i.mgo = f->angmgo;
            if (k <= paid) i.paidOn = i.due;
            f->schedule.push_back(i); // written with the year's payments
        }
        f->status = '1';
        f->tgdrop = dropped;
        f->masterStored = true;
        f->paid = paid;
        f->salcnt = f->jwaktu - paid;
        f->salpkk = f->plafon - paid * f->angpkk;
        f->salmgn = f->margin - paid * f->angmgn;
        // The last payment's date, or the drop date if nothing has been paid yet.
        f->tgbyat = paid > 0 ? dropped.addDays(7 * paid) : dropped;
        f->hartgk = 0;
        financings.addDates(*f);
        financings.addBalance(*f, false);
        f->balanceStored = true;
        m.running = std::move(f);
    }
    financings.load(tr);

    // Opening balances of the ledger: savings and receivables as the members' data
    // say, the capital account balancing them.
    double kinds[KindCount] = {};
    for (int index : existing)
        for (int k = 0; k < KindCount; ++k)
            kinds[k] += members_[index].balance[k];
    Query opening(tr, "update gl_chart set salawl = :s where noacct = :a");
    auto open = [&](const QString& account, double amount) {
        opening.setParam("s", amount);
        opening.setParam("a", account);
        opening.execute();
    };
    // Savings are liabilities and open negative. Each product's receivable opens positive.
    open("2101001", -kinds[Pkk]);
    open("2101002", -kinds[Mgo]);
    open("2101003", -kinds[P4]);
    open("2102001", -kinds[Skr]);
    open("2102002", -kinds[Brc]);
    double receivable = 0;
    for (const Product& p : products_) {
        double sum = 0;
        for (int index : existing)
            if (members_[index].running && members_[index].running->kdprod == p.kdprod)
                sum += members_[index].running->salpkk;
        open(p.acpkk, sum);
        receivable += sum;
    }
    double savings = 0;
    for (double k : kinds)
        savings += k;
    // Cash is 30% of savings, and capital takes whatever makes the openings sum to 0. Savings of
    // 1,000,000 and receivables of 600,000 give cash 300,000 and capital -(300,000 + 600,000 -
    // 1,000,000) = 100,000, and -1,000,000 + 600,000 + 300,000 + 100,000 = 0.
    const double cash = std::round(savings * 0.3);
    open("1101001", cash);
    open("3101001", -(cash + receivable - savings));
}

// Writes one group meeting: a tra_mast row, plus a tra_detl row for each member registered by
// date, in the column order of Worker's BulkRows. Only an authorised meeting changes members'
// balances and financings and posts to the ledger.
void OfficeGenerator::meeting(Worker& w, Group& group, const QDate& date, const QString& notran,
                              bool authorise) {
    // The group's own generator, so its draws depend only on this group's earlier meetings.
    Rng& rng = *group.rng;
    const Officer& officer =
        *std::find_if(officers_.begin(), officers_.end(),
                      [&](const Officer& o) { return o.kdtelr == group.kdtelr; });
    // Eleven master values. The receipt number is BKT followed by the notran's last seven
    // characters, and both dates are the meeting day.
    w.mast.text(notran).text("BKT" + notran.right(7)).date(date).date(date);
    w.mast.text(group.desa).text(group.id).text(group.kdtelr).text(officer.userid);
    // An authorised meeting carries Y, TOLVEK and the date. A pending one carries T and two nulls.
    if (authorise)
        w.mast.text("Y").text("TOLVEK").date(date);
    else
        w.mast.text("T").null().null();
    BulkRows& q = w.detl;
    int nourut = 0;
    std::vector<Line> lines;
    std::vector<std::pair<QString, double>> financingLines;
    auto product = [&](const Financing& f) -> const Product& {
        return *std::find_if(products_.begin(), products_.end(),
                             [&](const Product& p) { return p.kdprod == f.kdprod; });
    };
    for (int index : group.members) {
        Member& m = members_[index];
        if (m.registered > date) continue;
        ++nourut;
        double debdrp = 0, crelwk = 0, creskr = 0, cre4pr = 0, crekbj = 0, creasu = 0, crepkk = 0,
               cremgn = 0, cremgo = 0, crebuk = 0, crebrc = 0, deblwk = 0, debskr = 0, deb4pr = 0,
               debmgo = 0, debbrc = 0, debmqs = 0;
        int conbyr = 0;
        QString absens = "H", ketera;
        // 4% of members are absent, half sick (S) and half excused (I). Absent members pay,
        // deposit and withdraw nothing and get no disbursement.
        const bool absent = rng.chance(0.04);
        if (absent) absens = rng.chance(0.5) ? "S" : "I";
        // While the status is '0', each meeting collects the principal savings, until an
        // authorised one makes the member active. The passbook fee is charged only once.
        if (m.status == '0') {
            crelwk = kPrincipalSavings;
            if (!m.passbookBought) {
                crebuk = kPassbookFee;
                m.passbookBought = true;
            }
        }
        Financing* running = m.running.get();
        // Paying needs a running financing, presence, and a date before the member's stop date if
        // there is one.
        const bool paying =
            running && !absent && (!m.stopsPaying.isValid() || date < m.stopsPaying);
        if (running && !paying) ++m.missed;
        if (paying) {
            // Missed installments are caught up: two missed meetings make conbyr 3, capped at what
            // remains, so with salcnt 2 it is 2. The counter resets only when the member pays.
            conbyr = std::min(running->salcnt, 1 + m.missed);
            m.missed = 0;
            // With 2 to 5 installments left, 8% settle everything at once.
            if (running->salcnt > 1 && running->salcnt <= 5 && rng.chance(0.08)) {
                conbyr = running->salcnt; // settles early and gets a margin discount
                ketera = "PELUNASAN";
            }
            const core::Instalment paid =
                core::instalmentOf(conbyr, {running->salcnt, running->salpkk, running->salmgn,
                                            running->angpkk, running->angmgn, running->angmgo});
            crepkk = paid.principal;
            cremgn = paid.margin;
            cremgo = paid.savings;
            if (ketera == "PELUNASAN")
                debmqs = std::floor((running->salmgn - running->angmgn) * 0.5 / 100) * 100;
        }
        if (!absent) {
            if (rng.chance(0.4)) creskr = rng.amount(2000, 20000, 1000);
            if (rng.chance(0.1)) cre4pr = rng.amount(1000, 5000, 1000);
            if (rng.chance(0.15)) crekbj = rng.amount(500, 2000, 500);
            if (m.brc && rng.chance(0.3)) crebrc = rng.amount(5000, 20000, 1000);
            // Withdrawals take half of the balance (30% for Mgo), floored to thousands: a balance
            // of 45,500 gives 22,000.
            if (m.balance[Skr] >= 20000 && rng.chance(0.05))
                debskr = std::floor(m.balance[Skr] * 0.5 / 1000) * 1000;
            if (m.balance[Mgo] >= 50000 && rng.chance(0.02))
                debmgo = std::floor(m.balance[Mgo] * 0.3 / 1000) * 1000;
            if (m.balance[Brc] >= 20000 && rng.chance(0.03))
                debbrc = std::floor(m.balance[Brc] * 0.5 / 1000) * 1000;
        }
        Financing* waiting = m.waiting.get();
        // Only a present member with no running financing is paid out, on or after the
        // disbursement date. So disbursing and paying never both happen on one line.
        const bool disburse = waiting && !absent && date >= waiting->disburseOn && !running;
        if (disburse) {
            debdrp = waiting->plafon;
            // Added to any voluntary amounts drawn above; creasu is set rather than added.
            cre4pr += waiting->bay4pr;
            crekbj += waiting->baykbj;
            creasu = waiting->baydpp;
        }
        // The line names the running financing, else the waiting one, else null.
        const QString nompyd = running ? running->nompyd : waiting ? waiting->nompyd : QString();

        q.text(notran).integer(nourut).text(m.id);
        if (nompyd.isEmpty())
            q.null();
        else
            q.text(nompyd);
        q.number(debdrp).number(crelwk).number(creskr).number(cre4pr).number(crekbj);
        q.number(creasu).number(crepkk).number(cremgn).number(cremgo).number(crebuk);
        q.number(crebrc).integer(conbyr).number(deblwk).number(debskr).number(deb4pr);
        q.number(debmgo).number(debbrc).number(debmqs).text(absens);
        if (ketera.isEmpty())
            q.null();
        else
            q.text(ketera);

        if (!authorise) continue; // pending: nothing changes until someone authorises it
        Line line;
        line.nourut = nourut;
        line.idanggota = m.id;
        line.debdrp = debdrp, line.crelwk = crelwk, line.creskr = creskr, line.cre4pr = cre4pr;
        line.crekbj = crekbj, line.creasu = creasu, line.crepkk = crepkk, line.cremgn = cremgn;
        line.cremgo = cremgo, line.crebuk = crebuk, line.crebrc = crebrc, line.deblwk = deblwk;
        line.debskr = debskr, line.deb4pr = deb4pr, line.debmgo = debmgo, line.debbrc = debbrc;
        line.debmqs = debmqs, line.conbyr = conbyr;
        lines.push_back(line);
        postSavings(m, line);
        if (crelwk > 0) {
            // paying the principal savings makes a registered member active
            m.statusChanged = m.statusChanged || m.status == '0';
            m.status = '1';
        }
        // deblwk and deb4pr are always 0 here, so Pkk grows only by the principal savings paid.
        m.balance[Pkk] += crelwk - deblwk;
        m.balance[Mgo] += cremgo - debmgo;
        m.balance[P4] += cre4pr - deb4pr;
        m.balance[Skr] += creskr - debskr;
        m.balance[Brc] += crebrc - debbrc;
        if (disburse) {
            ::demodata::disburse(*waiting, date);
            // Ledger lines per product account: a disbursement adds to the receivable, and a
            // payment is entered as negative receivable and negative margin income.
            financingLines.emplace_back(product(*waiting).acpkk, debdrp);
        }
        if (paying) {
            payInstallments(*running, notran, date, conbyr, crepkk, cremgn);
            financingLines.emplace_back(product(*running).acpkk, -crepkk);
            financingLines.emplace_back(product(*running).acmgn, -cremgn);
            // A paid-off financing waits in finished_ until store() writes it. The next financing
            // is approved at once and paid out at a meeting at least two weeks on where the member
            // is present.
            if (running->salcnt == 0) {
                finished_.push_back(std::move(m.running));
                // a new financing, approved now and taken two meetings later
                m.waiting = newFinancing(m, rng);
                m.waiting->disburseOn = date.addDays(14);
            }
        }
        // The waiting financing becomes the running one for later meetings.
        if (disburse) m.running = std::move(m.waiting);
    }
    // One posting per authorised meeting, built from the collected lines. Pending meetings are
    // only counted.
    if (authorise)
        w.posting.meeting(notran, date, officer.userid, officer.noacct,
                          "SETORAN " + group.name.trimmed(), lines, financingLines);
    else
        ++pending_;
    ++transactions_;
}

// Weekly meetings day by day; the meetings, entered and authorised, are collected and
// moved into the file at the end, with the balances and schedules they left. With
// keepHistories the meetings' rows (transactions, savings history, ledger lines) are
// not moved but returned, for the closed year's file alone: the running year's file
// starts without them.
std::unique_ptr<Worker> OfficeGenerator::simulate(Database& db, const QDate& from, const QDate& to,
                                                  const QDate& pendingDay, bool keepHistories) {
    // The lookup indexes of the histories are built once at the end instead of row by
    // row: nothing reads the histories while the meetings are written.
    static const char* const lookups[] = {"anggota_htrn_member", "anggota_htrn_notran",
                                          "gl_hstrn_account",    "tra_mast_inputter",
                                          "pyd_tabang_unpaid",   "pyd_tabang_due"};
    // The indexes are switched off and committed before any row is written.
    Transaction tr(db);
    for (const char* index : lookups)
        tr.execute(QString("alter index %1 inactive").arg(index));
    tr.commit();
    // Closed-year files carry closed_ in their names, because they wait in the shared folder while
    // the running year writes its own files under the same office prefix.
    auto worker = std::make_unique<Worker>(tr, files_ + (keepHistories ? "closed_" : ""));
    // Every day's numbers start again at 1, as after a day closing: the date in the
    // number keeps them unique, and the year's sequence stays free for real use. They
    // are the numbers pgen_notran gives (office, yymmdd, sequence), counted here.
    QDate last;
    int drawn = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        // Weekends have no meetings.
        if (d.dayOfWeek() > 5) continue;
        // Each number is the office, yyMMdd and a five-digit sequence that restarts every day; the
        // day's first group gets 00001.
        const QString prefix = spec_.nokant + d.toString("yyMMdd");
        int sequence = 0;
        for (Group& group : groups_)
            if (group.weekday == d.dayOfWeek()) {
                // Five digits allow at most 99999 meetings a day.
                if (++sequence > 99999) throw core::Error(QString("Nomor transaksi habis"));
                meeting(*worker, group, d, prefix + QString("%1").arg(sequence, 5, 10, QChar('0')),
                        d != pendingDay);
            }
        last = d;
        // drawn holds the count of the last simulated day, which is where the generator must stand
        // afterwards.
        drawn = sequence;
        // memory stays bounded
        if (keepHistories)
            worker->spill(true);
        else
            worker->load(tr, true);
        // Reports progress once per simulated week, on Fridays.
        if (d.dayOfWeek() == 5) say(QString("meetings until %1").arg(d.toString("dd/MM/yyyy")));
    }
    // the system date and the number sequence as the last day left them
    if (last.isValid()) {
        tr.execute("update pas_hprs set tglsek = :d, stpros = '0'", {{"d", day(last)}});
        // gen_id adds the difference needed to reach drawn: at 7 with drawn 12, it adds 5.
        tr.select("select gen_id(gen_notran, cast(:n as integer) - gen_id(gen_notran, 0)) "
                  "from rdb$database",
                  {{"n", drawn}});
        tr.commit();
    }
    // The running year's remaining rows go in here; the closed year's rows stay in the worker.
    if (!keepHistories) worker->load(tr);
    // the balances and schedules as the meetings left them
    store(tr, members_, finished_, files_);
    // Reactivating builds each index over all the rows at once.
    for (const char* index : lookups)
        tr.execute(QString("alter index %1 active").arg(index));
    tr.commit();
    // Runs only once the schedules are stored and indexed.
    tr.execute("execute procedure ppyd_hartgk");
    tr.commit();
    if (!keepHistories) return nullptr;
    // Everything collected goes to files, so the returned worker's buffers are empty.
    worker->spill(false);
    return worker;
}

// Year-end closing in the running database: balances carried forward as the new
// year's openings (the ledger's from the closed year's lines per account, which went to
// the closed year's file only).
void OfficeGenerator::closeYear(Database& db, const std::map<QString, double>& ledger) {
    // Each kind's movement column (sal...) is added to its opening column (saw...) and then set to
    // 0.
    Transaction tr(db);
    tr.execute("update anggota_saldo set sawpkk = sawpkk + salpkk, salpkk = 0, sawmgo = sawmgo + "
               "salmgo, salmgo = 0, "
               "saw4pr = saw4pr + sal4pr, sal4pr = 0, sawskr = sawskr + salskr, salskr = 0, "
               "sawbrc = sawbrc + salbrc, salbrc = 0");
    // every account, as "salawl + coalesce(sum(jumtra), 0)" over the lines would
    Query carry(tr, "update gl_chart set salawl = salawl + :s where noacct = :a");
    // Every account is updated; an account with no closed-year lines gets 0 added.
    for (const core::db::Row& account : tr.select("select noacct from gl_chart")) {
        const auto sum = ledger.find(account[0].toText());
        carry.setParam("s", sum == ledger.end() ? 0.0 : sum->second);
        carry.setParam("a", account[0]);
        carry.execute();
    }
    tr.commit();
    // The transaction number generator restarts for the new year.
    tr.execute("set generator gen_notran to 0");
    tr.commit();
    for (Member& m : members_)
        std::fill(std::begin(m.movements), std::end(m.movements), 0.0);
}

OfficeResult OfficeGenerator::run() {
    OfficeResult result;
    result.spec = spec_;
    // The running file lives under Cabang/ and the closed one under Cabanglalu/<previous year>/.
    // Both are replaced.
    const QString running = QDir(options_.outDir).filePath("Cabang/" + spec_.fileName);
    const QString closed =
        QDir(options_.outDir).filePath(QString("Cabanglalu/%1/").arg(year_ - 1) + spec_.fileName);
    result.runningPath = running;
    result.closedPath = closed;
    QDir().mkpath(QFileInfo(running).path());
    QDir().mkpath(QFileInfo(closed).path());
    QFile::remove(running);
    QFile::remove(closed);

    buildWorld();
    const QDate yearEnd(year_ - 1, 12, 31);
    // Only the closed year's last weeks are simulated. With 8 weeks, closedStart is 55 days before
    // 31 December, 56 days in all.
    const int closedWeeks = options_.size == Size::Tiny ? 3 : 8;
    const QDate closedStart = yearEnd.addDays(-7 * closedWeeks + 1);
    QDate runningStart(year_, 1, 1);
    // Tiny runs start at most six weeks before the system date.
    if (options_.size == Size::Tiny)
        runningStart = std::max(runningStart, options_.systemDate.addDays(-7 * 6));

    // Arrears at the system date, across every collectibility class.
    const int stopDays[] = {10, 45, 75, 120, 200};
    int n = 0;
    for (Member& m : members_)
        if (m.registered < closedStart && rng_.chance(0.08))
            m.stopsPaying = options_.systemDate.addDays(-stopDays[n++ % 5]);

    std::unique_ptr<Worker> closedHistories;
    {
        // The running path starts as a copy of the schema. It first holds the closed year and is
        // copied to the closed path below.
        if (!QFile::copy(schema_.path, running))
            throw core::Error(QString("Cannot copy %1 to %2").arg(schema_.path, running));
        auto db = std::make_unique<Database>(running, options_.params);
        say("closed year");
        {
            Transaction tr(*db);
            writeStatic(tr, closedStart);
            writeOpeningState(tr, closedStart);
            tr.commit();
        }
        // With an invalid pending day, every closed-year meeting is authorised.
        closedHistories = simulate(*db, closedStart, yearEnd, QDate(), true);
        Transaction tr(*db);
        // Sets closing status '1' and the closed file's name, which the copy made next keeps.
        tr.execute("update pas_hprs set tglsek = :d, stpros = '1'", {{"d", day(yearEnd)}});
        tr.execute("update pas_kant set namadb = :n",
                   {{"n", QString("Cabanglalu/%1/").arg(year_ - 1) + spec_.fileName}});
        tr.commit();
        db->disconnect();
    }
    // Copied only after disconnecting from the database.
    if (!QFile::copy(running, closed))
        throw core::Error(QString("Cannot copy %1 to %2").arg(running, closed));

    // The closed year's file lacks only its meetings' rows and the keys of the growing
    // tables: they are moved in and built while the running year is simulated (another
    // file, nothing shared).
    const std::map<QString, double> ledger = closedHistories->posting.totals();
    // Captures by reference. closedHistories, options_ and schema_ outlive the task because get()
    // waits for it below, and an exception thrown in the task comes back through get().
    auto closedKeys = std::async(std::launch::async, [&] {
        Database closedDb(closed, options_.params);
        Transaction tr(closedDb);
        closedHistories->load(tr);
        schema_.complete(closedDb);
    });
    Database db(running, options_.params);
    // Closes the year first, then writes the members who joined on or after closedStart, before
    // the running year's meetings are simulated.
    closeYear(db, ledger);
    {
        Transaction tr(db);
        tr.execute("update pas_kant set namadb = :n", {{"n", "Cabang/" + spec_.fileName}});
        std::vector<int> joining;
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (members_[i].registered >= closedStart) joining.push_back(int(i));
        writeMembers(tr, joining); // commits
    }
    say("running year");
    simulate(db, runningStart, options_.systemDate, options_.systemDate, false);
    schema_.complete(db);
    db.disconnect();
    // Waits for the closed file, rethrowing its error if there is one, before both files are
    // swept.
    closedKeys.get();
    // Swept, so that the first report does not pay for removing the record versions the
    // filling left behind; filled and swept without forced writes for speed, and handed
    // over with them on, so that a power loss cannot damage the files.
    for (const QString& path : {running, closed}) {
        // Each temporary Database connects once with the extra parameter and is destroyed at the
        // end of the statement.
        Database(path, QStringList(options_.params) << "sweep=1").connect();
        Database(path, QStringList(options_.params) << "force_write=1").connect();
    }
    result.members = int(members_.size());
    result.transactions = transactions_;
    result.pending = pending_;
    return result;
}

} // namespace

// Office lists per size: Tiny and Bench have one office each, Demo has two. A value outside the
// enum gives no offices.
std::vector<OfficeSpec> officesFor(Size size) {
    switch (size) {
    case Size::Tiny:
        return {{"0101", "KANTOR CABANG CIBINONG", "cibinong.fdb", 1, 2, 2, 12}};
    case Size::Demo:
        return {{"0101", "KANTOR CABANG CIBINONG", "cibinong.fdb", 3, 4, 5, 25},
                {"0102", "KANTOR CABANG CILEUNGSI", "cileungsi.fdb", 2, 2, 3, 20}};
    case Size::Bench:
        return {{"0201", "KANTOR CABANG BOGOR RAYA", "bogorraya.fdb", 10, 10, 20, 25}};
    }
    return {};
}

// Matches exact lower-case names only.
Size sizeFromText(const QString& text) {
    if (text == "tiny") return Size::Tiny;
    if (text == "demo") return Size::Demo;
    if (text == "bench") return Size::Bench;
    throw core::Error(QString("Unknown size \"%1\" (tiny, demo or bench)").arg(text));
}

// Runs all offices at once, one thread each, and returns their results in office order. If any
// office failed, the first failed office's exception is rethrown after every thread has finished.
std::vector<OfficeResult> generate(const Options& options) {
    core::db::useEmbeddedEngine();
    // Offices have files of their own: each is written by a thread of its own.
    const std::vector<OfficeSpec> offices = officesFor(options.size);
    std::vector<OfficeResult> results(offices.size());
    std::vector<std::exception_ptr> errors(offices.size());
    std::mutex saying;
    // The rows are moved into the files in bulk through external files in a folder of
    // their own, the only one the engine may use for them.
    QTemporaryDir scratch(QDir::tempPath() + "/wivsar-demodata-XXXXXX");
    if (!scratch.isValid())
        throw core::Error(
            QString("Cannot create a temporary folder: %1").arg(scratch.errorString()));
    // the engine compares resolved paths: no symbolic link in the way
    const QDir folder(QFileInfo(scratch.path()).canonicalFilePath());
    Options shared = options;
    // Added only to the copy the offices get; the schema is created with the caller's parameters
    // alone.
    shared.params << "config=ExternalFileAccess = Restrict " + folder.path();
    // The schema is created once and copied for each office, without forced writes
    // until the files are handed over.
    Schema schema{folder.filePath("schema.fdb"), {}};
    schema.create(options.params);
    if (options.progress)
        shared.progress = [&](const QString& line) {
            const std::lock_guard<std::mutex> lock(saying);
            options.progress(line);
        };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < offices.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                // Each office's external files start with its number and an underscore inside the
                // shared folder.
                results[i] = OfficeGenerator(offices[i], shared, schema,
                                             folder.filePath(offices[i].nokant + "_"))
                                 .run();
            } catch (...) {
                // Each error is stored per office, because an exception leaving a std::thread
                // would call std::terminate.
                errors[i] = std::current_exception();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    return results;
}

} // namespace demodata
