// Transaction entry: lookups, the member rows, the list of pending transactions, the
// day closing and the requests of a save (number, header, lines, completion,
// deletions). A save is held by the session that posted its header (save_locks.h).

#include "entry_store.h"
#include "http_error.h"
#include "json_values.h"
#include "line_writer.h"
#include "service.h"

namespace service {
namespace {

using core::db::Row;
using core::db::Transaction;
using nlohmann::json;

// Entries change only in the running book year and on a day that is not closed.
void requireOpen(Transaction& tr, const Branch& branch) {
    if (branch.closedYear)
        throw HttpError(
            409, QStringLiteral(
                     "Tahun buku sudah ditutup; transaksi tidak dapat disimpan atau diubah. (%1)")
                     .arg(branch.namadb));
    if (dayClosed(tr))
        throw HttpError(
            409,
            QStringLiteral("Transaksi Sudah Closing: hari ini sudah ditutup dan tidak menerima "
                           "transaksi lagi; hubungi pengelola cabang. (hari ditutup)"));
}

// `work` on the branch, for a request that stores a row of a save. The same request
// sent again before the first one's answer (a repeated click, a client retrying) stores
// the same row at the same moment: the one that comes second is refused, not a failure.
template <typename Work> json storing(Context& c, const QString& notran, Work work) {
    try {
        return c.onBranch(work);
    } catch (const core::db::DbError& e) {
        constexpr long kDuplicateKey = -803;
        if (e.sqlCode() != kDuplicateKey) throw;
        throw HttpError(
            409, QStringLiteral(
                     "Transaksi %1 sedang disimpan oleh permintaan lain; ulangi sebentar lagi.")
                     .arg(notran));
    }
}

// The inputter sent must be the session's user.
void requireSessionUser(Context& c, const QString& idinpt) {
    if (idinpt != c.user().userid)
        throw HttpError(403,
                        QStringLiteral("Transaksi hanya dapat dicatat atas nama pengguna yang "
                                       "sedang masuk; masuk lagi sebagai %1. (idinpt %1, sesi %2)")
                            .arg(idinpt, c.user().userid));
}

// The text of the branch database's own exception behind `e`, empty for any other error.
QString branchException(const core::db::DbError& e) {
    return e.exceptionName().compare(QLatin1String("E_WIVSAR"), Qt::CaseInsensitive) == 0
               ? e.exceptionMessage()
               : QString();
}

// The drafts of the request's branch are given up once idle (draft_sweep.h); a closed
// book year holds none and stays as it is.
void watchDrafts(Context& c) {
    const Branch b = c.branch();
    if (!b.closedYear) c.saves.watch(b.database);
}

json pairs(Transaction& tr, const char* sql, const char* key, const char* name) {
    json rows = json::array();
    for (const Row& r : tr.select(sql))
        rows.push_back({{key, text(r[0])}, {name, text(r[1])}});
    return rows;
}

// A list of the branch that changes rarely, kept in memory under `name` and read again
// at most every DbPool::kListValidity.
template <typename Load> DbPool::List keptList(Context& c, const std::string& name, Load load) {
    return c.pool(c.branch()).list(name).get([&] {
        return std::make_shared<const json>(
            c.onBranchRead([&](Transaction& tr, const Branch&) { return load(tr); }));
    });
}

json setDesa(Context& c) {
    return *keptList(c, "villages", [](Transaction& tr) {
        return pairs(tr, "select iddesa, namadesa from desa order by iddesa", "IDDESA", "NAMADESA");
    });
}

// The groups of every village are kept, by village.
json setRumpun(Context& c) {
    const QString iddesa = c.params.code("iddesa", 6);
    const DbPool::List groups = keptList(c, "groups", [](Transaction& tr) {
        json byVillage = json::object();
        for (const Row& r :
             tr.select("select iddesa, idmajelis, namamajelis from majelis order by idmajelis")) {
            if (r[0].isNull()) continue;
            // the key as the column compares: without the blanks that pad it
            byVillage[r[0].toText().toStdString()].push_back(
                {{"IDMAJELIS", text(r[1])}, {"NAMAMAJELIS", text(r[2])}});
        }
        return byVillage;
    });
    const auto village = groups->find(iddesa.toStdString());
    return village == groups->end() ? json::array() : *village;
}

json setKas(Context& c) {
    return *keptList(c, "cash", [](Transaction& tr) {
        return pairs(tr, "select kdtelr, nmtelr from gl_teler order by kdtelr", "KDTELR", "NMTELR");
    });
}

json setAbsen(Context& c) {
    return *keptList(c, "attendance", [](Transaction& tr) {
        return pairs(tr, "select kode, ketera from pas_absen order by kode", "KODE", "KETERA");
    });
}

json setInptran(Context& c) {
    const QString iddesa = c.params.code("iddesa", 6);
    const QString idmajelis = c.params.code("idmajelis", 8);
    const QString notran = c.params.code("notran", 15);
    c.params.date("tgltra"); // the meeting date: checked, the rows do not depend on it
    // A group's rows are kept while unchanged (change_watch.h).
    const std::string group = iddesa.toStdString() + '\n' + idmajelis.toStdString();
    if (c.memoryOnly) {
        // On a loop: rows kept for the group wait for a change count begun after this
        // request came, shared with every request waiting then (group_waits.h).
        DbPool& pool = c.pool(c.branch());
        if (!notran.isEmpty() || !c.answerLater || !pool.memberRows().kept(group))
            throw NotInMemory{};
        const Context::Later later = c.answerLater();
        pool.groupWaits().add({group, later.answer, later.pass});
        return json();
    }
    c.onBranchRead([&](Transaction& tr, const Branch& branch) {
        // A draft without lines (a new transaction whose save was cut off) loads the
        // group's members as a new transaction does, so that the user can finish it.
        bool asGroup = notran.isEmpty();
        if (!asGroup) {
            const auto h = header(tr, notran);
            if (!h)
                throw badRequest(
                    QStringLiteral(
                        "Transaksi %1 tidak ditemukan; muat ulang daftar transaksi. (kunci notran)")
                        .arg(notran));
            asGroup = h->draft() && !hasLines(tr, notran);
        }
        const auto rows = [&] {
            return memberRows(tr, iddesa, idmajelis, asGroup ? QString() : notran);
        };
        c.answer = asGroup ? c.pool(branch)
                                 .memberRows()
                                 .get(tr, group,
                                      [&] { return std::make_shared<const std::string>(rows()); })
                                 .value
                           : std::make_shared<const std::string>(rows());
        return json();
    });
    watchDrafts(c);
    return json();
}

json setMast(Context& c) {
    const QString idinpt = c.params.code("idinpt", 10).toUpper();
    const QString iddesa = c.params.code("iddesa", 6);
    requireSessionUser(c, idinpt);
    watchDrafts(c);
    return c.onBranchRead([&](Transaction& tr, const Branch&) {
        json rows = json::array();
        const auto result = tr.select(
            "select a.notran, a.norefs, a.tgltra, a.tglbyr, a.iddesa, a.idmajelis, "
            "m.namamajelis, a.kdtelr, t.nmtelr, a.flotor,"
            " (select sum(debdrp) from tra_detl where notran = a.notran),"
            " (select sum(crelwk + creskr + cre4pr + crekbj + creasu + crepkk + cremgn + "
            "cremgo + crebuk + crebrc)"
            "  from tra_detl where notran = a.notran),"
            " (select sum(deblwk + debskr + deb4pr + debmgo + debmqs + debbrc) from "
            "tra_detl where notran = a.notran)"
            " from tra_mast a"
            " left join majelis m on m.idmajelis = a.idmajelis"
            " left join gl_teler t on t.kdtelr = a.kdtelr"
            " where a.flotor in ('T', 'D') and a.idinpt = :idinpt and trim(a.iddesa) like :iddesa"
            " order by a.notran",
            {{"idinpt", idinpt}, {"iddesa", iddesa}});
        for (const Row& r : result)
            rows.push_back({{"NOTRAN", text(r[0])},
                            {"NOREFS", text(r[1])},
                            {"TGLTRA", dateText(r[2])},
                            {"TGLBYR", dateText(r[3])},
                            {"IDDESA", text(r[4])},
                            {"IDMAJELIS", text(r[5])},
                            {"NAMAMAJELIS", text(r[6])},
                            {"KDTELR", text(r[7])},
                            {"NMTELR", text(r[8])},
                            // "D": a draft, whose save has not completed
                            {"FLOTOR", text(r[9])},
                            {"DEBDRP", number(r[10])},
                            {"DEBET", number(r[11])},
                            {"KREDIT", number(r[12])}});
        return rows;
    });
}

json cekClosing(Context& c) {
    return c.onBranchRead([](Transaction& tr, const Branch& branch) {
        return json{{"STPROS", branch.closedYear || dayClosed(tr) ? "1" : "0"}};
    });
}

// A new number, recorded as issued to the session; limited per session.
json notranEndpoint(Context& c) {
    const Branch b = c.branch();
    const QString notran = c.numbers.issue(
        c.user(), b.namadb,
        [&] {
            try {
                // The branch's sequence is no part of any transaction: drawn through the
                // shared read transaction, a number costs no transaction of its own (a read
                // run again on a fresh attachment leaves a gap, as an unused number does).
                const json number = c.onBranchRead([](Transaction& tr, const Branch& branch) {
                    requireOpen(tr, branch);
                    auto rows = tr.select("select onotran from pgen_notran");
                    return json(text(rows.at(0)[0]));
                });
                return QString::fromStdString(number.get<std::string>());
            } catch (const core::db::DbError& e) {
                // The branch refuses with a reason of its own (sequence used up, no office or
                // system date): the user's to read, not a failure of the service.
                const QString reason = branchException(e);
                if (reason.isEmpty()) throw;
                throw HttpError(
                    409, QStringLiteral(
                             "Nomor transaksi tidak dapat dibuat; hubungi pengelola sistem. (%1)")
                             .arg(reason));
            }
        },
        [&](const QString& unused) {
            // A number of the session's set aside serves again while it is of the branch's day
            // and no header holds it.
            return c
                .onBranchRead([&](Transaction& tr, const Branch& branch) {
                    requireOpen(tr, branch);
                    return json(unused.startsWith(numberPrefix(tr)) && !header(tr, unused));
                })
                .get<bool>();
        });
    return json{{"ONOTRAN", text(notran)}};
}

QString requiredNotran(Context& c) {
    const QString notran = c.params.code("notran", 15);
    if (notran.isEmpty())
        throw badRequest(
            QStringLiteral("Nomor transaksi kosong; simpan lagi dari awal. (kunci notran kosong)"));
    return notran;
}

// A user's drafts at most: a new header beyond them is refused (409), so that saves left
// half-way cannot pile up; drafts idle for the save-idle time are removed (draft_sweep.h).
constexpr int kDraftsPerUser = 3;

// The header of a save. A new one is stored as a draft under a number issued to the
// session, with the branch's date as its entry day; an existing one (a draft, or a
// pending transaction saved again) stays as it is until the completion stores the values
// sent, so that a pending transaction stays pending and unchanged while it is saved.
// Starts the session's save and reads what its lines are checked against.
json postMast(Context& c) {
    const QString notran = requiredNotran(c);
    HeaderValues values;
    values.norefs = c.params.code("norefs", 15);
    values.tglbyr = c.params.date("tglbyr");
    values.iddesa = c.params.code("iddesa", 6);
    values.idmajelis = c.params.code("idmajelis", 8);
    values.kdtelr = c.params.code("kdtelr", 8);
    const QString idinpt = c.params.code("idinpt", 10).toUpper();
    if (idinpt.isEmpty())
        throw badRequest(QStringLiteral(
            "Pengguna pencatat kosong; masuk lagi lalu ulangi. (kunci idinpt kosong)"));
    requireSessionUser(c, idinpt);
    c.saves.prepare(c.pool(c.branch()));
    bool newHeader = false;
    bool issued = false; // a number issued to the session, which the header may take
    DbPool* branchPool = nullptr;
    QString namadb;
    std::shared_ptr<OpenSave> save;
    SaveGroup group;
    json answer;
    try {
        answer = storing(c, notran, [&](Transaction& tr, const Branch& branch) {
            namadb = branch.namadb;
            const bool exists = changeableHeader(tr, notran, c.user().userid).has_value();
            issued = !exists && c.numbers.available(c.user(), branch.namadb, notran);
            requireOpen(tr, branch);
            const QDate today = branchDate(tr);
            if (values.tglbyr.year() != today.year())
                throw badRequest(QStringLiteral("Tanggal transaksi di luar tahun buku %1; isi "
                                                "tanggal dalam tahun buku. (kunci tglbyr)")
                                     .arg(today.year()));
            if (tr.select("select 1 from majelis where idmajelis = :idmajelis and iddesa = :iddesa",
                          {{"idmajelis", values.idmajelis}, {"iddesa", values.iddesa}})
                    .empty())
                throw badRequest(
                    QStringLiteral(
                        "Rembug %1 tidak ada di desa %2; pilih rembug lagi. (kunci idmajelis)")
                        .arg(values.idmajelis, values.iddesa));
            if (tr.select("select 1 from gl_teler where kdtelr = :kdtelr",
                          {{"kdtelr", values.kdtelr}})
                    .empty())
                throw badRequest(
                    QStringLiteral(
                        "Kas petugas %1 tidak dikenal; pilih kas petugas lagi. (kunci kdtelr)")
                        .arg(values.kdtelr));
            if (!exists && !issued)
                throw badRequest(
                    QStringLiteral("Nomor transaksi %1 bukan milik sesi ini; batalkan lalu simpan "
                                   "lagi. (kunci notran: tidak diterbitkan untuk sesi ini)")
                        .arg(notran));
            if (!exists) {
                const QStringList open = drafts(tr, idinpt);
                if (open.size() >= kDraftsPerUser)
                    throw HttpError(
                        409, QStringLiteral("Masih ada %1 transaksi yang belum selesai disimpan: "
                                            "%2. Buka dengan Ubah lalu Simpan, atau Hapus, "
                                            "sebelum membuat transaksi baru (draf)")
                                 .arg(open.size())
                                 .arg(open.join(", ")));
            }
            if (!exists)
                tr.execute(
                    "insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, "
                    "kdtelr, idinpt, flotor)"
                    " values (:notran, :norefs, :tgltra, :tglbyr, :iddesa, :idmajelis, "
                    ":kdtelr, :idinpt, 'D')",
                    {{"notran", notran},
                     {"norefs", values.norefs},
                     {"tgltra", dateValue(today)},
                     {"tglbyr", dateValue(values.tglbyr)},
                     {"iddesa", values.iddesa},
                     {"idmajelis", values.idmajelis},
                     {"kdtelr", values.kdtelr},
                     {"idinpt", idinpt}});
            // the hold, in the database for every instance of the service
            save = c.saves.take(tr, branch.database, notran, c.user(), idinpt);
            branchPool = &c.pool(branch);
            group = SaveGroup::read(tr, branchPool->saveGroups(), values.idmajelis, notran, false);
            group.storedRead = !exists;
            newHeader = !exists;
            return json{{"NOTRAN", text(notran)}};
        });
    } catch (const HttpError&) {
        // A number whose header was refused stays the session's, and counts no more
        // against its limit of unused numbers.
        if (issued) c.numbers.markRefused(c.user(), namadb, notran);
        throw;
    }
    // Once the header is committed: a header run again (a lock conflict, a failed
    // commit) still finds its number unused. The header stands even when the mark
    // cannot be written; the number then counts as unused for the save-idle time.
    if (newHeader) {
        try {
            c.numbers.markUsed(c.user(), namadb, notran);
        } catch (const core::db::DbError&) {
        }
    }
    std::lock_guard lock(save->mutex());
    save->setGroup(std::move(group));
    save->setHeader(std::move(values));
    if (save->mayWriteAhead()) save->writeAhead(c.saves.writers().start(*branchPool, notran));
    return answer;
}

// The session's save of the request's transaction kept on this instance, once its header
// was stored; otherwise 409 saying why (held by another session, or to be sent again).
std::shared_ptr<OpenSave> heldSave(Context& c, const QString& notran, bool completing = false) {
    if (auto save = c.saves.find(c.branch().database, notran, c.user(), c.memoryOnly)) return save;
    c.onBranchRead([&](Transaction& tr, const Branch&) -> json {
        c.saves.refuse(tr, notran, c.user(), completing);
    });
    throw notSavedBySession(notran); // (refuse always throws)
}

// The save's own lock; on an HTTP loop only when free (a worker may hold it while it
// writes the save).
std::unique_lock<std::mutex> lockSave(Context& c, OpenSave& save) {
    std::unique_lock lock(save.mutex(), std::defer_lock);
    if (!c.memoryOnly)
        lock.lock();
    else if (!lock.try_lock())
        throw NotInMemory{};
    return lock;
}

// The old lines go when the save completes; until then the lines stay as they are.
json delDetl(Context& c) {
    const QString notran = requiredNotran(c);
    auto save = heldSave(c, notran);
    const auto lock = lockSave(c, *save);
    if (!save->open()) throw notSavedBySession(notran);
    save->clearLines();
    return json{{"NOTRAN", text(notran)}};
}

// A line is checked and kept with the save; the completing request stores it.
json postDetl(Context& c) {
    MemberLine line;
    line.notran = requiredNotran(c);
    line.nourut = c.params.wholeNumber("nourut");
    if (line.nourut < 1)
        throw badRequest(QStringLiteral("Nomor baris %1 tidak berlaku: baris dihitung dari 1 "
                                        "(nourut)")
                             .arg(line.nourut));
    line.idanggota = c.params.code("idanggota", 10);
    line.crelwk = c.params.amount("crelwk");
    line.nompyd = c.params.code("nompyd", 12);
    line.fldrop = c.params.flag("fldrop");
    line.creskr = c.params.amount("creskr");
    line.cre4pr = c.params.amount("cre4pr");
    line.crekbj = c.params.amount("crekbj");
    line.credpp = c.params.amount("credpp");
    line.conbyr = c.params.wholeNumber("conbyr");
    line.crebuk = c.params.amount("crebuk");
    line.crebrc = c.params.amount("crebrc");
    line.deblwk = c.params.amount("deblwk");
    line.debskr = c.params.amount("debskr");
    line.deb4pr = c.params.amount("deb4pr");
    line.debmgo = c.params.amount("debmgo");
    line.debbrc = c.params.amount("debbrc");
    line.debmqs = c.params.amount("debmqs");
    line.absens = c.params.code("absens", 1);
    line.ketera = c.params.text("ketera", 50);
    auto save = heldSave(c, line.notran);
    const auto lock = lockSave(c, *save);
    if (!save->open()) throw notSavedBySession(line.notran);
    // Read only when a line needs them: the group of a member outside the save's group,
    // the lines of a transaction saved again without clearing them first.
    save->keep(
        line,
        [&](const QString& idanggota) {
            if (c.memoryOnly) throw NotInMemory{};
            std::optional<QString> group;
            c.onBranchRead([&](Transaction& tr, const Branch&) {
                auto rows = tr.select("select idmajelis from anggota where idanggota = :idanggota",
                                      {{"idanggota", idanggota}});
                if (!rows.empty()) group = rows.front()[0].toText().trimmed();
                return json();
            });
            return group;
        },
        [&] {
            if (c.memoryOnly) throw NotInMemory{};
            std::map<int, QString> lines;
            c.onBranchRead([&](Transaction& tr, const Branch&) {
                lines = SaveGroup::readStoredLines(tr, line.notran);
                return json();
            });
            return lines;
        });
    return json{{"NOTRAN", text(line.notran)}, {"NOURUT", line.nourut}};
}

// The completion's work in `tr` once the lines are written: checked again as a whole,
// the header stored and the transaction pending. False when a line's amounts changed
// since it was written.
bool completeLines(Context& c, Transaction& tr, const Branch& branch, OpenSave& save,
                   const QString& notran, int jumlah, bool written) {
    requireOpen(tr, branch);
    savedHeader(tr, notran);
    const HeaderValues& values = save.header();
    const bool same = save.recheck(SaveGroup::read(tr, c.pool(branch).saveGroups(),
                                                   values.idmajelis, notran, !save.cleared()));
    if (written && !same) return false;
    // A transaction without lines is no meeting: a group with members is saved with them.
    if (jumlah == 0 && save.group().listedMembers() > 0)
        throw badRequest(QStringLiteral("Transaksi tanpa baris anggota tidak disimpan: rembug %1 "
                                        "punya %2 anggota. Muat anggotanya dengan tombol "
                                        "Transaksi, lalu Simpan lagi (jumlah 0)")
                             .arg(values.idmajelis)
                             .arg(save.group().listedMembers()));
    if (!written) save.write(tr, notran);
    if (!save.checkWhole(values.idmajelis, jumlah))
        checkStoredLines(tr, notran, Header{"T", c.user().userid, values.idmajelis}, jumlah);
    // the hold goes with the save; one taken over once it ran out is another's save now
    if (!SaveLocks::giveBack(tr, notran, c.user())) c.saves.refuse(tr, notran, c.user(), true);
    completeHeader(tr, notran, values);
    return true;
}

// The completion in the transaction that wrote the lines ahead; false when the lines
// must be written again (nothing of that transaction stays then).
bool completeWritten(Context& c, OpenSave& save, LineWriter::Held& held, const QString& notran,
                     int jumlah) {
    Transaction& tr = *held.tr;
    const Branch branch = c.branch();
    DbPool::WriteTurn turn(c.pool(branch));
    try {
        if (completeLines(c, tr, branch, save, notran, jumlah, true)) {
            tr.commit();
            return true;
        }
        tr.rollback();
        return false;
    } catch (const core::db::DbError&) {
        // a conflict or a lost attachment: written again in a transaction of its own
        held.lease.discard();
        return false;
    }
}

// The last request of a save: its lines are written and the draft becomes pending, in
// one database transaction (the one that wrote them ahead, when there is one).
json postSelesai(Context& c) {
    const QString notran = requiredNotran(c);
    const int jumlah = c.params.wholeNumber("jumlah");
    // (a save given up with its draft, deleted or removed once idle, says so)
    std::shared_ptr<OpenSave> save = heldSave(c, notran, true);
    std::lock_guard lock(save->mutex());
    if (!save->open()) throw notSavedBySession(notran);
    const json answer{{"NOTRAN", text(notran)}, {"JUMLAH", jumlah}, {"FLOTOR", "T"}};
    bool done = false;
    if (auto writer = save->stopWritingAhead())
        if (auto held = writer->finish()) done = completeWritten(c, *save, *held, notran, jumlah);
    if (!done)
        c.onBranch([&](Transaction& tr, const Branch& branch) {
            completeLines(c, tr, branch, *save, notran, jumlah, false);
            return json();
        });
    c.saves.release(c.branch().database, notran, c.user());
    return answer;
}

// Removes a draft or pending transaction of the user with its lines; also on a closed
// day, never in a closed book year.
json delMast(Context& c) {
    const QString notran = requiredNotran(c);
    const Branch b = c.branch();
    // lines the session's save wrote ahead would hold the deletion up
    if (auto save = c.saves.held(b.database, notran, c.user()))
        if (auto writer = save->stopWritingAhead()) writer->stopAndWait();
    bool draft = false;
    json answer = c.onBranch([&](Transaction& tr, const Branch& branch) {
        if (branch.closedYear)
            throw HttpError(
                409,
                QStringLiteral(
                    "Tahun buku sudah ditutup; transaksi tidak dapat disimpan atau diubah. (%1)")
                    .arg(branch.namadb));
        const auto h = changeableHeader(tr, notran, c.user().userid);
        if (!h)
            throw HttpError(404, QStringLiteral("Transaksi %1 tidak ada: muat ulang daftarnya "
                                                "(notran)")
                                     .arg(notran));
        c.saves.refuseOthers(tr, notran, c.user());
        draft = h->draft();
        tr.execute("delete from tra_detl where notran = :notran", {{"notran", notran}});
        tr.execute("delete from tra_mast where notran = :notran", {{"notran", notran}});
        return json{{"NOTRAN", text(notran)}};
    });
    c.saves.release(b.database, notran, c.user());
    // A draft's number was never a transaction's: set aside for the session that drew it,
    // as when an idle draft is given up.
    if (draft) {
        try {
            c.numbers.markGivenUp(b.namadb, notran);
        } catch (const core::db::DbError&) {
        }
    }
    return answer;
}

} // namespace

void addEntryEndpoints(Routes& routes) {
    routes["/inp_trans/set_desa.php"] = setDesa;
    routes["/inp_trans/set_rumpun.php"] = setRumpun;
    routes["/inp_trans/set_kas.php"] = setKas;
    routes["/inp_trans/set_absen.php"] = setAbsen;
    routes["/inp_trans/set_inptran.php"] = setInptran;
    routes["/inp_trans/set_mast.php"] = setMast;
    routes["/inp_trans/post_mast.php"] = postMast;
    routes["/inp_trans/post_detl.php"] = postDetl;
    routes["/inp_trans/del_mast.php"] = delMast;
    routes["/inp_trans/del_detl.php"] = delDetl;
    routes["/inp_trans/post_selesai.php"] = postSelesai;
    routes["/notran.php"] = notranEndpoint;
    routes["/cek_closing.php"] = cekClosing;
}

} // namespace service
