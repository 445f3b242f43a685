/*
 * Holds two query texts as lists of lines, to be joined with newlines before they run: one heading
 * row per branch and one list of financing purposes. Every total is its own scalar subquery, so a
 * heading row reads each figure in one select and a purpose row counts and sums only its own
 * purpose code.
 */
#pragma once
// The purpose recap's heading and list in their original form, with one subquery per
// total and per purpose. The report runs texts of its own (modules/rpt_pbyguna/sql.h);
// these are the oracle its results must match.
#include <QStringList>

namespace oracle {

// One row per pas_kant row. totangpro is the count of members with stsanggota '0' or '1' less the
// active (stspyd '1') financings whose purpose has jnuntuk '02'. totoutpro and totoutinv sum
// pyd_saldo.salpkk of active financings of kind '01' and '02', and give null rather than zero when
// nothing matches.
inline const QStringList qrl_nmlemb_recap = {
    "select nokant,",
    "       nmkant,",
    "       (select nmlemb from pas_dper) nmlemb,",
    "       (select tglsek from pas_hprs) tglsek,",
    "       (select count(*) from anggota a where a.stsanggota in('0','1'))-(select count(*) from "
    "pyd_mast b,peruntukan c where b.kdtuju=c.kode and c.jnuntuk='02' and stspyd='1') totangpro,",
    "       (select sum(b.salpkk) from pyd_mast a,pyd_saldo b,peruntukan c where a.nompyd=b.nompyd "
    "and a.kdtuju=c.kode and c.jnuntuk='01' and stspyd='1') totoutpro,",
    "       (select count(*) from pyd_mast a,peruntukan c where a.kdtuju=c.kode and c.jnuntuk='02' "
    "and stspyd='1') totanginv,",
    "       (select sum(b.salpkk) from pyd_mast a,pyd_saldo b,peruntukan c where a.nompyd=b.nompyd "
    "and a.kdtuju=c.kode and c.jnuntuk='02' and stspyd='1') totoutinv",
    "from pas_kant",
};

// Each peruntukan row gives the member count and salpkk sum of its active financings, limited to
// members with stsanggota '0' or '1'. The two added '999' rows per pas_kant row count members not
// yet financed. Kind '01' takes desa with flanggota 'Y', and kind '02' takes desa with 'T' and
// only stsanggota '1', each less the active financings in the same desa. nompkk is 0 on these
// rows. order by 1,3 sorts by jnuntuk and then kode.
inline const QStringList qry_rektuju = {
    "select a.jnuntuk,",
    "       iif(a.jnuntuk='01','PEMBIAYAAN PRODUKTIF','PEMBIAYAAN INVESTASI') jntujuan,",
    "       a.kode,",
    "       a.ketera,",
    "       (select count(*) from pyd_mast b,anggota c where b.idanggota=c.idanggota and "
    "b.kdtuju=a.kode and b.stspyd='1' and c.stsanggota in('0','1')) jmlang,",
    "       (select sum(d.salpkk) from pyd_mast b,anggota c,pyd_saldo d where "
    "b.idanggota=c.idanggota and b.nompyd=d.nompyd and b.kdtuju=a.kode and b.stspyd='1' and "
    "c.stsanggota in('0','1')) nompkk",
    "from peruntukan a",
    "union all",
    "select '01' jnuntuk,",
    "       'PEMBIAYAAN PRODUKTIF' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       ((select count(*) from anggota b,majelis c, desa d where b.idmajelis=c.idmajelis and "
    "c.iddesa=d.iddesa and d.flanggota='Y' and b.stsanggota in('0','1'))-",
    "        (select count(*) from pyd_mast b,anggota c,majelis d, desa e where "
    "b.idanggota=c.idanggota and c.idmajelis=d.idmajelis and d.iddesa=e.iddesa and e.flanggota='Y' "
    "and stspyd='1')) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "union all",
    "select '02' jnuntuk,",
    "       'PEMBIAYAAN INVESTASI' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       ((select count(*) from anggota b,majelis c,desa d where b.idmajelis=c.idmajelis and "
    "c.iddesa=d.iddesa and d.flanggota='T' and b.stsanggota='1')-",
    "        (select count(*) from pyd_mast b,anggota c,majelis d,desa e where "
    "b.idanggota=c.idanggota and c.idmajelis=d.idmajelis and d.iddesa=e.iddesa and e.flanggota='T' "
    "and b.stspyd='1')) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "order by 1,3",
};

} // namespace oracle
