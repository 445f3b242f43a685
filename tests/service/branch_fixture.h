/*
 * Builds a branch database file with fixed rows, copies it into place as the closed year 2023
 * (and, with `twoOffices`, as office 0002), registers these offices, the year and the users in the
 * central database, then starts the service and signs in as DEMO. fillBranch must run on a freshly
 * created branch schema, and every copy is taken only after that file's database object has been
 * destroyed. The helpers below each open their own SYSDBA attachment and transaction, and commit
 * before returning, so the service sees their effect on its next read.
 */
#pragma once
// A small branch with known values, for the tests of the branch endpoints:
// office 0001 "KANTOR CABANG SATU", system date 27/03/2024, two villages, three groups;
// in group M0000001 (village D00001):
//   0000000001 SITI AMINAH  sub-group 1, active, Tab.BRC, running financing 000000000001
//                           (3 installments left: principal 250000, margin 50000;
//                           per installment 100000 + 20000 + 10000; the first unpaid
//                           one fell due on 06/03/2024, three are overdue)
//   0000000002 RINA         sub-group 1, registered, financing 000000000002 awaiting
//                           disbursement (2000000, fees 40000 / 10000 / 20000)
//   0000000003 DEWI         sub-group 2, active, no financing
//   0000000004 LENA         sub-group 2, has left the cooperative
// in group M0000002: 0000000005 NUR with a running financing paid up to date.
// The same database also serves as the closed year 2023.
#include <QFile>

#include "db/branch_schema.h"
#include "service_fixture.h"

namespace servicetest {

// Both paths are relative to the test directory. The closed year's file is a byte copy of this one
// made in SetUp, so it holds the same rows.
inline const char* kBranch = "Cabang/DB0001.FDB";
inline const char* kClosedBranch = "Cabanglalu/2023/DB0001.FDB";

// Expects the tables that branchdb::createBranchDatabase creates. The column lists leave out the
// columns whose defaults the tests rely on.
inline void fillBranch(core::db::Database& db) {
    const char* const statements[] = {
        "insert into pas_dper (nmlemb, alamat, kota) values ('KOPERASI DELFUS', 'JL. PUSAT 1', "
        "'BANDUNG')",
        "insert into pas_kant (nokant, nmkant, alamt1, alamt2, notelp, manajer, namadb) values"
        " ('0001', 'KANTOR CABANG SATU', 'JL. MERDEKA 10', 'BANDUNG 40111', '022-4201234', 'BUDI', "
        "'DB0001.FDB')",
        "insert into pas_hprs (tglsek, stpros) values ('2024-03-27', '0')",
        "insert into pas_kolegrup values ('1', 'LANCAR', 0, 0, 0)",
        "insert into pas_kolegrup values ('2', 'KURANG LANCAR', 1, 30, 10)",
        "insert into pas_kolegrup values ('3', 'DIRAGUKAN', 31, 90, 50)",
        "insert into pas_kolegrup values ('4', 'MACET', 91, 99999, 100)",
        "insert into pas_absen values ('H', 'HADIR')",
        "insert into pas_absen values ('S', 'SAKIT')",
        "insert into pas_absen values ('I', 'IZIN')",
        "insert into kecamatan values ('K001', 'CIBEUNYING')",
        "insert into desa values ('D00001', 'SUKAMAJU', 'K001', 'Y')",
        "insert into desa values ('D00002', 'MEKARSARI', 'K001', 'Y')",
        "insert into gl_chart (noacct, nmacct) values ('1101010001', 'KAS PETUGAS ANI')",
        "insert into gl_chart (noacct, nmacct) values ('1101010002', 'KAS PETUGAS BUDI')",
        "insert into gl_chart (noacct, nmacct) values ('1301000001', 'PIUTANG MBA')",
        "insert into gl_chart (noacct, nmacct) values ('4101000001', 'PENDAPATAN MARGIN')",
        "insert into gl_chart (noacct, nmacct) values ('2101000001', 'SIMPANAN')",
        "insert into gl_param values ('PKK', '2101000001')",
        "insert into gl_param values ('MGO', '2101000001')",
        "insert into gl_param values ('4PR', '2101000001')",
        "insert into gl_param values ('SKR', '2101000001')",
        "insert into gl_param values ('BRC', '2101000001')",
        "insert into gl_param values ('KBJ', '2101000001')",
        "insert into gl_param values ('ASU', '2101000001')",
        "insert into gl_param values ('BUK', '2101000001')",
        "insert into gl_param values ('MQS', '4101000001')",
        "insert into gl_teler values ('T0000001', 'KAS PETUGAS ANI', '1101010001')",
        "insert into gl_teler values ('T0000002', 'KAS PETUGAS BUDI', '1101010002')",
        "insert into pap_prpb values ('MBA', 'MURABAHAH MINGGUAN', 10, 'MGG', 20, '1301000001', "
        "'4101000001')",
        "insert into peruntukan values ('001', 'MODAL USAHA', '01')",
        "insert into majelis values ('M0000001', 'MAWAR', 'D00001', 'K001', 'T0000001', 3)",
        "insert into majelis values ('M0000002', 'MELATI', 'D00001', 'K001', 'T0000001', 3)",
        "insert into majelis values ('M0000003', 'ANGGREK', 'D00002', 'K001', 'T0000002', 4)",
        "insert into anggota values ('0000000001', 'SITI AMINAH', 'M0000001', 1, '2020-05-04', "
        "'1', 'JL. A', 'Y')",
        "insert into anggota values ('0000000002', 'RINA', 'M0000001', 1, '2024-02-01', '0', 'JL. "
        "B', 'T')",
        "insert into anggota values ('0000000003', 'DEWI', 'M0000001', 2, '2021-01-11', '1', 'JL. "
        "C', 'T')",
        "insert into anggota values ('0000000004', 'LENA', 'M0000001', 2, '2019-01-11', '2', 'JL. "
        "D', 'T')",
        "insert into anggota values ('0000000005', 'NUR', 'M0000002', 1, '2022-07-01', '1', 'JL. "
        "E', 'T')",
        "insert into anggota_saldo (idanggota, sawpkk, salpkk, sawmgo, salmgo, saw4pr, sal4pr, "
        "sawskr, salskr,"
        " sawbrc, salbrc) values ('0000000001', -40000, -10000, -60000, -10000, -20000, 0, "
        "-100000, -50000, 0, -30000)",
        "insert into anggota_saldo (idanggota, sawskr, salskr) values ('0000000003', -5000, 0)",
        "insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, pydke, tglmohon, tgdrop, tglang, "
        "tgjtmp, plafon,"
        " margin, jwaktu, swaktu, angpkk, angmgn, angmgo, stspyd) values ('000000000001', "
        "'0000000001', 'MBA',"
        " '001', 2, '2024-01-01', '2024-01-10', '2024-01-17', '2024-03-20', 1000000, 200000, 10, "
        "'MGG', 100000,"
        " 20000, 10000, '1')",
        "insert into pyd_saldo values ('000000000001', 250000, 50000, 3, '2024-02-28', 0)",
        "insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, tglmohon, plafon, margin, "
        "jwaktu, angpkk,"
        " angmgn, angmgo, bay4pr, baykbj, baydpp, stspyd) values ('000000000002', '0000000002', "
        "'MBA', '001',"
        " '2024-03-01', 2000000, 400000, 10, 200000, 40000, 10000, 40000, 10000, 20000, '0')",
        "insert into pyd_mast (nompyd, idanggota, kdprod, kdtuju, tgdrop, tglang, tgjtmp, plafon, "
        "margin, jwaktu,"
        " angpkk, angmgn, angmgo, stspyd) values ('000000000005', '0000000005', 'MBA', '001', "
        "'2024-03-13',"
        " '2024-03-20', '2024-05-22', 500000, 100000, 10, 50000, 10000, 5000, '1')",
        "insert into pyd_saldo values ('000000000005', 450000, 90000, 9, '2024-03-20', 0)",
    };
    // All rows go in under one transaction, so other attachments see none of them until the commit
    // at the end.
    core::db::Transaction tr(db);
    for (const char* sql : statements)
        tr.execute(sql);
    // Schedules: financing 1 weekly from 17/01/2024, seven paid (06/03, 13/03, 20/03 open);
    // financing 5 weekly from 20/03/2024, the first paid.
    for (int k = 1; k <= 10; ++k) {
        // Installments are weekly. For k = 1 the due date is 17/01/2024, for k = 7 it is 17/01 +
        // 42 days = 28/02/2024, which matches the last-payment date in pyd_saldo. For k = 8 it is
        // 06/03/2024, the first unpaid one, and for k = 10 it is 20/03/2024, the maturity date.
        const QDate due = QDate(2024, 1, 17).addDays(7 * (k - 1));
        // The paid flag is "Y" for installments 1–7 and "T" for 8–10, so three remain open,
        // matching the remaining count of 3 in pyd_saldo.
        tr.execute("insert into pyd_tabang (nompyd, angke, tglang, angpkk, angmgn, angmgo, flbyr)"
                   " values ('000000000001', :k, :due, 100000, 20000, 10000, :paid)",
                   {{"k", k},
                    {"due", core::db::Value::dateTime(core::toDateValue(due))},
                    {"paid", k <= 7 ? "Y" : "T"}});
        // For k = 1 the due date is 20/03/2024 and for k = 10 it is 20/03 + 63 days = 22/05/2024,
        // the maturity date of financing 5. Only k = 1 is paid, which leaves 500000 − 50000 =
        // 450000 over 9 installments, as in its saldo row.
        const QDate due5 = QDate(2024, 3, 20).addDays(7 * (k - 1));
        tr.execute("insert into pyd_tabang (nompyd, angke, tglang, angpkk, angmgn, angmgo, flbyr)"
                   " values ('000000000005', :k, :due, 50000, 10000, 5000, :paid)",
                   {{"k", k},
                    {"due", core::db::Value::dateTime(core::toDateValue(due5))},
                    {"paid", k <= 1 ? "Y" : "T"}});
    }
    // Without this commit the schedule rows would be lost when the transaction object is
    // destroyed, and the copies made in SetUp would not contain them.
    tr.commit();
}

// A second office (0002) whose database is a copy of the first; TERBATAS has no
// access to it.
inline const char* kSecondBranch = "Cabang/DB0002.FDB";

// The service over the known branch (running year and closed year 2023); with
// `twoOffices` also over a second office. Users: the demo users and BUDI (active).
class BranchTest : public ServiceTest {
  protected:
    // SetUp reads this flag, so a derived fixture must set it before SetUp runs, for example in
    // its constructor.
    bool twoOffices = false;

    // The order matters. The folders must exist before the file is created, the branch file must
    // be filled and closed before it is copied, and every file must be in place before
    // Central::create and start().
    void SetUp() override {
        // Sets up `dir`, `config` and `client`, which the rest of SetUp relies on.
        ServiceTest::SetUp();
        QDir().mkpath(dir.path() + "/Cabang");
        QDir().mkpath(dir.path() + "/Cabanglalu/2023");
        QDir().mkpath(dir.path() + "/Pusat");
        {
            // The inner block destroys the database object before the file is copied below.
            auto db = branchdb::createBranchDatabase(dir.path() + "/" + kBranch, sysdba());
            fillBranch(*db);
        }
        // ASSERT_TRUE returns from SetUp when the copy fails, so the service is never started.
        ASSERT_TRUE(QFile::copy(dir.path() + "/" + kBranch, dir.path() + "/" + kClosedBranch));
        std::vector<service::Office> offices{{"0001", "KANTOR CABANG SATU", "DB0001.FDB"}};
        // The second office's file is a copy of the filled branch, so it has identical rows under
        // the name DB0002.FDB.
        if (twoOffices) {
            ASSERT_TRUE(QFile::copy(dir.path() + "/" + kBranch, dir.path() + "/" + kSecondBranch));
            offices.push_back({"0002", "KANTOR CABANG DUA", "DB0002.FDB"});
        }
        auto users = service::Central::demoUsers();
        // Adds an active user BUDI next to the demo users. The flag fields mean whatever the
        // Central user type defines.
        users.push_back({"BUDI", "Budi Uji", "demo", "1", true});
        // Registers office 0001 (and 0002 if added) and one closed year, "2023", which is looked
        // up under Cabanglalu/2023.
        service::Central::create(config.central, config.databaseParams(), offices, {"2023"}, users);
        start();
        // Every test therefore begins with a session signed in as DEMO.
        ASSERT_TRUE(client->signIn("DEMO"));
    }

    // Puts namadb first among the query pairs. Pass kClosedBranch or kSecondBranch to query
    // another file; the default is the running branch.
    Reply branchGet(const std::string& path, Pairs pairs = {}, const char* namadb = kBranch) {
        pairs.insert(pairs.begin(), {"namadb", namadb});
        return client->get(path, pairs);
    }

    // Runs one statement on the central database outside the service.
    void central(const QString& text,
                 const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        // A new attachment is opened per call and closed on return, so nothing is shared with the
        // service's pooled attachments.
        core::db::Database db(config.central, sysdba());
        core::db::Transaction tr(db);
        // The commit comes before the return, so the service's next read can see this change.
        tr.execute(text, params);
        tr.commit();
    }

    // The rows of one query of the central database, read outside the service.
    std::vector<core::db::Row>
    centralRows(const QString& text,
                const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        core::db::Database db(config.central, sysdba());
        core::db::Transaction tr(db);
        // The rows are taken before the commit, and the commit only ends this read.
        auto rows = tr.select(text, params);
        tr.commit();
        return rows;
    }

    // Runs one statement on the branch database outside the service.
    std::vector<core::db::Row>
    sql(const QString& text, const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        // Reads the running branch only; the closed-year and second-office copies are not
        // affected.
        core::db::Database db(dir.path() + "/" + kBranch, sysdba());
        core::db::Transaction tr(db);
        auto rows = tr.select(text, params);
        tr.commit();
        return rows;
    }
    void exec(const QString& text,
              const std::vector<std::pair<QString, core::db::Value>>& params = {}) {
        // Changes made here reach the running branch file only. The copies were made in SetUp and
        // do not follow later changes.
        core::db::Database db(dir.path() + "/" + kBranch, sysdba());
        core::db::Transaction tr(db);
        tr.execute(text, params);
        tr.commit();
    }
};

} // namespace servicetest
