#pragma once
// The SQL texts the database modules run, copied line by line as the modules store them.
#include <QStringList>

namespace moduletexts {

const QStringList qrl_noacct = {
    "select noacct,",
    "          nmacct",
    "from gl_chart",
    "where stacct='Y'",
    "order by noacct",
};

const QStringList qrl_nmlemb_ledger = {
    "select nokant,",
    "       nmkant,",
    "       (select nmlemb from pas_dper) nmlemb",
    "from pas_kant a",
};

const QStringList qry_neraca = {
    "select tgltra,",
    "       tglbyr,",
    "       ketera,",
    "       jumtra",
    "from gl_hstrn a",
    "where noacct=:noacct",
    "and (tgltra between :tgl1 and :tgl2 )",
    "order by a.notran,a.nourut",
};

const QStringList qrl_salawl_ledger = {
    "select osalsek, ojumtra",
    "from pgl_salawl(:inoacct, :itgl)",
};

const QStringList qrl_nmlemb_outstanding = {
    "select nmlemb,tglsek,nmkant from pas_dper,pas_hprs,pas_kant",
};

const QStringList qry_outstanding = {
    "select (select kode from pas_kolegrup where b.hartgk between minhari and maxhari) kode,",
    "       (select upper(ketera) from pas_kolegrup where b.hartgk between minhari and maxhari) kolek,",
    "       nompyd,",
    "       (select nama from anggota where idanggota=a.idanggota) nama,",
    "       (select namamajelis from majelis where idmajelis=(select idmajelis from anggota where idanggota=a.idanggota)) namamajelis,",
    "       (select namadesa from desa where iddesa=(select iddesa from majelis where idmajelis=(select idmajelis from anggota where idanggota=a.idanggota))) namadesa,",
    "       a.tgdrop,",
    "       a.plafon,",
    "       a.plafon-b.salpkk tobanp,",
    "       a.margin,",
    "       a.margin-b.salmgn tobanm,",
    "       a.jwaktu,",
    "       a.jwaktu-b.salcnt conbyr,",
    "       (select count(*) from pyd_tabang where nompyd=a.nompyd and tglang> b.tgbyat and tglang<(select tglsek from pas_hprs)) contgk,",
    "       a.angpkk,",
    "       a.angmgn,",
    "       b.hartgk,",
    "       (select (sawmgo+salmgo+saw4pr+sal4pr)*-1 from anggota_saldo where idanggota=a.idanggota) salwjb",
    "from pyd_mast a,",
    "     pyd_saldo b",
    "where a.nompyd=b.nompyd",
    "and a.stspyd='1'",
    "--and  kdprod=''",
    "--and  a.sumdan=''",
    "--and  kddebt=''",
    "---and   iddesa=''",
    "---and   idwilayah=''",
    "---and   idmajelis=''",
    "order by 1 desc,5,4,tgdrop",
};

const QStringList qry_rektuju = {
    "select a.jnuntuk,",
    "       iif(a.jnuntuk='01','PEMBIAYAAN PRODUKTIF','PEMBIAYAAN INVESTASI') jntujuan,",
    "       a.kode,",
    "       a.ketera,",
    "       (select count(*) from pyd_mast b,anggota c where b.idanggota=c.idanggota and b.kdtuju=a.kode and b.stspyd='1' and c.stsanggota in('0','1')) jmlang,",
    "       (select sum(d.salpkk) from pyd_mast b,anggota c,pyd_saldo d where b.idanggota=c.idanggota and b.nompyd=d.nompyd and b.kdtuju=a.kode and b.stspyd='1' and c.stsanggota in('0','1')) nompkk",
    "from peruntukan a",
    "union all",
    "select '01' jnuntuk,",
    "       'PEMBIAYAAN PRODUKTIF' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       ((select count(*) from anggota b,majelis c, desa d where b.idmajelis=c.idmajelis and c.iddesa=d.iddesa and d.flanggota='Y' and b.stsanggota in('0','1'))-",
    "        (select count(*) from pyd_mast b,anggota c,majelis d, desa e where b.idanggota=c.idanggota and c.idmajelis=d.idmajelis and d.iddesa=e.iddesa and e.flanggota='Y' and stspyd='1')) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "union all",
    "select '02' jnuntuk,",
    "       'PEMBIAYAAN INVESTASI' jntujuan,",
    "       '999' kode,",
    "       'PRA PEMBIAYAAN' ketera,",
    "       ((select count(*) from anggota b,majelis c,desa d where b.idmajelis=c.idmajelis and c.iddesa=d.iddesa and d.flanggota='T' and b.stsanggota='1')-",
    "        (select count(*) from pyd_mast b,anggota c,majelis d,desa e where b.idanggota=c.idanggota and c.idmajelis=d.idmajelis and d.iddesa=e.iddesa and e.flanggota='T' and b.stspyd='1')) jmlang,",
    "       0 nompkk",
    "from pas_kant a",
    "order by 1,3",
};

const QStringList qrl_nmlemb_recap = {
    "select nokant,",
    "       nmkant,",
    "       (select nmlemb from pas_dper) nmlemb,",
    "       (select tglsek from pas_hprs) tglsek,",
    "       (select count(*) from anggota a where a.stsanggota in('0','1'))-(select count(*) from pyd_mast b,peruntukan c where b.kdtuju=c.kode and c.jnuntuk='02' and stspyd='1') totangpro,",
    "       (select sum(b.salpkk) from pyd_mast a,pyd_saldo b,peruntukan c where a.nompyd=b.nompyd and a.kdtuju=c.kode and c.jnuntuk='01' and stspyd='1') totoutpro,",
    "       (select count(*) from pyd_mast a,peruntukan c where a.kdtuju=c.kode and c.jnuntuk='02' and stspyd='1') totanginv,",
    "       (select sum(b.salpkk) from pyd_mast a,pyd_saldo b,peruntukan c where a.nompyd=b.nompyd and a.kdtuju=c.kode and c.jnuntuk='02' and stspyd='1') totoutinv",
    "from pas_kant",
};

const QStringList qry_kecamatan = {
    "select idkecamatan,",
    "       namakecamatan",
    "from kecamatan a",
    "order by idkecamatan",
};

const QStringList qry_desa = {
    "select iddesa,",
    "       namadesa",
    "from desa",
    " ",
    "order by 1",
};

const QStringList qry_majelis = {
    "select idmajelis,",
    "       namamajelis",
    "from majelis a",
    "  ",
    "order by 1",
};

const QStringList qry_produk = {
    "select kdprod,",
    "          nmprod",
    "from pap_prpb a",
    "order by 1",
};

} // namespace moduletexts
