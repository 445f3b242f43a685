/*
 * Builds a small branch database whose contents are fixed, so tests can check reports against
 * answers worked out by hand. `kFixture` is one SQL script of inserts covering settings, places,
 * groups, members, financings with their balances and schedules, ledger entries, users and
 * transactions. `createFixture` selects the embedded engine, creates the branch schema in a file
 * inside the caller's temporary directory, then runs the script and returns the database it owns.
 * Tests open a `Transaction` on the result and may delete or add rows on top of the script. The
 * file lives in `dir`, and `QTemporaryDir` removes that directory when it is destroyed, so `dir`
 * must stay alive as long as the database is in use.
 */
#pragma once
// A small branch database whose every answer is known by construction.
//
// System date 20/03/2026. Members: 0101000001 SITI AMINAH (active, group MAWAR,
// village PABUARAN "Y", district 3201) with a running financing 010100000101 in
// arrears since 06/02/2026 (class 3) and a paid-off one; 0101000002 NUR HASANAH
// (active, group MELATI, village NANGGEWER "T") with a running financing not yet due;
// 0101000003 DEWI RAHAYU (registered, MELATI); 0101000004 SRI MULYANI (left, ANGGREK,
// village KARADENAN "Y", district 3202); 0101000005 ENDANG LESTARI (active, ANGGREK)
// waiting for a disbursement. Pending transactions: 010126032000001 (ANDI, two
// lines), 010126032000002 (ANDI, no lines), 010126032000003 (BUDI); authorised:
// 010126031900001 (ANDI).
#include <memory>

#include <QTemporaryDir>

#include "db/branch_schema.h"
#include "temp_database.h"

namespace testdb {

// Several rows here agree with each other by construction. Running account 010100000102 has
// installments 1–4 paid and 5–10 unpaid, so its balance row shows 600000 and 120000: plafon
// 1000000 and margin 200000, less four payments of 100000 and 20000. It also shows 6, the count of
// its 'T' rows. Its first unpaid due date is 2026-02-06, and the system date in `pas_hprs` is
// 2026-03-20, which gives 22 + 20 = 42 days. That 42 falls in the 31–60 band of `pas_kolegrup`
// class 3. Account 010100000501 has no `tgdrop`, status '0' and no balance row.
inline const char* const kFixture = R"sql(
insert into pas_dper (nmlemb) values ('KOPERASI UJI');
insert into pas_kant (nokant, nmkant, manajer) values ('0101', 'KANTOR UJI', 'PAK MANAJER');
insert into pas_hprs (tglsek, stpros) values ('2026-03-20', '0');
insert into pas_kolegrup values ('1', 'Lancar', 0, 0, 1);
insert into pas_kolegrup values ('2', 'Dalam Perhatian Khusus', 1, 30, 5);
insert into pas_kolegrup values ('3', 'Kurang Lancar', 31, 60, 15);
insert into pas_kolegrup values ('4', 'Diragukan', 61, 90, 50);
insert into pas_kolegrup values ('5', 'Macet', 91, 99999, 100);
insert into pas_absen values ('H', 'HADIR');
insert into kecamatan values ('3201', 'CIBINONG');
insert into kecamatan values ('3202', 'CITEUREUP');
insert into desa values ('320101', 'PABUARAN', '3201', 'Y');
insert into desa values ('320102', 'NANGGEWER', '3201', 'T');
insert into desa values ('320201', 'KARADENAN', '3202', 'Y');
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('1000000', 'AKTIVA', 'T', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('1101001', 'KAS BESAR', 'Y', 1000);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('1102001', 'KAS PETUGAS ANDI', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('1201001', 'PIUTANG MURABAHAH', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2101001', 'SIMPANAN POKOK', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2101002', 'SIMPANAN MINGGON', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2101003', 'SIMPANAN 4 %', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2102001', 'TABUNGAN SUKARELA', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2102002', 'TABUNGAN BRC', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2201001', 'DANA KEBAJIKAN', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('2201002', 'TITIPAN ASURANSI', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('4101001', 'PENDAPATAN MARGIN', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('4102001', 'PENDAPATAN BUKU', 'Y', 0);
insert into gl_chart (noacct, nmacct, stacct, salawl) values ('5101001', 'BEBAN MUQASAH', 'Y', 0);
insert into gl_param values ('PKK', '2101001');
insert into gl_param values ('MGO', '2101002');
insert into gl_param values ('4PR', '2101003');
insert into gl_param values ('SKR', '2102001');
insert into gl_param values ('BRC', '2102002');
insert into gl_param values ('KBJ', '2201001');
insert into gl_param values ('ASU', '2201002');
insert into gl_param values ('BUK', '4102001');
insert into gl_param values ('MQS', '5101001');
insert into gl_teler values ('K0101001', 'KAS ANDI', '1102001');
insert into majelis values ('01010001', 'REMBUG MAWAR', '320101', '3201', 'K0101001', 5);
insert into majelis values ('01010002', 'REMBUG MELATI', '320102', '3201', 'K0101001', 5);
insert into majelis values ('01010003', 'REMBUG ANGGREK', '320201', '3202', 'K0101001', 5);
insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota) values ('0101000001', 'SITI AMINAH', '01010001', 1, '2020-01-15', '1');
insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota) values ('0101000002', 'NUR HASANAH', '01010002', 1, '2021-02-01', '1');
insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota) values ('0101000003', 'DEWI RAHAYU', '01010002', 1, '2026-03-02', '0');
insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota) values ('0101000004', 'SRI MULYANI', '01010003', 1, '2019-05-05', '2');
insert into anggota (idanggota, nama, idmajelis, kelomp, tglregis, stsanggota) values ('0101000005', 'ENDANG LESTARI', '01010003', 2, '2022-07-07', '1');
insert into anggota_saldo (idanggota, sawpkk, salpkk, sawmgo, salmgo, saw4pr, sal4pr, sawskr, salskr, sawbrc, salbrc) values ('0101000001', -50000, 0, -30000, -5000, -10000, 0, -100000, -20000, 0, 0);
insert into anggota_saldo (idanggota, sawpkk, sawmgo, sawskr, sawbrc) values ('0101000002', -50000, -20000, -40000, -3000);
insert into anggota_saldo (idanggota) values ('0101000003');
insert into anggota_saldo (idanggota, sawpkk, sawskr) values ('0101000005', -50000, -7000);
insert into anggota_htrn values ('0101000001', '2026-03-01', '010126030100001', 1, 'SET', '4', -30000, 'ANDI');
insert into anggota_htrn values ('0101000001', '2026-03-10', '010126031000001', 1, 'TAR', '4', 15000, 'ANDI');
insert into anggota_htrn values ('0101000001', '2026-03-10', '010126031000001', 1, 'SET', '2', -5000, 'ANDI');
insert into anggota_htrn values ('0101000001', '2026-03-15', '010126031500001', 1, 'SET', '4', -5000, 'ANDI');
insert into pap_prpb values ('MBU', 'MURABAHAH UMUM', 10, 'MGG', 20, '1201001', '4101001');
insert into pap_prpb values ('IJ', 'IJARAH', 10, 'MGG', 20, '1201001', '4101001');
insert into peruntukan values ('101', 'DAGANG', '01');
insert into peruntukan values ('102', 'PERTANIAN', '01');
insert into peruntukan values ('201', 'RENOVASI RUMAH', '02');
insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tgdrop, tglang, tgjtmp, plafon, margin, jwaktu, angpkk, angmgn, angmgo, stspyd) values ('010100000101', '0101000001', 'MBU', '101', 1, '2025-01-03', '2025-01-10', '2025-03-14', 500000, 100000, 10, 50000, 10000, 2000, '2');
insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tgdrop, tglang, tgjtmp, plafon, margin, jwaktu, angpkk, angmgn, angmgo, stspyd) values ('010100000102', '0101000001', 'MBU', '101', 2, '2026-01-02', '2026-01-09', '2026-03-13', 1000000, 200000, 10, 100000, 20000, 5000, '1');
insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tgdrop, tglang, tgjtmp, plafon, margin, jwaktu, angpkk, angmgn, angmgo, stspyd) values ('010100000201', '0101000002', 'IJ', '201', 1, '2026-03-16', '2026-03-23', '2026-05-25', 500000, 100000, 10, 50000, 10000, 2000, '1');
insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, plafon, margin, jwaktu, angpkk, angmgn, angmgo, bay4pr, baykbj, baydpp, stspyd) values ('010100000501', '0101000005', 'MBU', '102', 1, 2000000, 400000, 10, 200000, 40000, 5000, 20000, 5000, 10000, '0');
insert into pyd_saldo values ('010100000102', 600000, 120000, 6, '2026-01-30', 42);
insert into pyd_saldo values ('010100000201', 500000, 100000, 10, '2026-03-16', 0);
insert into pyd_tabang values ('010100000102', 1, '2026-01-09', 100000, 20000, 5000, 'Y', '2026-01-09', null);
insert into pyd_tabang values ('010100000102', 2, '2026-01-16', 100000, 20000, 5000, 'Y', '2026-01-16', null);
insert into pyd_tabang values ('010100000102', 3, '2026-01-23', 100000, 20000, 5000, 'Y', '2026-01-23', null);
insert into pyd_tabang values ('010100000102', 4, '2026-01-30', 100000, 20000, 5000, 'Y', '2026-01-30', null);
insert into pyd_tabang values ('010100000102', 5, '2026-02-06', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000102', 6, '2026-02-13', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000102', 7, '2026-02-20', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000102', 8, '2026-02-27', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000102', 9, '2026-03-06', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000102', 10, '2026-03-13', 100000, 20000, 5000, 'T', null, null);
insert into pyd_tabang values ('010100000201', 1, '2026-03-23', 50000, 10000, 2000, 'T', null, null);
insert into pyd_tabang values ('010100000201', 2, '2026-03-30', 50000, 10000, 2000, 'T', null, null);
insert into gl_hstrn values ('A0000000000001', 1, '1102001', '2026-02-28', '2026-02-28', 'SETORAN SEBELUM', 7000, 'ANDI');
insert into gl_hstrn values ('A0000000000002', 1, '1102001', '2026-03-12', '2026-03-12', 'PENARIKAN', -20000, 'ANDI');
insert into gl_hstrn values ('A0000000000003', 1, '1102001', '2026-03-05', '2026-03-05', 'SETORAN REMBUG MAWAR', 50000, 'ANDI');
insert into gl_hstrn values ('A0000000000004', 1, '1102001', '2026-03-01', '2026-03-01', 'SETORAN AWAL BULAN', 1000, 'ANDI');
insert into sec_user (userid, nmuser) values ('ANDI', 'ANDI SAPUTRA');
insert into sec_user (userid, nmuser) values ('BUDI', 'BUDI SANTOSO');
insert into sec_user (userid, nmuser) values ('CITRA', 'CITRA LESTARI');
insert into sec_user (userid, nmuser) values ('TOLVEK', 'TOLVEK MANAJER');
insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, flotor) values ('010126032000001', 'BKT01', '2026-03-20', '2026-03-20', '320101', '01010001', 'K0101001', 'ANDI', 'T');
insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, flotor) values ('010126032000002', 'BKT02', '2026-03-20', '2026-03-20', '320102', '01010002', 'K0101001', 'ANDI', 'T');
insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, flotor) values ('010126032000003', 'BKT03', '2026-03-20', '2026-03-20', '320201', '01010003', 'K0101001', 'BUDI', 'T');
insert into tra_mast (notran, norefs, tgltra, tglbyr, iddesa, idmajelis, kdtelr, idinpt, flotor, idotor) values ('010126031900001', 'BKT00', '2026-03-19', '2026-03-19', '320101', '01010001', 'K0101001', 'ANDI', 'Y', 'TOLVEK');
insert into tra_detl (notran, nourut, idanggota, nompyd, creskr, cre4pr, crepkk, cremgn, cremgo, conbyr, debskr, absens, ketera) values ('010126032000001', 1, '0101000001', '010100000102', 1234.56, 1000, 100000, 20000, 5000, 1, 2000, 'H', 'TITIP');
insert into tra_detl (notran, nourut, idanggota, nompyd, crebrc, debbrc, debmqs, absens) values ('010126032000001', 2, '0101000002', '010100000201', 1000, 500, 300, 'H');
insert into tra_detl (notran, nourut, idanggota, nompyd, debdrp, cre4pr, crekbj, creasu, absens) values ('010126032000003', 1, '0101000005', '010100000501', 2000000, 20000, 5000, 10000, 'H');
insert into tra_detl (notran, nourut, idanggota, creskr) values ('010126031900001', 1, '0101000001', 3000);
)sql";

// Creates the fixture database in `dir`.
inline std::unique_ptr<core::db::Database> createFixture(const QTemporaryDir& dir, const QString& name = "branch.fdb")
{
    // Runs before `createBranchDatabase`, so the engine choice is already in effect when the file
    // is created.
    core::db::useEmbeddedEngine();
    // Starts from the shared administrator connection parameters and then extends a copy of them,
    // so the list `sysdba()` returns is not changed.
    QStringList params = sysdba();
    // Asks the engine not to force each write to disk. The file is thrown away with the directory,
    // so durability is not needed here.
    params << "force_write=0";
    // The file name is joined to the directory path. Two fixtures made in the same directory
    // therefore need different `name` values, or they point at the same file.
    auto db = branchdb::createBranchDatabase(dir.path() + "/" + name, params);
    // Fills the new schema with the whole script in one call. The database handed back already
    // holds every row above, including the system date 2026-03-20 that tests read from `pas_hprs`.
    branchdb::runScript(*db, kFixture);
    return db;
}

} // namespace testdb
