#pragma once
// What authorising a meeting writes, row for row what the branch's authorisation
// procedure writes: savings history, savings balances, financing balances and
// schedules, ledger lines. The generator knows every line's effect, so it keeps the
// balances and schedules in memory and writes them once, when a file is complete.
#include <map>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "tools/demodata/bulk.h"
#include "tools/demodata/model.h"

namespace demodata {

// Rows of financings (accounts and balances), written by the opening state and at the
// end of each year, moved into the file by load() in the order their keys need.
struct FinancingRows {
    FinancingRows(core::db::Transaction& tr, const QString& files);
    void addMaster(const Member& m, const Financing& f, char status); // a new account
    void addDates(const Financing& f);                // its status and dates, from f.tgdrop
    void addBalance(const Financing& f, bool stored); // stored: the row exists
    void load(core::db::Transaction& tr);
    BulkRows master, dates, newBalance, balance;
};

// The line's savings movements and the activation by the principal savings.
void postSavings(Member& m, const Line& line);
// The disbursement: schedule and balance from the meeting's date.
void disburse(Financing& f, const QDate& date);
// Installments paid at a meeting on the system date `date`.
void payInstallments(Financing& f, const QString& notran, const QDate& date, int conbyr, double pkk,
                     double mgn);

// Savings history and ledger lines of authorised meetings, moved into the file by load().
class Posting {
  public:
    // files: path prefix of the external files the rows wait in
    Posting(core::db::Transaction& tr, std::vector<std::pair<QString, QString>> kindAccounts,
            const QString& files);
    // financingLines: (account, amount) of the disbursements and installments, in line order
    void meeting(const QString& notran, const QDate& date, const QString& idinpt,
                 const QString& cash, const QString& ketera, const std::vector<Line>& lines,
                 const std::vector<std::pair<QString, double>>& financingLines);
    // the rows collected, to be moved into a file
    BulkRows& history() { return history_; }
    BulkRows& ledger() { return ledger_; }
    // the ledger lines' sum per account (whole rupiah: the same in any order)
    const std::map<QString, double>& totals() const { return totals_; }

  private:
    std::vector<std::pair<QString, QString>> kinds_; // kode, account
    BulkRows history_, ledger_;
    std::map<QString, double> totals_;
};

// Writes what changed since the last call: financings (account, balance, schedule)
// and members (balances, status). The finished financings are written and dropped.
// files: path prefix of the external files the schedule rows wait in.
void store(core::db::Transaction& tr, std::vector<Member>& members,
           std::vector<std::unique_ptr<Financing>>& finished, const QString& files);

} // namespace demodata
