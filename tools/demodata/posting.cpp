/*
 * Keeps the generator's financings and member savings in step with authorised meetings and queues
 * the resulting rows into BulkRows buffers, each backed by an external file under the files
 * prefix. disburse and payInstallments change a financing's schedule and balances and raise its
 * changed flags, and postSavings does the same for a member's savings movements. Posting::meeting
 * queues savings history and ledger lines for each meeting. store later walks members and finished
 * financings, queues only what the flags mark, then inserts or updates the buffers. The stored
 * flags and storedPaid make a row's first write an insert and every later write an update.
 */
#include "tools/demodata/posting.h"

#include <algorithm>
#include <map>

namespace demodata {

using core::db::Query;
using core::db::Transaction;
using core::db::Value;

namespace {
// Writes null rather than an empty text when the installment has no meeting number.
void notranOf(BulkRows& rows, const Installment& i) {
    if (i.notran.isEmpty())
        rows.null();
    else
        rows.text(i.notran);
}
} // namespace

// New accounts and new balance rows are inserted; date rows and existing balance rows are updated
// by nompyd, on the same tables the inserts fill.
FinancingRows::FinancingRows(Transaction& tr, const QString& files)
    : master(tr, "pyd_mast",
             {"nompyd", "idanggota", "kdprod", "kdtuju", "pydke", "tglmohon", "plafon", "margin",
              "jwaktu", "swaktu", "angpkk", "angmgn", "angmgo", "bay4pr", "baykbj", "baydpp",
              "stspyd"},
             files + "pyd_mast.dat"),
      dates(tr, "pyd_mast", {"nompyd", "stspyd", "tgdrop", "tglang", "tgjtmp"},
            files + "pyd_mast_dates.dat"),
      newBalance(tr, "pyd_saldo", {"nompyd", "salpkk", "salmgn", "salcnt", "tgbyat", "hartgk"},
                 files + "pyd_saldo.dat"),
      balance(tr, "pyd_saldo", {"nompyd", "salpkk", "salmgn", "salcnt", "tgbyat", "hartgk"},
              files + "pyd_saldo_changed.dat") {}

// tglmohon is 14 days before disbursement, or the member's registration date when no disbursement
// meeting is set; the status comes from the caller, and swaktu is always MGG.
void FinancingRows::addMaster(const Member& m, const Financing& f, char status) {
    master.text(f.nompyd).text(m.id).text(f.kdprod).text(f.kdtuju).integer(f.pydke);
    master.date(f.disburseOn.isValid() ? f.disburseOn.addDays(-14) : m.registered);
    master.number(f.plafon).number(f.margin).integer(f.jwaktu).text("MGG");
    master.number(f.angpkk).number(f.angmgn).number(f.angmgo);
    master.number(f.bay4pr).number(f.baykbj).number(f.baydpp).text(QString(QChar(status)));
}

// The first due date is tgdrop plus 7 days and maturity is tgdrop plus 7 × jwaktu days, so jwaktu
// 25 puts maturity 175 days after tgdrop.
void FinancingRows::addDates(const Financing& f) {
    dates.text(f.nompyd).text(QString(QChar(f.status))).date(f.tgdrop);
    dates.date(f.tgdrop.addDays(7)).date(f.tgdrop.addDays(7 * f.jwaktu));
}

// Both buffers take the same columns; only the target differs, an update for an existing saldo row
// and an insert otherwise.
void FinancingRows::addBalance(const Financing& f, bool stored) {
    BulkRows& rows = stored ? balance : newBalance;
    rows.text(f.nompyd).number(f.salpkk).number(f.salmgn).integer(f.salcnt).date(f.tgbyat);
    rows.integer(f.hartgk);
}

// The masters must be inserted before the date update runs, or it would find no rows to change.
void FinancingRows::load(Transaction& tr) {
    master.insert(tr);
    dates.update(tr, {"nompyd"}); // the rows just inserted too
    newBalance.insert(tr);
    balance.update(tr, {"nompyd"});
}

// A line with no savings column set leaves the member unflagged, so store writes no balance row
// for it.
void postSavings(Member& m, const Line& l) {
    if (l.crelwk == 0 && l.deblwk == 0 && l.cremgo == 0 && l.debmgo == 0 && l.cre4pr == 0 &&
        l.deb4pr == 0 && l.creskr == 0 && l.debskr == 0 && l.crebrc == 0 && l.debbrc == 0)
        return;
    // the same operations in the same order as the balance update, so the same bits
    m.movements[Pkk] = m.movements[Pkk] + l.deblwk - l.crelwk;
    m.movements[Mgo] = m.movements[Mgo] + l.debmgo - l.cremgo;
    m.movements[P4] = m.movements[P4] + l.deb4pr - l.cre4pr;
    m.movements[Skr] = m.movements[Skr] + l.debskr - l.creskr;
    m.movements[Brc] = m.movements[Brc] + l.debbrc - l.crebrc;
    // Each kind accumulates debit minus credit over the book year; the flag makes store queue one
    // anggota_saldo row with the totals, not one per line.
    m.movementsChanged = true;
}

// Builds jwaktu weekly installments from one week after the meeting, replacing any earlier
// schedule, resets the outstanding balance to the full plafon and margin, and flags master and
// balance for writing.
void disburse(Financing& f, const QDate& date) {
    f.schedule.clear();
    for (int k = 1; k <= f.jwaktu; ++k) {
        Installment i;
        i.due = date.addDays(7 * k);
        // the last installment takes what rounding left over
        i.pkk = k == f.jwaktu ? f.plafon - f.angpkk * double(f.jwaktu - 1) : f.angpkk;
        // Margin follows the principal's rule: plafon 1,000,000 over 3 weeks with angpkk 333,400
        // gives 333,400 twice and 333,200 last.
        i.mgn = k == f.jwaktu ? f.margin - f.angmgn * double(f.jwaktu - 1) : f.angmgn;
        i.mgo = f.angmgo;
        f.schedule.push_back(i);
    }
    f.status = '1';
    f.tgdrop = date;
    f.masterChanged = true;
    f.salpkk = f.plafon;
    f.salmgn = f.margin;
    f.salcnt = f.jwaktu;
    f.tgbyat = date;
    f.hartgk = 0;
    f.paid = 0;
    f.balanceChanged = true;
}

// Marks the next conbyr unpaid installments as paid at this meeting, lowers the balances by the
// amounts the caller gives, and recomputes arrears from the first installment still unpaid.
void payInstallments(Financing& f, const QString& notran, const QDate& date, int conbyr, double pkk,
                     double mgn) {
    // Clamped so the marking stops at the end of the schedule even when conbyr asks for more.
    const int last = std::min(f.paid + conbyr, int(f.schedule.size()));
    if (conbyr > 0 && f.paid < int(f.schedule.size())) {
        for (int k = f.paid; k < last; ++k) {
            f.schedule[std::size_t(k)].paidOn = date;
            f.schedule[std::size_t(k)].notran = notran;
        }
        f.paid += conbyr;
    }
    // days in arrears from the first installment still unpaid
    const QDate due =
        f.paid < int(f.schedule.size()) ? f.schedule[std::size_t(f.paid)].due : QDate();
    f.salpkk = f.salpkk - pkk;
    f.salmgn = f.salmgn - mgn;
    f.salcnt = std::max(f.salcnt - conbyr, 0);
    f.tgbyat = date;
    // Zero when everything is paid or the next due date is today or later; a due date seven days
    // before date gives hartgk 7.
    f.hartgk = !due.isValid() || due >= date ? 0 : int(due.daysTo(date));
    f.balanceChanged = true;
    // A remainder below half a rupiah still closes the financing (status 2), and the master is
    // flagged so its new status is written.
    if (f.salcnt == 0 && f.salpkk < 0.005) {
        f.status = '2';
        f.masterChanged = true;
    }
}

// kindAccounts pairs each savings or fee kode with its ledger account.
Posting::Posting(Transaction& tr, std::vector<std::pair<QString, QString>> kindAccounts,
                 const QString& files)
    : kinds_(std::move(kindAccounts)),
      history_(tr, "anggota_htrn",
               {"idanggota", "tgltra", "notran", "nourut", "kdtran", "jnapli", "jumtra", "idinpt"},
               files + "anggota_htrn.dat"),
      ledger_(tr, "gl_hstrn",
              {"notran", "nourut", "noacct", "tgltra", "tglbyr", "ketera", "jumtra", "idinpt"},
              files + "gl_hstrn.dat") {}

void Posting::meeting(const QString& notran, const QDate& date, const QString& idinpt,
                      const QString& cash, const QString& ketera, const std::vector<Line>& lines,
                      const std::vector<std::pair<QString, double>>& financingLines) {
    // One anggota_htrn row per non-zero column: credits (SET) are stored negative and debits (TAR)
    // positive, with jnapli numbering the savings kinds 1 to 4.
    auto history = [&](const Line& l, double amount, const char* kdtran, const char* jnapli,
                       double jumtra) {
        if (amount == 0) return;
        history_.text(l.idanggota).date(date).text(notran).integer(l.nourut);
        history_.text(kdtran).text(jnapli).number(jumtra).text(idinpt);
    };
    for (const Line& l : lines) {
        history(l, l.crelwk, "SET", "1", -l.crelwk);
        history(l, l.deblwk, "TAR", "1", l.deblwk);
        history(l, l.cremgo, "SET", "2", -l.cremgo);
        history(l, l.debmgo, "TAR", "2", l.debmgo);
        history(l, l.cre4pr, "SET", "3", -l.cre4pr);
        history(l, l.deb4pr, "TAR", "3", l.deb4pr);
        history(l, l.creskr, "SET", "4", -l.creskr);
        history(l, l.debskr, "TAR", "4", l.debskr);
    }

    // Every amount is a whole number of rupiah, so the sums do not depend on the order
    // in which they are added.
    std::map<QString, double> accounts;
    for (const auto& [account, amount] : financingLines)
        accounts[account] += amount;
    // Each configured kode adds the lines' net movement to its account: fee kodes subtract their
    // credits, MQS adds its debit, and an unknown kode adds nothing.
    if (!lines.empty())
        for (const auto& [kode, account] : kinds_) {
            double sum = 0;
            for (const Line& l : lines) {
                if (kode == "PKK")
                    sum += l.deblwk - l.crelwk;
                else if (kode == "MGO")
                    sum += l.debmgo - l.cremgo;
                else if (kode == "4PR")
                    sum += l.deb4pr - l.cre4pr;
                else if (kode == "SKR")
                    sum += l.debskr - l.creskr;
                else if (kode == "BRC")
                    sum += l.debbrc - l.crebrc;
                else if (kode == "KBJ")
                    sum -= l.crekbj;
                else if (kode == "ASU")
                    sum -= l.creasu;
                else if (kode == "BUK")
                    sum -= l.crebuk;
                else if (kode == "MQS")
                    sum += l.debmqs;
            }
            accounts[account] += sum;
        }
    int line = 0;
    double total = 0;
    // Lines are numbered from 1 within the meeting and carry the meeting date as both tgltra and
    // tglbyr; totals_ keeps accumulating across meetings.
    auto post = [&](const QString& account, double amount) {
        ledger_.text(notran).integer(++line).text(account).date(date).date(date);
        ledger_.text(ketera).number(amount).text(idinpt);
        totals_[account] += amount;
    };
    // The map yields accounts in key order, so the ledger's nourut follows the account code, and
    // accounts that net to zero get no line.
    for (const auto& [account, amount] : accounts)
        if (amount != 0) {
            post(account, amount);
            total = total + amount;
        }
    // Accounts summing to 150,000 give a cash line of -150,000, so each meeting's lines sum to
    // zero; a meeting that nets to zero gets no cash line.
    if (total != 0) post(cash, -total); // the field officer's cash takes the balance
}

// Meant to be called repeatedly: the flags make each call queue only the changes since the last
// one.
void store(Transaction& tr, std::vector<Member>& members,
           std::vector<std::unique_ptr<Financing>>& finished, const QString& files) {
    FinancingRows financings(tr, files);
    BulkRows schedule(
        tr, "pyd_tabang",
        {"nompyd", "angke", "tglang", "angpkk", "angmgn", "angmgo", "flbyr", "tglbyr", "notran"},
        files + "pyd_tabang.dat");
    BulkRows payment(tr, "pyd_tabang", {"nompyd", "angke", "flbyr", "tglbyr", "notran"},
                     files + "pyd_tabang_paid.dat");
    BulkRows savings(tr, "anggota_saldo",
                     {"idanggota", "salpkk", "salmgo", "sal4pr", "salskr", "salbrc"},
                     files + "anggota_saldo_changed.dat");
    // Changes only members still at status 0, so it does nothing for one already active.
    Query active(tr,
                 "update anggota set stsanggota = '1' where idanggota = :i and stsanggota = '0'");
    // A new master is inserted with status 0, and masterChanged is then raised whenever the real
    // status differs, so the dates update writes the actual status.
    auto write = [&](Financing& f) {
        if (!f.masterStored) {
            financings.addMaster(members[std::size_t(f.member)], f, '0');
            f.masterStored = true;
            f.masterChanged = f.status != '0';
        }
        if (f.masterChanged) {
            financings.addDates(f);
            f.masterChanged = false;
        }
        if (f.balanceChanged) {
            financings.addBalance(f, f.balanceStored);
            f.balanceStored = true;
            f.balanceChanged = false;
        }
        // Nothing to write when there is no schedule or no installment has been paid since the
        // last write.
        if (f.schedule.empty() || f.storedPaid == f.paid) return;
        // On the first write the whole schedule goes in with the paid state it has now; later
        // writes touch only the installments paid since.
        if (f.storedPaid < 0)
            for (int k = 1; k <= int(f.schedule.size()); ++k) {
                const Installment& i = f.schedule[std::size_t(k - 1)];
                schedule.text(f.nompyd).integer(k).date(i.due).number(i.pkk).number(i.mgn);
                schedule.number(i.mgo).text(i.paidOn.isValid() ? "Y" : "T").date(i.paidOn);
                notranOf(schedule, i);
            }
        else
            // rows paid since they were written; no key changes, so no index work
            for (int k = f.storedPaid + 1; k <= f.paid; ++k) {
                const Installment& i = f.schedule[std::size_t(k - 1)];
                payment.text(f.nompyd).integer(k).text("Y").date(i.paidOn);
                notranOf(payment, i);
            }
        f.storedPaid = f.paid;
        // in chunks, so that memory stays bounded
        if (schedule.full()) schedule.insert(tr);
        if (payment.full()) payment.update(tr, {"nompyd", "angke"});
    };
    // Each member's running and waiting financings are queued before the member's savings and
    // status.
    for (Member& m : members) {
        if (m.running) write(*m.running);
        if (m.waiting) write(*m.waiting);
        if (m.movementsChanged) {
            savings.text(m.id).number(m.movements[Pkk]).number(m.movements[Mgo]);
            savings.number(m.movements[P4]).number(m.movements[Skr]).number(m.movements[Brc]);
            m.movementsChanged = false;
        }
        if (m.statusChanged) {
            active.setParam("i", m.id);
            active.execute();
            m.statusChanged = false;
        }
    }
    // Closed financings no longer belong to a member, so they are written from this list and then
    // released.
    for (auto& f : finished)
        write(*f);
    finished.clear();
    // After the walk the buffers are flushed: financing rows in load's order, then savings
    // updates, then the remaining schedule inserts and payment updates.
    financings.load(tr);
    savings.update(tr, {"idanggota"});
    schedule.insert(tr);
    payment.update(tr, {"nompyd", "angke"});
}

} // namespace demodata
