/*
 * Holds the module's queries as line lists and joins them into runnable text. The pending
 * transactions are the tra_mast rows with flotor = 'T', filtered by the user who entered them.
 */
#pragma once
// The SQL texts of the authorisation module, line by line as the windows store them
// (the lines are joined by line breaks). The windows, the database tests and the
// benchmark all run these.
#include <QString>
#include <QStringList>

namespace apv_setoran {

// Lists users with at least one pending header. The inner select groups by idinpt, so it yields at
// most one value per user and the comparison stays single-row.
const QStringList qrl_userid = {
    "select userid,",
    "       nmuser",
    "from sec_user a",
    "where userid=(select idinpt from tra_mast where idinpt=a.userid and flotor='T' group by "
    "idinpt)",
};

// Lists the pending headers of one inputer. DEBET sums the lines' cre columns and KREDIT sums
// their deb columns, with DEBDRP summed on its own; "order by 1" sorts by notran.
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
    "       (select sum(crelwk+creskr+cre4pr+crekbj+creasu+crepkk+cremgn+cremgo+crebuk+crebrc) "
    "from tra_detl where notran=a.notran) debet,",
    "       (select sum(deblwk+debskr+deb4pr+debmgo+debmqs+debbrc) from tra_detl where "
    "notran=a.notran) kredit",
    "from tra_mast a",
    "where a.flotor='T'",
    "    ",
    "and idinpt=:idinpt",
    "order by 1",
};

// Runs once per ticked notran, with the authorising user's id as the second argument.
const QStringList qry_otor = {
    "execute procedure otrtra_mast (:inotran, :iidotor)",
};

// Deletes one header, chosen by notran.
const QStringList qry_hapus = {
    "delete from tra_mast where (notran = :notran)",
};

// Lists the lines of one transaction. tottran is debdrp plus the cre columns, less the deb
// columns, and nompyd keeps only its last two characters.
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

// A stored text as the query runs it.
inline QString sqlText(const QStringList& lines) {
    // Example: the lines "select a" and "from b" become one text with a line break between them.
    return lines.join('\n');
}

} // namespace apv_setoran
