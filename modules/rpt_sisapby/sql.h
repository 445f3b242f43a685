#pragma once
// The outstanding report's and its filter dialog's SQL texts, line by line as the module
// runs them. No text takes a chosen id: the filter works on the rows read (filter.h).
#include <QStringList>

namespace rpt_sisapby::sql {

// Institution, system date and office name; the report reads the first row.
inline const QStringList qrl_nmlemb = {
    "select nmlemb,tglsek,nmkant from pas_dper,pas_hprs,pas_kant",
};

// Every running financing with its balances, arrears and collectibility class, ordered by
// class code descending, group name, member name and disbursement date. Joins in place of
// one subquery per column, and the arrears count reads only the installments between the
// last payment and the system date (index pyd_tabang_due). The last four columns carry the
// keys the filter compares: product, the member's group, the group's village and district.
inline const QStringList qry_outstanding = {
    "select k.kode,",
    "       upper(k.ketera) kolek,",
    "       a.nompyd,",
    "       c.nama,",
    "       m.namamajelis,",
    "       d.namadesa,",
    "       a.tgdrop,",
    "       a.plafon,",
    "       a.plafon-b.salpkk tobanp,",
    "       a.margin,",
    "       a.margin-b.salmgn tobanm,",
    "       a.jwaktu,",
    "       a.jwaktu-b.salcnt conbyr,",
    "       (select count(*) from pyd_tabang t where t.nompyd=a.nompyd and t.tglang>b.tgbyat and "
    "t.tglang<h.tglsek) contgk,",
    "       a.angpkk,",
    "       a.angmgn,",
    "       b.hartgk,",
    "       (s.sawmgo+s.salmgo+s.saw4pr+s.sal4pr)*-1 salwjb,",
    "       a.kdprod,",
    "       c.idmajelis,",
    "       m.iddesa,",
    "       m.idkecamatan",
    "from pyd_mast a",
    "     join pyd_saldo b on b.nompyd=a.nompyd",
    "     left join pas_hprs h on 1=1",
    "     left join pas_kolegrup k on b.hartgk between k.minhari and k.maxhari",
    "     left join anggota c on c.idanggota=a.idanggota",
    "     left join majelis m on m.idmajelis=c.idmajelis",
    "     left join desa d on d.iddesa=m.iddesa",
    "     left join anggota_saldo s on s.idanggota=a.idanggota",
    "where a.stspyd='1'",
    "order by 1 desc,5,4,7",
};

// The filter dialog's lists. Villages and groups are read whole with the key of the level
// above; the dialog keeps those under the checked items.
inline const QStringList qry_kecamatan = {
    "select idkecamatan,",
    "       namakecamatan",
    "from kecamatan a",
    "order by idkecamatan",
};

inline const QStringList qry_desa = {
    "select iddesa,", "       namadesa,", "       idkecamatan", "from desa", "order by 1",
};

inline const QStringList qry_majelis = {
    "select idmajelis,", "       namamajelis,", "       iddesa", "from majelis a", "order by 1",
};

inline const QStringList qry_produk = {
    "select kdprod,",
    "          nmprod",
    "from pap_prpb a",
    "order by 1",
};

} // namespace rpt_sisapby::sql
