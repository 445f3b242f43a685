#pragma once
// The purpose recap's SQL texts, line by line as the module runs them. The totals are read in
// one pass over the running financings (and the members grouped by their group) instead of
// one subquery per total and per purpose; the results are those of the original texts.
#include <QStringList>

namespace rpt_pbyguna::sql {

// Heading and the divisors of the percentage columns, read once when the window opens.
inline const QStringList qrl_nmlemb = {
    "select k.nokant,",
    "       k.nmkant,",
    "       (select nmlemb from pas_dper) nmlemb,",
    "       (select tglsek from pas_hprs) tglsek,",
    "       (select count(*) from anggota a where a.stsanggota in('0','1'))-t.anginv totangpro,",
    "       t.outpro totoutpro,",
    "       t.anginv totanginv,",
    "       t.outinv totoutinv",
    "from pas_kant k",
    "     cross join (select count(iif(c.jnuntuk='02',1,null)) anginv,",
    "                        sum(iif(c.jnuntuk='01',b.salpkk,null)) outpro,",
    "                        sum(iif(c.jnuntuk='02',b.salpkk,null)) outinv",
    "                 from pyd_mast a",
    "                      join peruntukan c on c.kode=a.kdtuju",
    "                      left join pyd_saldo b on b.nompyd=a.nompyd",
    "                 where a.stspyd='1') t",
};

// The list is put together in code (recap_data.cpp) from three reads: the purposes, the running
// financings counted and summed by purpose, member status and village kind in one pass, and
// the members counted by status and village kind. Each purpose row counts the running accounts
// of members with status "0" or "1"; each kind's pre-financing row ("999", once per office
// row) is its villages' members less the running accounts of members there.
inline const QStringList qry_peruntukan = {
    "select jnuntuk,",
    "       kode,",
    "       ketera",
    "from peruntukan",
};

inline const QStringList qry_pembiayaan = {
    "select b.kdtuju,",
    "       c.stsanggota,",
    "       e.flanggota,",
    "       count(*) jumlah,",
    "       sum(d.salpkk) salpkk",
    "from pyd_mast b",
    "     left join anggota c on c.idanggota=b.idanggota",
    "     left join majelis m on m.idmajelis=c.idmajelis",
    "     left join desa e on e.iddesa=m.iddesa",
    "     left join pyd_saldo d on d.nompyd=b.nompyd",
    "where b.stspyd='1'",
    "group by 1,2,3",
};

inline const QStringList qry_anggota = {
    "select d.flanggota,",
    "       g.stsanggota,",
    "       sum(g.jumlah) jumlah",
    "from (select idmajelis, stsanggota, count(*) jumlah from anggota group by 1,2) g",
    "     join majelis c on c.idmajelis=g.idmajelis",
    "     join desa d on d.iddesa=c.iddesa",
    "group by 1,2",
};

// The pre-financing rows come once per office row.
inline const QStringList qry_kantor = {
    "select count(*) from pas_kant",
};

} // namespace rpt_pbyguna::sql
