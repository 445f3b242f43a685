/*
 * Keeps the lines of one save in memory, checks each against the group read with the save's
 * header, and writes them all at completion. SaveGroup::read gathers the group's members (through
 * the kept-members cache), the members' other pending uses, the attendance codes and, for an
 * existing transaction, its stored lines. setGroup installs that group, and countLines derives two
 * maps from it: line number to member, and member to line number. keep checks a line against the
 * group and those maps, works out its disbursement and installments, and keeps it. recheck replays
 * every kept line against a group read again; write hands them to LineStore. writerMutex_ guards
 * the write-ahead writer alone, because end() may run while another thread holds the save.
 */
#include "open_save.h"

#include <algorithm>

#include "core/formats.h"
#include "http_error.h"
#include "json_values.h"
#include "line_store.h"
#include "line_writer.h"

namespace service {

using core::db::Row;
using core::db::Transaction;

namespace {

// The group's members with their savings and all their financings.
std::shared_ptr<const SaveGroup::Members> readMembers(Transaction& tr, const QString& idmajelis) {
    // The left joins give one row per member and financing, so a member with three financings
    // arrives in three rows, and a member with none in one row whose financing columns are null.
    auto members = std::make_shared<SaveGroup::Members>();
    for (const Row& r :
         tr.select("select a.idanggota, x.nompyd, x.stspyd, x.plafon, x.angpkk, x.angmgn,"
                   " x.angmgo, s.salpkk, s.salmgn, s.salcnt, a.stsanggota,"
                   " b.sawpkk + b.salpkk, b.sawmgo + b.salmgo, b.saw4pr + b.sal4pr,"
                   " b.sawskr + b.salskr, b.sawbrc + b.salbrc"
                   " from anggota a"
                   " left join anggota_saldo b on b.idanggota = a.idanggota"
                   " left join pyd_mast x on x.idanggota = a.idanggota"
                   " left join pyd_saldo s on s.nompyd = x.nompyd"
                   " where a.idmajelis = :idmajelis order by a.idanggota, x.nompyd",
                   {{"idmajelis", idmajelis}})) {
        // operator[] creates the member on its first row; later rows of the same member find the
        // entry again and only add financings.
        SaveGroup::Member& member = (*members)[r[0].toText().trimmed()];
        // Status "2" marks a member who has left. The member stays in the map, so a line naming it
        // still passes, but listedMembers leaves it out.
        member.left = r[10].toText().trimmed() == QLatin1String("2");
        // stored credit-negative
        for (int k = 0; k < kSavingsKinds; ++k)
            member.savings[size_t(k)] = available(-number(r[11 + k]), 0);
        // A null nompyd means no financing was joined, so the member keeps its savings and an
        // empty financing list.
        if (r[1].isNull()) continue;
        // The fields follow the select order: columns 1 to 8, then the instalment count in column
        // 9 as a whole number.
        member.financings.push_back({r[1].toText().trimmed(), r[2].toText().trimmed(), number(r[3]),
                                     number(r[4]), number(r[5]), number(r[6]), number(r[7]),
                                     number(r[8]), int(whole(r[9]))});
    }
    return members;
}

} // namespace

SaveGroup SaveGroup::read(Transaction& tr, KeptMembers& kept, const QString& idmajelis,
                          const QString& notran, bool stored) {
    SaveGroup g;
    g.idmajelis = idmajelis;
    // The members go through `kept` under the group's key. readMembers runs on this same
    // transaction when `kept` calls the lambda.
    g.members =
        kept.get(tr, idmajelis.toStdString(), [&] { return readMembers(tr, idmajelis); }).value;
    g.pending = pendingUseOfGroup(tr, idmajelis, notran);
    // Attendance codes are trimmed so that they compare with the absens sent, which keep checks as
    // is.
    for (const Row& r : tr.select("select kode from pas_absen"))
        g.attendanceCodes.insert(r[0].toText().trimmed());
    // With `stored` false, storedLines stays empty and storedRead keeps its default true, so keep
    // never asks for lines of a transaction that has none.
    if (stored) g.storedLines = readStoredLines(tr, notran);
    return g;
}

// For example, 12 members of whom 2 have left give 10.
int SaveGroup::listedMembers() const {
    return int(std::count_if(members->begin(), members->end(),
                             [](const auto& m) { return !m.second.left; }));
}

// Member ids are trimmed like those in readMembers, so they compare with the kept lines'
// idanggota. A line number seen twice keeps its last row.
std::map<int, QString> SaveGroup::readStoredLines(Transaction& tr, const QString& notran) {
    std::map<int, QString> lines;
    for (const Row& r : tr.select("select nourut, idanggota from tra_detl where notran = :notran",
                                  {{"notran", notran}}))
        lines[int(r[0].toInt())] = r[1].toText().trimmed();
    return lines;
}

// Only the group is replaced; kept_ and cleared_ stay, so countLines rebuilds both maps from the
// new group's stored lines plus the lines already kept.
void OpenSave::setGroup(SaveGroup group) {
    group_ = std::move(group);
    countLines();
}

OpenSave::~OpenSave() {
    // A writer still held when the save is destroyed is stopped, so it does not go on writing for
    // a save that no longer exists.
    if (writer_) writer_->stop();
}

void OpenSave::end() {
    // ended_ is set before taking writerMutex_, so a writer offered after this point is stopped by
    // writeAhead instead of being adopted.
    ended_ = true;
    std::lock_guard lock(writerMutex_);
    if (writer_) writer_->stop();
    writer_.reset();
}

bool OpenSave::mayWriteAhead() {
    std::lock_guard lock(writerMutex_);
    // A writer may only start on a save with nothing kept and nothing cleared, so everything it
    // writes comes from keep calls after it was set.
    return !writer_ && !cleared_ && kept_.empty() && !ended_;
}

void OpenSave::writeAhead(std::shared_ptr<LineWriter> writer) {
    if (!writer) return;
    std::lock_guard lock(writerMutex_);
    // A second writer, or one arriving after end(), is stopped at once and not held.
    if (writer_ || ended_) {
        writer->stop();
        return;
    }
    writer_ = std::move(writer);
}

std::shared_ptr<LineWriter> OpenSave::stopWritingAhead() {
    std::lock_guard lock(writerMutex_);
    // Moving out leaves writer_ empty, so later keep calls write nothing ahead.
    return std::move(writer_);
}

void OpenSave::clearLines() {
    // cleared_ makes countLines ignore the stored lines, so their numbers and members become free
    // for new lines; the writer, if any, is told to clear too.
    cleared_ = true;
    kept_.clear();
    countLines();
    std::lock_guard lock(writerMutex_);
    if (writer_) writer_->clear();
}

// Stored lines come first and kept lines override their numbers. For example, stored {1:A, 2:B}
// and kept {2:C} give memberOn_ {1:A, 2:C} and lineOf_ {A:1, C:2}, so B is on no line.
void OpenSave::countLines() {
    memberOn_.clear();
    if (!cleared_) memberOn_ = group_->storedLines;
    for (const auto& [nourut, kept] : kept_)
        memberOn_[nourut] = kept.line.idanggota;
    lineOf_.clear();
    for (const auto& [nourut, idanggota] : memberOn_)
        lineOf_[idanggota] = nourut;
}

void OpenSave::keep(const MemberLine& line,
                    const std::function<std::optional<QString>(const QString&)>& groupOf,
                    const std::function<std::map<int, QString>()>& storedLines) {
    // Stored lines not read with the header are read once, by the first line that needs them. If
    // storedLines throws, storedRead stays false and the maps are untouched.
    if (!cleared_ && !group_->storedRead) {
        group_->storedLines = storedLines();
        group_->storedRead = true;
        countLines();
    }
    const SaveGroup& g = *group_;
    // An empty absens is accepted without a lookup.
    if (!line.absens.isEmpty() && !g.attendanceCodes.count(line.absens))
        throw badRequest(
            QStringLiteral(
                "Kode absen %1 tidak dikenal; pilih kode absen dari daftar. (kunci absens)")
                .arg(line.absens));
    auto member = g.members->find(line.idanggota);
    // groupOf only chooses the message: an unknown member, or a member of another group.
    if (member == g.members->end()) {
        if (!groupOf(line.idanggota))
            throw badRequest(QStringLiteral("Anggota %1 tidak dikenal; muat ulang anggota lalu "
                                            "simpan lagi. (kunci idanggota)")
                                 .arg(line.idanggota));
        throw badRequest(QStringLiteral("Anggota %1 bukan anggota rembug %2; muat ulang anggota "
                                        "lalu simpan lagi. (kunci idanggota)")
                             .arg(line.idanggota, g.idmajelis));
    }
    // The same member sent again under its own number passes both checks and replaces the earlier
    // line.
    if (auto on = memberOn_.find(line.nourut);
        on != memberOn_.end() && on->second != line.idanggota)
        throw badRequest(
            QStringLiteral(
                "Baris %1 milik anggota %2; muat ulang anggota lalu simpan lagi. (kunci nourut)")
                .arg(line.nourut)
                .arg(on->second));
    if (auto at = lineOf_.find(line.idanggota); at != lineOf_.end() && at->second != line.nourut)
        throw badRequest(QStringLiteral("Anggota %1 sudah ada di baris %2; muat ulang anggota lalu "
                                        "simpan lagi. (kunci idanggota)")
                             .arg(line.idanggota)
                             .arg(at->second));

    // The running financing and the one awaiting disbursement: the named one when it is
    // in that state, else the member's first one.
    const SaveGroup::Financing* running = nullptr;
    const SaveGroup::Financing* waiting = nullptr;
    bool namedIsMembers = false;
    const auto used = g.pending.find(line.idanggota);
    // A member with no other pending transaction gets a default PendingUse.
    const PendingUse use = used == g.pending.end() ? PendingUse() : used->second;
    // A financing named by the line wins its state over any earlier one. Otherwise the first in
    // nompyd order is taken. For example, with P1 and P2 both in state "1", a line naming P2 runs
    // on P2, and a line naming none runs on P1.
    for (const SaveGroup::Financing& f : member->second.financings) {
        const bool named = f.nompyd == line.nompyd;
        namedIsMembers = namedIsMembers || named;
        if (f.stspyd == QLatin1String("1") && (!running || named)) running = &f;
        if (f.stspyd == QLatin1String("0") && (!waiting || named)) waiting = &f;
    }
    if (!line.nompyd.isEmpty() && !namedIsMembers)
        throw badRequest(QStringLiteral("Pembiayaan %1 bukan milik anggota %2; muat ulang anggota "
                                        "lalu simpan lagi. (kunci nompyd)")
                             .arg(line.nompyd, line.idanggota));
    Kept k{line, line.nompyd, 0, {}};
    // A disbursement needs a financing in state "0" that no other unauthorised transaction has
    // disbursed. debdrp is set to its full plafon.
    if (line.fldrop == QLatin1String("Y")) {
        if (!waiting)
            throw badRequest(QStringLiteral("Anggota %1 tidak punya pembiayaan yang menunggu "
                                            "droping; hapus centang droping. (kunci fldrop)")
                                 .arg(line.idanggota));
        if (use.disbursed)
            throw badRequest(
                QStringLiteral("Pembiayaan %1 anggota %2 sudah dicairkan oleh transaksi lain yang "
                               "belum diotorisasi: hapus centang Droping-nya (fldrop)")
                    .arg(waiting->nompyd, line.idanggota));
        k.debdrp = waiting->plafon;
    }
    // Installments: n of them, at most what is left, as the entry grid counts them.
    if (line.conbyr > 0) {
        if (!running)
            throw badRequest(QStringLiteral("Anggota %1 tidak punya pembiayaan berjalan; kosongkan "
                                            "jumlah angsuran. (kunci conbyr)")
                                 .arg(line.idanggota));
        // The instalment count is turned into amounts over the terms left once the member's other
        // pending transactions are taken.
        k.paid = core::instalmentOf(
            line.conbyr, availableTerms({running->salcnt, running->salpkk, running->salmgn,
                                         running->angpkk, running->angmgn, running->angmgo},
                                        use));
    }
    // Withdrawals, each net of its kind's deposit on the line (as the authorisation posts
    // them), within what is left of the balance.
    const SavingsAmounts withdrawals{line.deblwk, line.debmgo, line.deb4pr, line.debskr,
                                     line.debbrc};
    // The savings deposit for the second kind is the savings part of the instalment just worked
    // out, so `paid` must be computed before this check.
    const SavingsAmounts deposits{line.crelwk, k.paid.savings, line.cre4pr, line.creskr,
                                  line.crebrc};
    for (int i = 0; i < kSavingsKinds; ++i) {
        const size_t at = size_t(i);
        const double taken = withdrawals[at] - deposits[at];
        const double there = available(member->second.savings[at], use.withdrawn[at]);
        // Half a cent of tolerance covers rounding. For example, withdrawing 100 with a deposit of
        // 30 takes 70: it is refused with 60 available and accepted with 70. A deposit that covers
        // the withdrawal is never refused.
        if (taken > 0.005 && taken > there + 0.005)
            throw badRequest(QStringLiteral("Penarikan %1 anggota %2 (%3) melebihi saldo yang "
                                            "tersedia %4: kurangi penarikannya (%5)")
                                 .arg(QLatin1String(savingsName(Savings(i))), line.idanggota,
                                      core::floatToText(taken),
                                      core::floatToText(std::max(there, 0.0)),
                                      QLatin1String(withdrawalKey(Savings(i)))));
    }
    // A line naming no financing is stored with the running one, else the waiting one, else none.
    if (k.nompyd.isEmpty())
        k.nompyd = running ? running->nompyd : waiting ? waiting->nompyd : QString();
    {
        // The writer is used under writerMutex_ because end() may drop it from another thread.
        std::lock_guard lock(writerMutex_);
        if (writer_) writer_->write(line.nourut, k);
    }
    // The maps are updated in place, which is enough because the checks above ensure the number
    // and the member belong to each other.
    kept_[line.nourut] = std::move(k);
    memberOn_[line.nourut] = line.idanggota;
    lineOf_[line.idanggota] = line.nourut;
}

bool OpenSave::recheck(SaveGroup group) {
    // The replay runs on a fresh OpenSave with no writer, so nothing is written ahead. If keep
    // throws, fresh is discarded and this save stays unchanged.
    OpenSave fresh;
    fresh.group_ = std::move(group);
    fresh.cleared_ = cleared_;
    fresh.countLines();
    for (const auto& [nourut, k] : kept_) {
        // A member missing from the re-read group is copied unchecked, so that checkWhole can name
        // its line.
        if (!fresh.group_->members->count(k.line.idanggota)) {
            fresh.kept_[nourut] = k;
            continue;
        }
        // Lines are replayed in line-number order, each checked against the maps built from those
        // before it. groupOf answers none, because a member outside the group never reaches it
        // here.
        fresh.keep(k.line, [](const QString&) { return std::nullopt; });
    }
    // Only the line numbers and the derived amounts are compared, with exact floating-point
    // equality. The lines as sent cannot differ.
    const bool same = std::equal(kept_.begin(), kept_.end(), fresh.kept_.begin(), fresh.kept_.end(),
                                 [](const auto& a, const auto& b) {
                                     return a.first == b.first &&
                                            a.second.nompyd == b.second.nompyd &&
                                            a.second.debdrp == b.second.debdrp &&
                                            a.second.paid.count == b.second.paid.count &&
                                            a.second.paid.principal == b.second.paid.principal &&
                                            a.second.paid.margin == b.second.paid.margin &&
                                            a.second.paid.savings == b.second.paid.savings;
                                 });
    group_ = std::move(fresh.group_);
    kept_ = std::move(fresh.kept_);
    countLines();
    return same;
}

// Once the lines were cleared, the stored ones are removed first; the kept lines are then written
// in line-number order before finish().
void OpenSave::write(Transaction& tr, const QString& notran) const {
    LineStore lines(tr, notran);
    if (cleared_) lines.clear();
    for (const auto& [nourut, k] : kept_)
        lines.write(nourut, k);
    lines.finish();
}

bool OpenSave::checkWhole(const QString& idmajelis, int lines) const {
    // False here tells the caller to read the stored lines: either nothing was cleared, or the
    // header's group changed.
    if (!cleared_ || group_->idmajelis != idmajelis) return false;
    if (int(kept_.size()) != lines)
        throw badRequest(QStringLiteral("Baris tersimpan (%1) tidak sama dengan jumlah anggota "
                                        "(%2); simpan lagi. (kunci jumlah)")
                             .arg(kept_.size())
                             .arg(lines));
    // A header sent again may have named another group after some lines came.
    for (const auto& [nourut, k] : kept_)
        if (!group_->members->count(k.line.idanggota))
            throw badRequest(QStringLiteral("Anggota %2 bukan anggota rembug %3; muat ulang "
                                            "anggota lalu simpan lagi. (baris nourut %1)")
                                 .arg(nourut)
                                 .arg(k.line.idanggota, idmajelis));
    // (a member on two lines was refused when the second one came)
    return true;
}

} // namespace service
