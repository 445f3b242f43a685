#pragma once
// The ledger report's SQL texts, line by line as the module runs them.
#include <QStringList>

namespace rpt_mutasigl::sql {

// Selectable accounts, by number.
inline const QStringList qrl_noacct = {
    "select noacct,", "          nmacct", "from gl_chart", "where stacct='Y'", "order by noacct",
};

// Heading: one row per office row; the report reads the first.
inline const QStringList qrl_nmlemb = {
    "select nokant,",
    "       nmkant,",
    "       (select nmlemb from pas_dper) nmlemb",
    "from pas_kant a",
};

// The account's ledger lines in the range, in transaction-number order (not by date).
inline const QStringList qry_neraca = {
    "select tgltra,",
    "       tglbyr,",
    "       ketera,",
    "       jumtra",
    "from gl_hstrn a",
    "where noacct=:noacct",
    "and (tgltra between :tgl1 and :tgl2 )",
    "order by a.notran,a.nourut",
};

// osalsek - ojumtra is the account's balance before itgl.
inline const QStringList qrl_salawl = {
    "select osalsek, ojumtra",
    "from pgl_salawl(:inoacct, :itgl)",
};

} // namespace rpt_mutasigl::sql
