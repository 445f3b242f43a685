#pragma once
// The outstanding report's list and the filter dialog's village and group lists in their
// original form, which splices the chosen ids into whole numbered lines. The report runs
// texts of its own (modules/rpt_sisapby/sql.h); these are the oracle its results must match.
#include <QString>
#include <QStringList>

namespace oracle {

// Lines 22 to 27 are comments until a filter replaces 23, 25, 26 and 27.
inline const QStringList qry_outstanding = {
    "select (select kode from pas_kolegrup where b.hartgk between minhari and maxhari) kode,",
    "       (select upper(ketera) from pas_kolegrup where b.hartgk between minhari and maxhari) "
    "kolek,",
    "       nompyd,",
    "       (select nama from anggota where idanggota=a.idanggota) nama,",
    "       (select namamajelis from majelis where idmajelis=(select idmajelis from anggota where "
    "idanggota=a.idanggota)) namamajelis,",
    "       (select namadesa from desa where iddesa=(select iddesa from majelis where "
    "idmajelis=(select idmajelis from anggota where idanggota=a.idanggota))) namadesa,",
    "       a.tgdrop,",
    "       a.plafon,",
    "       a.plafon-b.salpkk tobanp,",
    "       a.margin,",
    "       a.margin-b.salmgn tobanm,",
    "       a.jwaktu,",
    "       a.jwaktu-b.salcnt conbyr,",
    "       (select count(*) from pyd_tabang where nompyd=a.nompyd and tglang> b.tgbyat and "
    "tglang<(select tglsek from pas_hprs)) contgk,",
    "       a.angpkk,",
    "       a.angmgn,",
    "       b.hartgk,",
    "       (select (sawmgo+salmgo+saw4pr+sal4pr)*-1 from anggota_saldo where "
    "idanggota=a.idanggota) salwjb",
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

// Line 3 is a placeholder that the dialog replaces with its condition.
inline const QStringList qry_desa = {
    "select iddesa,", "       namadesa", "from desa", " ", "order by 1",
};

inline const QStringList qry_majelis = {
    "select idmajelis,", "       namamajelis", "from majelis a", "  ", "order by 1",
};

// A list of ids as the dialog writes it: each between double quotes (a text literal in
// dialect 1), joined by commas.
inline QString quoted(const QStringList& ids) {
    QStringList parts;
    for (const QString& id : ids)
        parts << "\"" + id + "\"";
    return parts.join(',');
}

// The outstanding text after a confirmed filter: a line whose list is empty becomes empty.
inline QStringList outstandingFiltered(const QStringList& products, const QStringList& villages,
                                       const QStringList& districts, const QStringList& groups) {
    QStringList text = qry_outstanding;
    text[23] = products.isEmpty() ? "" : "and a.kdprod in(" + quoted(products) + ")";
    text[25] = villages.isEmpty() ? ""
                                  : "and a.idanggota=(select idanggota from anggota c where "
                                    "idanggota=a.idanggota and idmajelis=(select idmajelis from "
                                    "majelis where idmajelis=c.idmajelis and iddesa in(" +
                                        quoted(villages) + ")))";
    text[26] = districts.isEmpty() ? ""
                                   : "and a.idanggota=(select idanggota from anggota c where "
                                     "idanggota=a.idanggota and idmajelis=(select idmajelis from "
                                     "majelis where idmajelis=c.idmajelis and idkecamatan in(" +
                                         quoted(districts) + ")))";
    text[27] = groups.isEmpty() ? ""
                                : "and a.idanggota=(select idanggota from anggota c where "
                                  "idanggota=a.idanggota and idmajelis in(" +
                                      quoted(groups) + "))";
    return text;
}

// The village list of the checked districts, the group list of the checked villages; no
// checked item gives the empty literal, which matches nothing.
inline QStringList villagesOf(const QStringList& districts) {
    QStringList text = qry_desa;
    text[3] =
        "where idkecamatan in(" + (districts.isEmpty() ? QString("\"\"") : quoted(districts)) + ")";
    return text;
}

inline QStringList groupsOf(const QStringList& villages) {
    QStringList text = qry_majelis;
    text[3] = "where iddesa in(" + (villages.isEmpty() ? QString("\"\"") : quoted(villages)) + ")";
    return text;
}

} // namespace oracle
