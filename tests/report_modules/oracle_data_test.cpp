// The texts the reports run in place of their original form, against that form as the
// oracle, on the seeded fixture and on the generated demo data: the outstanding list with no
// filter and with every kind of filter, the filter dialog's lists, the purpose recap.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "modules/rpt_pbyguna/sql.h"
#include "modules/rpt_sisapby/sql.h"
#include "outstanding_data.h"
#include "recap_data.h"
#include "row_compare.h"
#include "tests/db/branch_fixture.h"
#include "tests/db/outstanding_oracle.h"
#include "tests/db/recap_oracle.h"
#include "tools/demodata/generator.h"

using namespace core::db;
using rpt_sisapby::OutstandingData;
using rpt_sisapby::OutstandingFilter;

namespace {

// ORDER BY 1 desc, 5, 4, tgdrop: class code, group name, member name, disbursement date.
const std::vector<int> kSortKeys = {0, 4, 3, 6};
// Each row is compared over its first 18 columns.
constexpr size_t kReportColumns = 18;

// Firebird takes at most 1,500 items in one IN list; the oracle's result for a longer list
// is the union of its results for the pieces, in the ORDER BY's order.
std::vector<Row> oracleRows(Transaction& tr, const OutstandingFilter& f) {
    // The array follows the field order of OutstandingFilter. If no list is longer than 1,500 ids,
    // the oracle text runs as a single query.
    const QStringList* lists[] = {&f.products, &f.villages, &f.districts, &f.groups};
    int longList = -1;
    for (int i = 0; i < 4; ++i)
        if (lists[i]->size() > 1500) longList = i;
    if (longList < 0)
        return tr.select(
            oracle::outstandingFiltered(f.products, f.villages, f.districts, f.groups).join("\n"));
    std::vector<Row> all;
    // For 2,001 groups the pieces start at 0 and 1,500, holding 1,500 and 501 ids. The recursive
    // call on a piece always takes the single-query path, because no piece is longer than 1,500.
    for (qsizetype from = 0; from < lists[longList]->size(); from += 1500) {
        OutstandingFilter piece = f;
        QStringList* pieceLists[] = {&piece.products, &piece.villages, &piece.districts,
                                     &piece.groups};
        *pieceLists[longList] = lists[longList]->mid(from, 1500);
        const auto rows = oracleRows(tr, piece);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    // Re-sort the union as the database does: code descending, then the other keys.
    std::stable_sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
        if (a[0].toText() != b[0].toText()) return a[0].toText() > b[0].toText();
        if (a[4].toText() != b[4].toText()) return a[4].toText() < b[4].toText();
        if (a[3].toText() != b[3].toText()) return a[3].toText() < b[3].toText();
        // The disbursement date is compared as a number, not as text.
        return a[6].toDouble() < b[6].toDouble();
    });
    return all;
}

// The report's own rows are checked against the oracle's rows in the order of the sort keys.
void expectSameAsOracle(Transaction& tr, const OutstandingFilter& filter) {
    OutstandingData data(tr);
    EXPECT_TRUE(reportstest::sameOrderedRows(oracleRows(tr, filter), data.rows(filter), kSortKeys,
                                             kReportColumns));
}

// Returns the first column of every row as text, in the order the query gives.
QStringList column(Transaction& tr, const QString& sql) {
    QStringList values;
    for (const Row& row : tr.select(sql))
        values << row[0].toText();
    return values;
}

// Ids no row holds, to make a selection longer than one IN list may be.
QStringList inventedIds(int count, int width) {
    // Each number is padded on the left with 9s to the width, so 5 at width 8 becomes "99999995".
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(i).rightJustified(width, '9');
    return ids;
}

struct FilterCase {
    const char* name;
    OutstandingFilter filter;
};

// The fixture cases cover each list alone, padded product codes, a district with no running
// account, contradicting lists and an unknown id.
std::vector<FilterCase> fixtureCases() {
    return {
        {"no list", {}},
        {"a product", {{"MBU"}, {}, {}, {}}},
        {"a product code of two characters with its blank", {{"IJ "}, {}, {}, {}}},
        {"a village", {{}, {"320101"}, {}, {}}},
        {"a district", {{}, {}, {"3201"}, {}}},
        {"a district without running accounts", {{}, {}, {"3202"}, {}}},
        {"a group", {{}, {}, {}, {"01010002"}}},
        {"two villages and their district", {{}, {"320101", "320102"}, {"3201"}, {}}},
        {"a village outside the chosen district", {{}, {"320201"}, {"3201"}, {}}},
        {"all four lists", {{"MBU", "IJ "}, {"320102"}, {"3201"}, {"01010002"}}},
        {"an id no row holds", {{"XYZ"}, {}, {}, {}}},
    };
}

// The recap's heading and list: every column of every row, the list in the order of
// ORDER BY 1,3 (kind, code).
void expectRecapAsOracle(Transaction& tr) {
    // The heading rows are matched on column 0 over 8 columns. The list rows are matched on kind
    // and code over 6 columns.
    const auto heading = tr.select(rpt_pbyguna::sql::qrl_nmlemb.join("\n"));
    const auto oracleHeading = tr.select(oracle::qrl_nmlemb_recap.join("\n"));
    EXPECT_TRUE(reportstest::sameOrderedRows(oracleHeading, heading, {0}, 8));
    EXPECT_TRUE(reportstest::sameOrderedRows(tr.select(oracle::qry_rektuju.join("\n")),
                                             rpt_pbyguna::RecapData(tr).rows(), {0, 2}, 6));
}

TEST(RecapData, SameRowsAsTheOriginalTextsOnTheFixture) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db);
    expectRecapAsOracle(tr);
    const struct {
        const char* name;
        const char* change;
    } changes[] = {
        {"no running financing", "update pyd_mast set stspyd = '2'"},
        {"a running financing without its balances",
         "delete from pyd_saldo where nompyd = '010100000201'"},
        {"no member in an investment village", "update desa set flanggota = 'Y'"},
        {"a second office row",
         "insert into pas_kant (nokant, nmkant) values ('0102', 'KANTOR DUA')"},
        {"a purpose without any financing",
         "insert into peruntukan values ('202', 'SEKOLAH', '02')"},
        {"a running financing of a member who left",
         "update anggota set stsanggota = '2' where idanggota = '0101000001'"},
        {"a running financing of a registered member",
         "update anggota set stsanggota = '0' where idanggota = '0101000002'"},
        {"no office row", "delete from pas_kant"},
    };
    // Each change is compared against the oracle and then rolled back, so every change starts from
    // the seeded data rather than from the changes before it.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        tr.execute(c.change);
        expectRecapAsOracle(tr);
        tr.rollback();
    }
}

TEST(OutstandingData, SameRowsAsTheOriginalTextOnTheFixture) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db, TransactionOptions::readOnlyReadCommitted());
    for (const FilterCase& c : fixtureCases()) {
        SCOPED_TRACE(c.name);
        expectSameAsOracle(tr, c.filter);
    }
    SCOPED_TRACE("more groups than one IN list takes");
    OutstandingFilter large;
    // The list holds 2,000 invented group ids plus the one real group, 2,001 ids in all, which
    // forces the oracle to split it. Only the real group's financing comes back.
    large.groups = inventedIds(2000, 8) << "01010001";
    expectSameAsOracle(tr, large);
    EXPECT_EQ(OutstandingData(tr).rows(large).size(), 1u);
}

TEST(OutstandingData, FilterListsOfTheDialogMatchTheOriginalTexts) {
    QTemporaryDir dir;
    auto db = testdb::createFixture(dir);
    Transaction tr(*db, TransactionOptions::readOnlyReadCommitted());
    OutstandingData data(tr);
    auto ids = [](const std::vector<rpt_sisapby::ListItem>& items) {
        QStringList list;
        for (const auto& item : items)
            list << item.id + "=" + item.name;
        return list;
    };
    auto oracleIds = [&](const QStringList& text) {
        QStringList list;
        for (const Row& row : tr.select(text.join("\n")))
            list << row[0].toText() + "=" + row[1].toText();
        return list;
    };
    // The cases include no district, each district, both districts and the unknown 9999. Ids and
    // names are joined as "id=name", so one comparison covers both.
    const QStringList cases[] = {{}, {"3201"}, {"3202"}, {"3201", "3202"}, {"9999"}};
    for (const QStringList& districts : cases) {
        SCOPED_TRACE(districts.join(',').toStdString());
        EXPECT_EQ(ids(data.villagesOf(districts)), oracleIds(oracle::villagesOf(districts)));
    }
    const QStringList villageCases[] = {{}, {"320101"}, {"320101", "320201"}, {"320102"}};
    for (const QStringList& villages : villageCases) {
        SCOPED_TRACE(villages.join(',').toStdString());
        EXPECT_EQ(ids(data.groupsOf(villages)), oracleIds(oracle::groupsOf(villages)));
    }
    EXPECT_EQ(ids(data.districts()), QStringList({"3201=CIBINONG", "3202=CITEUREUP"}));
    // Here the ids carry no blank padding: the product comes back as "IJ", unlike the "IJ " taken
    // from a dialog item.
    EXPECT_EQ(ids(data.products()), QStringList({"IJ=IJARAH", "MBU=MURABAHAH UMUM"}));
}

// The generated demo office: every class has accounts, and groups, villages and districts
// hold many accounts each.
class OutstandingOnDemoData : public ::testing::Test {
  protected:
    // Generating the demo data is shared by the whole suite, so its folder and the running
    // database path of the first generated office are kept in static pointers. They are released
    // in TearDownTestSuite.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        demodata::Options options;
        options.size = demodata::Size::Demo;
        options.outDir = dir_->path();
        path_ = new QString(demodata::generate(options).front().runningPath);
    }
    static void TearDownTestSuite() {
        delete path_;
        delete dir_;
    }
    static QTemporaryDir* dir_;
    static QString* path_;
};
QTemporaryDir* OutstandingOnDemoData::dir_ = nullptr;
QString* OutstandingOnDemoData::path_ = nullptr;

TEST_F(OutstandingOnDemoData, SameRowsAsTheOriginalText) {
    Database db(*path_, testdb::sysdba());
    Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
    // The ids come from the generated database itself, so the cases follow whatever the generator
    // produced.
    const QStringList districts = column(tr, "select idkecamatan from kecamatan order by 1");
    const QStringList villages = column(tr, "select iddesa from desa order by 1");
    const QStringList groups = column(tr, "select idmajelis from majelis order by 1");
    const QStringList products = column(tr, "select kdprod from pap_prpb order by 1");
    // These checks guard the indexing below: districts[1] needs at least 2 districts, and
    // groups.mid(0, 30) is meant to reach into a real list.
    ASSERT_GE(districts.size(), 2);
    ASSERT_GE(groups.size(), 10);
    const FilterCase cases[] = {
        {"no list", {}},
        {"a product", {{products[0]}, {}, {}, {}}},
        {"two villages", {{}, {villages[0], villages[3]}, {}, {}}},
        {"a district", {{}, {}, {districts[1]}, {}}},
        {"some groups", {{}, {}, {}, groups.mid(5, 7)}},
        {"all four lists", {products.mid(0, 2), villages, {districts[0]}, groups.mid(0, 30)}},
        {"every item of every list", {products, villages, districts, groups}},
        {"every group among many unknown ones", {{}, {}, {}, inventedIds(1600, 8) + groups}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsOracle(tr, c.filter);
    }
    // With no filter, the row count must equal the number of running financings, those with stspyd
    // '1'.
    EXPECT_EQ(OutstandingData(tr).rows({}).size(),
              size_t(tr.select("select count(*) from pyd_mast where stspyd = '1'")[0][0].toInt()));
}

TEST_F(OutstandingOnDemoData, RecapSameRowsAsTheOriginalTexts) {
    Database db(*path_, testdb::sysdba());
    Transaction tr(db, TransactionOptions::readOnlyReadCommitted());
    // The recap comparison runs on the larger generated data as well as on the fixture.
    expectRecapAsOracle(tr);
}

} // namespace
