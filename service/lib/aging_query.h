#pragma once
// The arrears aging report's SQL texts (endpoints_aging.cpp runs them; its tests and
// benchmark take them from here) and the rule that turns an account's row into its days
// in arrears.
#include <QDate>

namespace service::aging {

// The system date and the names of the report's title.
inline constexpr const char* kHeading =
    "select (select first 1 tglsek from pas_hprs), (select first 1 nmlemb from pas_dper),"
    " (select first 1 nmkant from pas_kant) from rdb$database";

// The collectibility classes; an account takes the first whose day range holds its days.
inline constexpr const char* kClasses =
    "select kode, ketera, minhari, maxhari, percpp from pas_kolegrup order by kode";

// Every running financing with what its schedule says on :tglsek. Each installment is read
// at most once, in one grouped pass per account: the paid ones (their number and amounts)
// and the unpaid ones that fell due before :tglsek (their number and the first due date);
// an unpaid installment not yet due counts for nothing, so it is not read. The installments
// of an account are added in the order the database reads them by its indexes.
inline constexpr const char* kAccounts =
    "select p.nompyd, a.nama, m.namamajelis, p.tgdrop, p.tgjtmp,"
    " coalesce(s.tgbyat, p.tgdrop), s.salpkk, p.jwaktu, p.swaktu,"
    " p.angpkk + p.angmgn + p.angmgo, t.paid, t.paidamount, t.overdue, t.firstoverdue"
    " from (select p.nompyd,"
    " sum(iif(t.flbyr = 'Y', 1, 0)) paid,"
    " sum(iif(t.flbyr = 'Y', t.angpkk + t.angmgn + t.angmgo, 0)) paidamount,"
    " sum(iif(t.flbyr = 'T', 1, 0)) overdue,"
    " min(iif(t.flbyr = 'T', t.tglang, null)) firstoverdue"
    " from pyd_mast p left join pyd_tabang t on t.nompyd = p.nompyd"
    " and (t.flbyr = 'Y' or t.tglang < :tglsek)"
    " where p.stspyd = '1' group by p.nompyd) t"
    " join pyd_mast p on p.nompyd = t.nompyd"
    " join pyd_saldo s on s.nompyd = p.nompyd"
    " join anggota a on a.idanggota = p.idanggota"
    " left join majelis m on m.idmajelis = a.idmajelis";

// The columns of kAccounts.
enum Account {
    Nompyd,
    Nama,
    Namamajelis,
    Tgdrop,
    Tgjtmp,
    Tgbyat,
    Salpkk,
    Jwaktu,
    Swaktu,
    Totang,
    Cntbyr,
    Toban,
    Contgk,
    FirstOverdue
};

// Days in arrears on the system date: since the first unpaid installment fell due, 0 when
// none is overdue (no date).
inline long long daysInArrears(const QDate& firstOverdue, const QDate& tglsek) {
    return firstOverdue.isValid() && firstOverdue < tglsek ? firstOverdue.daysTo(tglsek) : 0;
}

} // namespace service::aging
