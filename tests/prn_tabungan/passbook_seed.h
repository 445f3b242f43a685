#pragma once
// A branch database seeded for the passbook: one active member with movements of both
// kinds before, on, inside and after March 2026's first half, a registered member, one
// who left, and a member of another group.
//
// 0201000001 RINA MARLINA (active, REMBUG KENANGA): voluntary balance 120,000, compulsory
// 95,000 in her favour (stored credit-negative). Movements, deposits negative:
//   20/02 voluntary -10,000   25/02 compulsory -2,000      (before the range)
//   01/03 voluntary -30,000                                (on the first day)
//   05/03 compulsory -5,000   10/03 voluntary +15,000 then compulsory -1,234.5 (inside)
//   20/03 voluntary -5,000    25/03 compulsory -1,000      (after 15/03)
#include <memory>

#include <QTemporaryDir>

#include "db/branch_schema.h"

namespace passbookseed {

inline const char* const kSeed = R"sql(
insert into pas_dper (nmlemb) values ('KOPERASI UJI');
insert into pas_kant (nokant, nmkant, manajer) values ('0201', 'KANTOR CABANG BOGOR', 'BU MANAJER');
insert into pas_hprs (tglsek, stpros) values ('2026-03-20', '0');
insert into kecamatan values ('3201', 'CIBINONG');
insert into desa values ('320101', 'PABUARAN', '3201', 'Y');
insert into majelis values ('02010001', 'REMBUG KENANGA', '320101', '3201', null, 5);
insert into majelis values ('02010002', 'REMBUG TERATAI', '320101', '3201', null, 5);
insert into anggota (idanggota, nama, idmajelis, tglregis, stsanggota) values ('0201000001', 'RINA MARLINA', '02010001', '2020-01-15', '1');
insert into anggota (idanggota, nama, idmajelis, tglregis, stsanggota) values ('0201000002', 'RINI SUSANTI', '02010002', '2021-02-01', '0');
insert into anggota (idanggota, nama, idmajelis, tglregis, stsanggota) values ('0201000003', 'RATNA SARI', '02010001', '2019-05-05', '2');
insert into anggota (idanggota, nama, idmajelis, tglregis, stsanggota) values ('0201000004', 'YULI ASTUTI', '02010002', '2022-07-07', '1');
insert into anggota_saldo (idanggota, sawpkk, salpkk, sawmgo, salmgo, saw4pr, sal4pr, sawskr, salskr) values ('0201000001', -50000, 0, -30000, -5000, -10000, 0, -100000, -20000);
insert into anggota_saldo (idanggota) values ('0201000002');
insert into anggota_saldo (idanggota, sawskr) values ('0201000004', -7000);
insert into anggota_htrn values ('0201000001', '2026-02-20', '020126022000001', 1, 'SET', '4', -10000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-02-25', '020126022500001', 1, 'SET', '2', -2000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-01', '020126030100001', 1, 'SET', '4', -30000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-05', '020126030500001', 1, 'SET', '1', -5000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-10', '020126031000001', 1, 'TAR', '4', 15000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-10', '020126031000002', 1, 'SET', '3', -1234.5, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-20', '020126032000001', 1, 'SET', '4', -5000, 'ANDI');
insert into anggota_htrn values ('0201000001', '2026-03-25', '020126032500001', 1, 'SET', '2', -1000, 'ANDI');
)sql";

inline QStringList sysdba() {
    return {"user_name=SYSDBA", "password=masterkey", "force_write=0"};
}

// Creates the seeded database at `path` and closes it again.
inline void create(const QString& path) {
    auto db = branchdb::createBranchDatabase(path, sysdba());
    branchdb::runScript(*db, kSeed);
}

} // namespace passbookseed
