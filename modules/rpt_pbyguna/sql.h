#pragma once
// The purpose recap's SQL texts, line by line as the module runs them. Each total is read in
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

// One row per purpose and one pre-financing row ("999") closing each kind: members of the
// kind's villages less the running accounts of members there.
inline const QStringList qry_rektuju = {
    "select a.jnuntuk,",
    "       iif(a.jnuntuk='01','PEMBIAYAAN PRODUKTIF','PEMBIAYAAN INVESTASI') jntujuan,",
    "       a.kode,",
    "       a.ketera,",
    "       coalesce(s.jmlang,0) jmlang,",
    "       s.nompkk",
    "from peruntukan a",
    "     left join (select b.kdtuju, count(*) jmlang, sum(d.salpkk) nompkk",
    "                from pyd_mast b",
    "                     join anggota c on c.idanggota=b.idanggota",
    "                     left join pyd_saldo d on d.nompyd=b.nompyd",
    "                where b.stspyd='1' and c.stsanggota in('0','1')",
    "                group by b.kdtuju) s on s.kdtuju=a.kode",
    "union all",
    "select '01' jnuntuk,",
    "       'PEMBIAYAAN PRODUKTIF' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       coalesce(m.members,0)-coalesce(f.accounts,0) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "     cross join (select sum(g.n) members",
    "                 from (select idmajelis, count(*) n from anggota",
    "                       where stsanggota in('0','1') group by idmajelis) g",
    "                      join majelis c on c.idmajelis=g.idmajelis",
    "                      join desa d on d.iddesa=c.iddesa",
    "                 where d.flanggota='Y') m",
    "     cross join (select sum(g.n) accounts",
    "                 from (select c.idmajelis, count(*) n from pyd_mast b",
    "                       join anggota c on c.idanggota=b.idanggota",
    "                       where b.stspyd='1' group by c.idmajelis) g",
    "                      join majelis d on d.idmajelis=g.idmajelis",
    "                      join desa e on e.iddesa=d.iddesa",
    "                 where e.flanggota='Y') f",
    "union all",
    "select '02' jnuntuk,",
    "       'PEMBIAYAAN INVESTASI' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       coalesce(m.members,0)-coalesce(f.accounts,0) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "     cross join (select sum(g.n) members",
    "                 from (select idmajelis, count(*) n from anggota",
    "                       where stsanggota='1' group by idmajelis) g",
    "                      join majelis c on c.idmajelis=g.idmajelis",
    "                      join desa d on d.iddesa=c.iddesa",
    "                 where d.flanggota='T') m",
    "     cross join (select sum(g.n) accounts",
    "                 from (select c.idmajelis, count(*) n from pyd_mast b",
    "                       join anggota c on c.idanggota=b.idanggota",
    "                       where b.stspyd='1' group by c.idmajelis) g",
    "                      join majelis d on d.idmajelis=g.idmajelis",
    "                      join desa e on e.iddesa=d.iddesa",
    "                 where e.flanggota='T') f",
    "order by 1,3",
};

} // namespace rpt_pbyguna::sql
