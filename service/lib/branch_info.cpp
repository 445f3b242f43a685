/*
 * Reads a branch database's office row, institution name and system date into one header, and
 * records a user in the branch's user table, each in its own transaction.
 */
#include "branch_info.h"

#include "json_values.h"

namespace service {

using core::db::Transaction;

OfficeHeader officeHeader(DbPool& pool) {
    OfficeHeader h;
    inTransaction(pool, [&](Transaction& tr) {
        auto rows = tr.select(
            "select k.nokant, k.nmkant, k.alamt1, k.alamt2, k.notelp,"
            " (select first 1 nmlemb from pas_dper), (select first 1 tglsek from pas_hprs)"
            " from pas_kant k");
        // An empty office table leaves every text empty and tglsek invalid.
        if (rows.empty()) return;
        const auto& r = rows.front();
        // Members follow struct order, so nmlemb takes column 5 before notelp takes column 4.
        h = {r[0].toText().trimmed(),
             r[1].toText().trimmed(),
             r[2].toText().trimmed(),
             r[3].toText().trimmed(),
             r[5].toText().trimmed(),
             r[4].toText().trimmed(),
             dateOf(r[6])};
    });
    return h;
}

void registerBranchUser(DbPool& pool, const QString& userid, const QString& nmuser) {
    inTransaction(pool, [&](Transaction& tr) {
        // The name keeps its first 30 characters, and a repeated userid updates its row instead of
        // adding one.
        tr.execute("update or insert into sec_user (userid, nmuser) values (:userid, :nmuser) "
                   "matching (userid)",
                   {{"userid", userid}, {"nmuser", nmuser.left(30)}});
    });
}

} // namespace service
