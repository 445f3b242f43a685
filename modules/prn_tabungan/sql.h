#pragma once
// The passbook module's SQL texts, line by line as the module runs them.
#include <QStringList>

namespace tabungansql {

// The member looked up: one row or none (parameter nonasb).
const QStringList qrl_idanggota = {
    "select (select nmkant from pas_kant) nmkant,",
    "a.idanggota nonasb,",
    "trim(a.nama) nmnasb,",
    "(select trim(namamajelis) from majelis where idmajelis=a.idmajelis) rumpun,",
    "a.tglregis tglreg,",
    "-----sukarela--",
    "(select sawskr+salskr from anggota_saldo where idanggota=a.idanggota)*-1 salskr,",
    "-----wajib-----",
    "(select (sawpkk+salpkk+sawmgo+salmgo+saw4pr+sal4pr) from anggota_saldo where "
    "idanggota=a.idanggota)*-1 salwjb,",
    "(select manajer from pas_kant) presdir",
    "from anggota a",
    "where a.stsanggota in('0','1')",
    "and a.idanggota=:nonasb",
};

// The member's savings movements of a date range (parameters nonasb, tgl1, tgl2).
const QStringList qrl_htrn = {
    "select 0 nomor,",
    "a.tgltra tglbyr,",
    "a.kdtran kode,",
    "iif(a.jnapli not in('4'), a.jumtra*-1,0) jtrawjb,",
    "0.00 salwjb,",
    "iif(a.jnapli in('4'), a.jumtra*-1,0) jtraskr,",
    "0.00 salskr,",
    "idinpt",
    "from anggota_htrn a",
    "where a.idanggota=:nonasb",
    "and   a.tgltra between :tgl1 and :tgl2",
    "order by a.tgltra,",
    "a.notran",
};

// Balances before the first date (parameters tgl1, idanggota).
const QStringList qrl_salawl = {
    "select ((select (sawskr+salskr) from anggota_saldo where idanggota=a.idanggota)-",
    "iif((select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli='4' and "
    "tgltra >=:tgl1)is null, 0,",
    "(select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli='4' and tgltra "
    ">=:tgl1)))*-1 salawlskr,",
    "-----wajib-----",
    "((select (sawpkk+salpkk+sawmgo+salmgo+saw4pr+sal4pr) from anggota_saldo where "
    "idanggota=a.idanggota)-",
    "iif((select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli not in('4') "
    "and tgltra >=:tgl1)is null, 0,",
    "(select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli not in('4') and "
    "tgltra >=:tgl1)))*-1 salawlwjb",
    "from anggota a",
    "where a.stsanggota='1'",
    "and a.idanggota=:idanggota",
};

// The member search (parameters nmnasb, namamajelis).
const QStringList qry_cariNonasb = {
    "select idanggota nonasb,",
    "nama nmnasb,",
    "(select namamajelis from majelis where idmajelis=a.idmajelis) rembug",
    "from anggota a",
    "where a.nama like :nmnasb",
    "and   a.idmajelis=(select idmajelis from majelis",
    "where idmajelis=a.idmajelis",
    "and   namamajelis like :namamajelis",
    ")",
    "and a.stsanggota in('0','1')",
    "order by 1",
};

} // namespace tabungansql
