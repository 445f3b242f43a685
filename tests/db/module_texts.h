/*
 * Holds the SQL texts that the authorisation and passbook modules run, as QStringLists that
 * callers join with newlines before preparing them. Each list is one statement, and named
 * parameters such as :idinpt, :notran, :nonasb, :tgl1 and :tgl2 are bound by the caller. The texts
 * fall into three groups: listing an inputter's headers with flotor 'T' and their lines, running
 * or deleting one transaction by number, and reading a member's balances and history between two
 * dates.
 */
#pragma once
// The SQL texts the database modules run, copied line by line as the modules store them.
// The reports keep theirs in modules/<code>/sql.h.
#include <QStringList>

namespace moduletexts {

// Returns each user who has at least one tra_mast row with flotor 'T' as idinpt. The grouped
// subquery yields that user's id once, so the equality holds only for those users.
const QStringList qrl_userid = {
    "select userid,",
    "       nmuser",
    "from sec_user a",
    "where userid=(select idinpt from tra_mast where idinpt=a.userid and flotor='T' group by idinpt)",
};

// Headers with flotor 'T' of one inputter, each with sums over its tra_detl lines. The column
// aliased debet sums the cre* columns and the one aliased kredit sums the deb* columns.
const QStringList qry_set_mast = {
    "select notran, ",
    "       norefs, ",
    "       tgltra, ",
    "       tglbyr, ",
    "       iddesa, ",
    "       idmajelis, ",
    "       (select namamajelis from majelis where idmajelis=a.idmajelis) namamajelis,",
    "       kdtelr, ",
    "       (select nmtelr from gl_teler where kdtelr=a.kdtelr) nmtelr,",
    "       (select sum(debdrp) from tra_detl where notran=a.notran) debdrp,",
    "       (select sum(crelwk+creskr+cre4pr+crekbj+creasu+crepkk+cremgn+cremgo+crebuk+crebrc) from tra_detl where notran=a.notran) debet,",
    "       (select sum(deblwk+debskr+deb4pr+debmgo+debmqs+debbrc) from tra_detl where notran=a.notran) kredit",
    "from tra_mast a",
    "where a.flotor='T'",
    "    ",
    "and idinpt=:idinpt",
    "order by 1",
};

// Runs otrtra_mast for one transaction number and authoriser. The procedures test shows it
// posting, and raising the refusals it checks.
const QStringList qry_otor = {
    "execute procedure otrtra_mast (:inotran, :iidotor)",
};

const QStringList qry_hapus = {
    "delete from tra_mast where (notran = :notran)",
};

// Lines of one transaction. nompyd keeps only its last two characters, and tottran is debdrp plus
// every cre* column minus every deb* column: for example crelwk 50000 and debskr 500 give 49500.
const QStringList qry_input = {
    "select notran, ",
    "       nourut, ",
    "       idanggota, ",
    "       (select nama from anggota where idanggota=a.idanggota) nama,",
    "       right(nompyd,2) nompyd,",
    "       debdrp,",
    "       crelwk, ",
    "       creskr, ",
    "       cre4pr, ",
    "       crekbj,",
    "       creasu credpp, ",
    "       crepkk+cremgn bayang, ",
    "       cremgo,",
    "       crebuk,",
    "       crebrc, ",
    "       deblwk, ",
    "       debskr, ",
    "       deb4pr, ",
    "       debmgo,",
    "       debbrc, ",
    "       debmqs, ",
    "       (debdrp+crelwk+creskr+cre4pr+crekbj+creasu+crepkk+cremgn+cremgo+crebuk+crebrc)-",
    "       (deblwk+debskr+deb4pr+debmgo+debmqs+debbrc) tottran,",
    "       absens, ",
    "       ketera",
    "from tra_detl a",
    "where notran=:notran",
    "order by 1,2",
};

// One member of status '0' or '1' with both balance sums negated; the dashed lines are SQL
// comments inside the select list.
const QStringList qrl_idanggota = {
    "select (select nmkant from pas_kant) nmkant,",
    "a.idanggota nonasb,",
    "trim(a.nama) nmnasb,",
    "(select trim(namamajelis) from majelis where idmajelis=a.idmajelis) rumpun,",
    "a.tglregis tglreg,",
    "-----sukarela--",
    "(select sawskr+salskr from anggota_saldo where idanggota=a.idanggota)*-1 salskr,",
    "-----wajib-----",
    "(select (sawpkk+salpkk+sawmgo+salmgo+saw4pr+sal4pr) from anggota_saldo where idanggota=a.idanggota)*-1 salwjb,",
    "(select manajer from pas_kant) presdir",
    "from anggota a",
    "where a.stsanggota in('0','1')",
    "and a.idanggota=:nonasb",
};

// History between :tgl1 and :tgl2 inclusive. Each negated jumtra goes to jtraskr when jnapli is
// '4' and to jtrawjb otherwise, while nomor and both sal columns come back as zero.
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

// Opening balance at :tgl1: the current balance minus every history amount dated on or after
// :tgl1, with iif turning a null sum into 0, then negated. Only members of status '1' are matched.
const QStringList qrl_salawl_passbook = {
    "select ((select (sawskr+salskr) from anggota_saldo where idanggota=a.idanggota)-",
    "iif((select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli='4' and tgltra >=:tgl1)is null, 0,",
    "(select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli='4' and tgltra >=:tgl1)))*-1 salawlskr,",
    "-----wajib-----",
    "((select (sawpkk+salpkk+sawmgo+salmgo+saw4pr+sal4pr) from anggota_saldo where idanggota=a.idanggota)-",
    "iif((select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli not in('4') and tgltra >=:tgl1)is null, 0,",
    "(select sum(jumtra) from anggota_htrn where idanggota=a.idanggota and jnapli not in('4') and tgltra >=:tgl1)))*-1 salawlwjb",
    "from anggota a",
    "where a.stsanggota='1'",
    "and a.idanggota=:idanggota",
};

// Both patterns are used with like, so any wildcards must already be in the bound values.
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

} // namespace moduletexts
