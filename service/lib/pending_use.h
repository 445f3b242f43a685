#pragma once
// What a member's pending and draft transactions already take: the savings they
// withdraw and what they pay on the financing and disburse. Nothing of it is posted
// until the authorisation, which refuses a line that would take a balance below zero
// or pay more than is owed; the limits of the entry rows (set_inptran) and the checks
// of a save's lines therefore leave it out of what is there, so that two meetings
// cannot both take the same money. A transaction being saved again is left out of its
// own limits.
#include <array>
#include <map>

#include <QString>

#include "core/db/database.h"
#include "core/instalment.h"

namespace service {

// The savings kinds, in the order of the arrays below.
enum class Savings { Pkk, Mgo, Pr4, Skr, Brc };
inline constexpr int kSavingsKinds = 5;
using SavingsAmounts = std::array<double, kSavingsKinds>;
// The withdrawal key of each kind as post_detl sends it ("deblwk" for the S.Pkk).
const char* withdrawalKey(Savings kind);
// The kind's name as the entry grid heads it ("Tab.Skr").
const char* savingsName(Savings kind);

struct PendingUse {
    SavingsAmounts withdrawn{}; // per line: the withdrawal less the deposit of its kind, if above
    int instalments = 0;
    double principal = 0, margin = 0, muqasah = 0;
    bool disbursed = false;
};
// By member id (without its padding).
using PendingUses = std::map<QString, PendingUse>;

// Of the members of group `idmajelis`, from every pending or draft transaction but
// `notran` (empty: all of them).
PendingUses pendingUseOfGroup(core::db::Transaction& tr, const QString& idmajelis,
                              const QString& notran);
// Of the members on the lines of transaction `notran`, from every other one.
PendingUses pendingUseOfLines(core::db::Transaction& tr, const QString& notran);

// What is there once the pending use is taken: a savings balance, and what a running
// financing still asks (never below zero).
double available(double balance, double withdrawn);
core::InstalmentTerms availableTerms(core::InstalmentTerms terms, const PendingUse& use);

} // namespace service
