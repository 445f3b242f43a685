/*
 * Sums, per member, what pending ('T') and draft ('D') transactions other than a given notran
 * take, and turns those sums into what is left of a balance or a financing. Each public reader
 * hands read a member subquery that is pasted into kPendingUse, along with the parameters both
 * queries share. A member with no such lines has no entry in the result, which means nothing is
 * pending.
 */
#include "pending_use.h"

#include <algorithm>

#include "json_values.h"

namespace service {

using core::db::Row;
using core::db::Transaction;

namespace {

// Per member: what its pending and draft lines withdraw (net of the same kind's deposit
// on the line, as the authorisation posts it) and pay. `members` selects the members.
const char* const kPendingUse =
    "select d.idanggota,"
    " sum(maxvalue(d.deblwk - d.crelwk, 0)), sum(maxvalue(d.debmgo - d.cremgo, 0)),"
    " sum(maxvalue(d.deb4pr - d.cre4pr, 0)), sum(maxvalue(d.debskr - d.creskr, 0)),"
    " sum(maxvalue(d.debbrc - d.crebrc, 0)),"
    " sum(d.conbyr), sum(d.crepkk), sum(d.cremgn), sum(d.debmqs), sum(d.debdrp)"
    " from tra_mast m join tra_detl d on d.notran = m.notran"
    " where m.flotor in ('T', 'D') and m.notran <> :notran and d.idanggota in (%1)"
    " group by d.idanggota";

// `members` is pasted into the statement as SQL text, and values reach it only through `params`,
// which must also bind :notran. Column 0 is the member, columns 1 to 5 are the withdrawals in
// Savings order, and columns 6 to 10 fill the remaining fields in declaration order.
PendingUses read(Transaction& tr, const char* members,
                 const std::vector<std::pair<QString, core::db::Value>>& params) {
    PendingUses uses;
    for (const Row& r : tr.select(QString::fromLatin1(kPendingUse).arg(members), params)) {
        // The group by gives one row per member; the key is trimmed so that lookups by an unpadded
        // id find it.
        PendingUse& use = uses[r[0].toText().trimmed()];
        for (int k = 0; k < kSavingsKinds; ++k)
            use.withdrawn[size_t(k)] = number(r[1 + k]);
        use.instalments = int(whole(r[6]));
        use.principal = number(r[7]);
        use.margin = number(r[8]);
        use.muqasah = number(r[9]);
        // True when the member's summed disbursement column is above zero.
        use.disbursed = number(r[10]) > 0;
    }
    return uses;
}

} // namespace

// Indexed by the enum value, so both arrays must follow the Savings order and the query's
// withdrawal columns.
const char* withdrawalKey(Savings kind) {
    static const char* const keys[] = {"deblwk", "debmgo", "deb4pr", "debskr", "debbrc"};
    return keys[int(kind)];
}

const char* savingsName(Savings kind) {
    static const char* const names[] = {"S.Pkk", "Minggon", "4 %", "Tab.Skr", "Tab.BRC"};
    return names[int(kind)];
}

PendingUses pendingUseOfGroup(Transaction& tr, const QString& idmajelis, const QString& notran) {
    return read(tr, "select idanggota from anggota where idmajelis = :idmajelis",
                {{"idmajelis", idmajelis}, {"notran", notran}});
}

// The subquery's own :notran picks the members, and the same binding keeps this transaction out of
// the sums.
PendingUses pendingUseOfLines(Transaction& tr, const QString& notran) {
    return read(tr, "select idanggota from tra_detl where notran = :notran", {{"notran", notran}});
}

double available(double balance, double withdrawn) {
    const double left = balance - withdrawn;
    // Not clamped: a withdrawal above the balance gives a negative result, unlike availableTerms.
    return left == 0 ? 0.0 : left; // never -0
}

// Works on a copy. With 10 instalments left and 3 pending, 7 remain; with 12 pending, 0 remain.
core::InstalmentTerms availableTerms(core::InstalmentTerms terms, const PendingUse& use) {
    terms.left = std::max(0, terms.left - use.instalments);
    terms.principalLeft = std::max(0.0, terms.principalLeft - use.principal);
    terms.marginLeft = std::max(0.0, terms.marginLeft - use.margin);
    return terms;
}

} // namespace service
