// The filter dialog over the seeded branch database: its lists, the cascade from districts
// to villages to groups, the select-all boxes and the modal results.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "box_recorder.h"
#include "module_window.h"
#include "tests/common/test_classes.h"
#include "tests/db/branch_fixture.h"
#include "u_Filter.h"

namespace {

// The " [x]" suffix on checked items lets one comparison cover both the texts and the check states
// of a list.
QStringList itemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? " [x]" : "");
    return items;
}

// As the user ticks an item.
void tick(QListWidget* list, int row, bool checked = true) {
    // Only the check state changes and no mouse event is sent, so the cascade must follow the
    // item's state change itself.
    list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// The database is created once per class. Each test gets a fresh read-only transaction and a
// freshly filled dialog, so ticks made in one test do not leak into the next.
class FilterDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<core::db::Database> db;
    std::unique_ptr<core::db::Transaction> trans;
    std::unique_ptr<Tfrm_filter> dialog;

  private slots:
    void initTestCase() { db = testdb::createFixture(dir); }
    void init() {
        trans = std::make_unique<core::db::Transaction>(
            *db, core::db::TransactionOptions::readOnlyReadCommitted());
        dialog = std::make_unique<Tfrm_filter>(*trans);
        dialog->fillLists();
    }
    // The dialog was built on *trans, so it is destroyed before the transaction.
    void cleanup() {
        dialog.reset();
        trans.reset();
    }

    void windowAsDesigned() {
        QCOMPARE(dialog->objectName(), QString("frm_filter"));
        QCOMPARE(dialog->windowTitle(), QString("Filter Data"));
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog->size(), QSize(319, 415));
        QCOMPARE(dialog->Label1->text(), QString(" Filter Data"));
        QCOMPARE(dialog->Label1->size(), QSize(305, 20));
        QCOMPARE(dialog->Panel2->size(), QSize(153, 177));
        QCOMPARE(dialog->lis_kecamatan->size(), QSize(153, 155));
        QCOMPARE(dialog->ck_kecamatan->text(), QString("Pilih Semua Kecamatan"));
        QCOMPARE(dialog->ck_desa->text(), QString("Pilih Semua Desa"));
        QCOMPARE(dialog->ck_majelis->text(), QString("Pilih Semua Rembug"));
        QCOMPARE(dialog->cb_produk->text(), QString("Pilih Semua Produk"));
        QCOMPARE(dialog->SpeedButton1->text(), QString("Batal"));
        QCOMPARE(dialog->sbOk->text(), QString("Oke"));
        // The failure message names the list that lacks an accessible name.
        for (QListWidget* list : dialog->findChildren<QListWidget*>())
            QVERIFY2(!list->accessibleName().isEmpty(), qPrintable(list->objectName()));
    }

    void filledWithDistrictsAndProducts() {
        QCOMPARE(itemsOf(dialog->lis_kecamatan),
                 QStringList({"3201 - CIBINONG", "3202 - CITEUREUP"}));
        QCOMPARE(itemsOf(dialog->lis_produk), QStringList({"IJ - IJARAH", "MBU - MURABAHAH UMUM"}));
        QCOMPARE(dialog->lis_desa->count(), 0);
        QCOMPARE(dialog->lis_majelis->count(), 0);
        QVERIFY(!dialog->ck_kecamatan->isChecked());
    }

    // Ticking district 3201 lists its two villages. Ticking PABUARAN then lists its single group,
    // so each level is read from the ticks above it.
    void districtsFillVillagesAndVillagesFillGroups() {
        tick(dialog->lis_kecamatan, 0);
        QCOMPARE(itemsOf(dialog->lis_desa),
                 QStringList({"320101 - PABUARAN", "320102 - NANGGEWER"}));
        tick(dialog->lis_desa, 0);
        QCOMPARE(itemsOf(dialog->lis_majelis), QStringList({"01010001 - REMBUG MAWAR"}));
        reportstest::screenshot(dialog.get(), "u_Filter");

        // another district: every village unchecked again, the groups as they were
        tick(dialog->lis_kecamatan, 1);
        QCOMPARE(itemsOf(dialog->lis_desa),
                 QStringList({"320101 - PABUARAN", "320102 - NANGGEWER", "320201 - KARADENAN"}));
        QCOMPARE(itemsOf(dialog->lis_majelis), QStringList({"01010001 - REMBUG MAWAR"}));

        // the last district unchecked: no village, the groups still as they were
        tick(dialog->lis_kecamatan, 0, false);
        // Both districts are unticked one after the other, so the second untick is the one that
        // leaves no district checked.
        tick(dialog->lis_kecamatan, 1, false);
        QCOMPARE(dialog->lis_desa->count(), 0);
        QCOMPARE(dialog->lis_majelis->count(), 1);
    }

    // Each select-all box checks its own list. Only the district and village boxes refill the list
    // below them: 2 districts give 3 villages, and 3 villages give 3 groups. The group and product
    // boxes leave the other lists as they are.
    void selectAllBoxes() {
        dialog->ck_kecamatan->click();
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_kecamatan).size(), 2);
        QCOMPARE(dialog->lis_desa->count(), 3);
        dialog->ck_desa->click();
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_desa).size(), 3);
        QCOMPARE(dialog->lis_majelis->count(), 3);

        dialog->ck_majelis->click();
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_majelis).size(), 3);
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_desa).size(), 3);
        dialog->cb_produk->click();
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_produk).size(), 2);
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_majelis).size(), 3);

        // clearing "Pilih Semua Desa" unchecks every village and empties the groups
        dialog->ck_desa->click();
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_desa).size(), 0);
        QCOMPARE(dialog->lis_majelis->count(), 0);
        // The districts stay checked, because clearing a lower box does not reach upward.
        QCOMPARE(Tfrm_filter::checkedItems(dialog->lis_kecamatan).size(), 2);
    }

    // This dialog never ran fillLists, so its lists are empty. With the database disconnected, any
    // read would raise an error box, so an empty recorder shows that select-all over an empty list
    // reads nothing.
    void selectAllOnAnEmptyListReadsNothing() {
        BoxRecorder boxes;
        Tfrm_filter empty(*trans);
        db->disconnect(); // a read would fail and show its error
        empty.ck_kecamatan->click();
        empty.ck_desa->click();
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(empty.lis_desa->count(), 0);
    }

    // The transaction is rolled back and the database is pointed at a missing file, so the village
    // read for the second district fails. The name is restored before the checks so that later
    // tests can connect again. One Error box is shown and the two villages already listed remain.
    void aFailedReadKeepsTheList() {
        tick(dialog->lis_kecamatan, 0);
        QCOMPARE(dialog->lis_desa->count(), 2);
        BoxRecorder boxes;
        trans->rollback();
        db->disconnect();
        const QString name = db->databaseName();
        db->setDatabaseName(dir.path() + "/missing.fdb");
        tick(dialog->lis_kecamatan, 1);
        db->setDatabaseName(name);
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].icon, ui::Icon::Error);
        QCOMPARE(dialog->lis_desa->count(), 2);
    }

    // Oke closes exec with 1 and Batal closes it with 2.
    void modalResults() {
        for (auto [button, result] : {std::pair{dialog->sbOk, 1}, {dialog->SpeedButton1, 2}}) {
            // A zero-delay timer fires only once exec's event loop runs, so the click lands inside
            // the modal loop and not before it.
            QTimer::singleShot(0, button, [button = button] { button->click(); });
            QCOMPARE(dialog->exec(), result);
        }
    }
};

REGISTER_TEST(FilterDialogTest);

#include "filter_dialog_test.moc"
