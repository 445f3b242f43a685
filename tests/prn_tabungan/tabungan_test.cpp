// The passbook window on a seeded branch database: the member and her balances, the
// preview's opening and running balances, the modes, and the cover and transaction lines
// printed at their fixed positions.
#include <cmath>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QAccessible>

#include "common/reader_names.h"
#include "common/recording_device.h"
#include "common/whole_text.h"
#include "core/db/database.h"
#include "core/formats.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/report/report.h"
#include "core/ui/button_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/mem_table.h"
#include "core/ui/number_edit.h"
#include "passbook.h"
#include "passbook_print.h"
#include "prn_tabungan/passbook_seed.h"
#include "u_cariNonasb.h"
#include "u_dm.h"
#include "u_prn_tabungan.h"

namespace {

// The one active member the seed gives movements to; most tests look her up first.
const QString kMember = QStringLiteral("0201000001");

// One expected preview row: its number, date, compulsory (wajib) and voluntary (sukarela) amounts
// and the balance of each after it. Deposits appear as positive amounts, so the seed's -30,000
// voluntary deposit shows as sukarela 30000 and its +15,000 withdrawal as -15000.
struct Line {
    int nomor;
    QString date;
    double wajib, saldoWajib, sukarela, saldoSukarela;
};

} // namespace

// Registers Line with Qt's meta-type system so QList<Line> can serve as a QTest data column.
Q_DECLARE_METATYPE(Line)

class TabunganTest : public QObject {
    Q_OBJECT

  private:
    // Holds the seeded database for the whole run; initTestCase creates it once and every test
    // reopens the same file.
    QTemporaryDir dbFolder;
    QString dbPath;
    // A fresh, empty program folder for each test, replaced in init.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Tfrm_prn_tabungan> form;
    // Every print job draws here instead of on a printer, through the job sink set in
    // initTestCase; texts records each drawn string with its font and position, and jobs counts
    // the jobs.
    RecordingDevice device;
    // Every message box the form raised since the last clear, in order, as captured by the
    // responder.
    QList<ui::MessageRequest> boxes;
    // The reply the responder gives to questions that offer it; reset to Yes before each test.
    int answer = ui::Yes;

    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : boxes)
            texts << b.text;
        return texts;
    }
    // Types an id and presses Return, the way a user looks a member up; the panels are filled by
    // this step, not by the text alone.
    void lookup(const QString& id) {
        form->ed_nonasb->setText(id);
        form->ed_nonasbKeyPress(Qt::Key_Return);
    }
    // Sets both date boxes as dd/mm/yyyy text and runs the preview; invalid text is left for the
    // form's own checks.
    void preview(const QString& from, const QString& to) {
        form->ed_tgl1->setText(from);
        form->ed_tgl2->setText(to);
        form->sbPreviewClick();
    }
    // The member, a preview of the whole year, a start line and the first printer.
    void readyToPrintLines(double startLine) {
        lookup(kMember);
        preview("01/01/2026", "31/12/2026");
        form->ed_baris->setValue(startLine);
        form->cb_printer->setCurrentIndex(0);
        // Clears the boxes raised by lookup and preview so a test sees only the print's own
        // messages.
        boxes.clear();
    }
    // Picks the row-number column out of what was printed: its texts are the only ones whose right
    // edge ends at x 30, so each gives the passbook row it belongs to, in print order.
    QList<int> printedRows() const {
        QList<int> rows;
        for (const auto& t : device.texts)
            if (t.x + QFontMetrics(t.font, &device).horizontalAdvance(t.text) == 30)
                rows << t.text.toInt();
        return rows;
    }

  private slots:
    // Runs once before all tests: fixed regional settings, the embedded engine, the seeded
    // database, and the two hooks that stand in for message boxes and printers.
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        core::db::useEmbeddedEngine();
        dbPath = dbFolder.path() + "/passbook.fdb";
        passbookseed::create(dbPath);
        // A box whose buttons include the current answer gets that answer, e.g. Yes to "Lanjutkan
        // Cetak ?"; any other box gets Ok.
        ui::setResponder([this](const ui::MessageRequest& request) {
            boxes << request;
            return request.buttons & answer ? answer : int(ui::Ok);
        });
        ui::setJobSink([this](const QString&) -> QPaintDevice* { return &device; });
    }

    // Runs before each test: a new data module pointed at the seeded file with the SYSDBA
    // parameters, empty records, and a new, shown form.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        core::setProgramFolder(folder->path());
        frm_dm = new Tfrm_dm();
        frm_dm->masterdb.setDatabaseName(dbPath);
        frm_dm->masterdb.setParams(passbookseed::sysdba());
        boxes.clear();
        answer = ui::Yes;
        device.texts.clear();
        device.jobs = 0;
        form = std::make_unique<Tfrm_prn_tabungan>();
        form->show();
        // Only two printers are offered and none is chosen, so each print test must pick one;
        // index 0 is the LQ2190 that the settings section "printer LQ2190" belongs to.
        form->cb_printer->clear();
        form->cb_printer->addItems({"LQ2190", "PASSBOOK"});
        form->cb_printer->setCurrentIndex(-1);
    }

    // The form is reset before frm_dm is deleted, so it never outlives the data module; frm_dm is
    // nulled so no later code sees a dangling pointer.
    void cleanup() {
        form.reset();
        delete frm_dm;
        frm_dm = nullptr;
    }

    void libraryExportsItsEntryPoint() {
        // MODULE_LIBRARY is a build-time macro naming the built module; it must load and export
        // the EksekusiModul symbol.
        QLibrary library(QStringLiteral(MODULE_LIBRARY));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(library.resolve("EksekusiModul"));
        library.unload();
    }

    void windowStartsInTransactionMode() {
        QCOMPARE(form->size(), QSize(855, 361));
        QCOMPARE(form->windowTitle(), QStringLiteral("Cetak Buku Simpanan"));
        QVERIFY(form->rbTrans->isChecked());
        QVERIFY(!form->btnAdd->isEnabled());
        QVERIFY(!form->btnCancel->isEnabled());
        QVERIFY(form->ed_baris->isEnabled());
        QCOMPARE(form->ed_tgl1->text(), QString());
        // The preview frame starts at x 341, the width the window shrinks to in cover mode.
        QCOMPARE(form->findChild<QWidget*>("frPreview1")->geometry(), QRect(341, 2, 510, 353));
        QCOMPARE(form->ed_nonasb->maxLength(), 10);
        // Every input control needs an accessible name; a failure reports the control's object
        // name.
        for (QWidget* w :
             {static_cast<QWidget*>(form->ed_nonasb), static_cast<QWidget*>(form->ed_tgl1),
              static_cast<QWidget*>(form->ed_tgl2), static_cast<QWidget*>(form->ed_baris),
              static_cast<QWidget*>(form->cb_printer)})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    void memberLookupFillsThePanels() {
        lookup(kMember);
        // Name followed by group in brackets, after a leading space. Voluntary 120,000 is the
        // negated sum of sawskr and salskr (-100,000 and -20,000); compulsory 95,000 is the
        // negated sum of the other six saldo fields: 50,000 + 0 + 30,000 + 5,000 + 10,000 + 0.
        QCOMPARE(form->pnl_nama->text(), QStringLiteral(" RINA MARLINA (REMBUG KENANGA)"));
        QCOMPARE(form->pnl_tglreg->text(), QStringLiteral("15/01/2020"));
        QCOMPARE(form->pnl_salskr->text(), QStringLiteral("120,000 "));
        QCOMPARE(form->pnl_salwjb->text(), QStringLiteral("95,000 "));
    }

    // A reader hears each panel's label with what it shows.
    void screenReadersHearTheMembersPanels() {
        lookup(kMember);
        const QList<std::pair<QLabel*, QString>> panels = {{form->pnl_nama, "Nama"},
                                                           {form->pnl_tglreg, "Tgl Regis"},
                                                           {form->pnl_salskr, "Saldo Sukarela"},
                                                           {form->pnl_salwjb, "Saldo Wajib"}};
        for (const auto& [panel, name] : panels) {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(panel);
            QCOMPARE(reader->text(QAccessible::Name), name);
            // The panels' padding spaces are not spoken: the value read out is the trimmed text,
            // e.g. "120,000" for "120,000 ".
            QCOMPARE(reader->text(QAccessible::Value), panel->text().trimmed());
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form->pnl_salskr)->text(QAccessible::Value),
                 QStringLiteral("120,000"));
        QCOMPARE(readers::namelessControls(form.get()), QStringList());
    }

    void balancesShowWhole_data() {
        QTest::addColumn<double>("amount");
        // Zero, a cent, a negative with cents, and amounts up to just under a trillion of both
        // signs; each row is named by its amount with two decimals.
        for (double amount :
             {0.0, 0.01, 12345.67, -116653.82, 999999999.0, 999999999999.99, -999999999999.99})
            QTest::newRow(qPrintable(QString::number(amount, 'f', 2))) << amount;
    }
    void balancesShowWhole() {
        QFETCH(double, amount);
        // Formatted as the balance panels show amounts, grouped with up to two decimals and a
        // trailing space; checkWhole must report no fault and the text must stay as set.
        const QString shown = core::formatFloat(",0.##", amount) + ' ';
        for (QLabel* panel : {form->pnl_salskr, form->pnl_salwjb}) {
            panel->setText(shown);
            const QString fault = wholetext::checkWhole(panel);
            QVERIFY2(fault.isEmpty(), qPrintable(panel->objectName() + ": " + fault));
            QCOMPARE(panel->text(), shown);
        }
    }

    void everyEnterLooksTheTypedIdUpAgain() {
        lookup(kMember);
        // A partial id finds no member, and the panels are cleared rather than keeping the
        // previous member: a blank name with empty brackets, a date of 30/12/1899 and a zero
        // balance.
        lookup("02010");
        QCOMPARE(form->CDS_idanggota->rowCount(), 0);
        QCOMPARE(form->pnl_nama->text(), QStringLiteral("  ()"));
        QCOMPARE(form->pnl_tglreg->text(), QStringLiteral("30/12/1899"));
        QCOMPARE(form->pnl_salskr->text(), QStringLiteral("0 "));
        // By the seed's statuses, 0201000003 has left and is not found, while 0201000002 is
        // registered and is.
        lookup("0201000003"); // left: not listed
        QCOMPARE(form->CDS_idanggota->rowCount(), 0);
        lookup("0201000002"); // registered
        QCOMPARE(form->pnl_nama->text(), QStringLiteral(" RINI SUSANTI (REMBUG TERATAI)"));
    }

    void openingAndRunningBalances_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<Line>>("lines");
        QTest::newRow("first half of March")
            << "01/03/2026"
            << "15/03/2026"
            << QList<Line>{{1, "01/03/2026", 0, 87765.5, 30000, 130000},
                           {2, "05/03/2026", 5000, 92765.5, 0, 130000},
                           {3, "10/03/2026", 0, 92765.5, -15000, 115000},
                           {4, "10/03/2026", 1234.5, 94000, 0, 115000}};
        // From 01/01 every movement is listed: the voluntary opening is 120,000 - 30,000 = 90,000
        // and the compulsory 95,000 - 9,234.5 = 85,765.5, and the last line comes back to the
        // current 95,000 and 120,000.
        QTest::newRow("the whole year")
            << "01/01/2026"
            << "31/12/2026" << QList<Line>{{1, "20/02/2026", 0, 85765.5, 10000, 100000},
                                           {2, "25/02/2026", 2000, 87765.5, 0, 100000},
                                           {3, "01/03/2026", 0, 87765.5, 30000, 130000},
                                           {4, "05/03/2026", 5000, 92765.5, 0, 130000},
                                           {5, "10/03/2026", 0, 92765.5, -15000, 115000},
                                           {6, "10/03/2026", 1234.5, 94000, 0, 115000},
                                           {7, "20/03/2026", 0, 94000, 5000, 120000},
                                           {8, "25/03/2026", 1000, 95000, 0, 120000}};
        // Only the 25/02 movement is listed; the 20/02 deposit is already in the opening, so
        // 85,765.5 + 2,000 = 87,765.5.
        QTest::newRow("one day, after the movements before it")
            << "25/02/2026"
            << "25/02/2026" << QList<Line>{{1, "25/02/2026", 2000, 87765.5, 0, 100000}};
        QTest::newRow("no movements") << "01/04/2026"
                                      << "30/04/2026" << QList<Line>{};
        // A range that ends before it starts gives no rows and no message.
        QTest::newRow("start after end") << "15/03/2026"
                                         << "01/03/2026" << QList<Line>{};
    }
    void openingAndRunningBalances() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<Line>, lines);
        lookup(kMember);
        preview(from, to);
        // A valid preview raises no box; on failure the texts of any boxes are joined with a bar.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        ui::MemTable& rows = *form->cds_htrn;
        QCOMPARE(rows.rowCount(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            rows.setCurrentRow(i);
            QCOMPARE(int(rows.number("nomor")), lines[i].nomor);
            // Dates come back as day values and are formatted so they compare as text.
            QCOMPARE(core::formatDateTime("dd/mm/yyyy", rows.number("tglbyr")), lines[i].date);
            QCOMPARE(rows.number("jtrawjb"), lines[i].wajib);
            QCOMPARE(rows.number("salwjb"), lines[i].saldoWajib);
            QCOMPARE(rows.number("jtraskr"), lines[i].sukarela);
            QCOMPARE(rows.number("salskr"), lines[i].saldoSukarela);
        }
    }

    void openingBalancesOfAMemberWithoutARowAreZero() {
        core::db::Transaction tr(frm_dm->masterdb);
        // Calls openingBalances directly, without the form. 0201000002's saldo row has only its id
        // set and she has no movements, so both balances are 0. For 16/03 the active member's
        // opening is her current balance less the movements of 20/03 and 25/03: 120,000 - 5,000 =
        // 115,000 and 95,000 - 1,000 = 94,000.
        tabungan::PassbookData data(tr);
        const auto registered =
            data.openingBalances("0201000002", core::toDateValue(QDate(2026, 3, 1)));
        QCOMPARE(registered.wajib, 0.0);
        QCOMPARE(registered.sukarela, 0.0);
        const auto active = data.openingBalances(kMember, core::toDateValue(QDate(2026, 3, 16)));
        QCOMPARE(active.sukarela, 115000.0);
        QCOMPARE(active.wajib, 94000.0);
    }

    void previewUsesTheMemberThePanelsShow() {
        lookup(kMember);
        // The box now shows 0201000004 without Return; the preview still lists the looked-up
        // member's 8 movements, since 0201000004 has none in the seed.
        form->ed_nonasb->setText("0201000004"); // typed, not looked up
        preview("01/01/2026", "31/12/2026");
        QCOMPARE(form->cds_htrn->rowCount(), 8);
    }

    void previewChecks_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Checks run in the order start date, end date, member: an invalid date such as 31/02
        // counts as no date, the first failing check's box is the only one raised, and focus moves
        // to that field.
        QTest::newRow("no start date") << ""
                                       << "15/03/2026" << true << "Isi Tanggal awal !!!"
                                       << "ed_tgl1";
        QTest::newRow("start date no date") << "31/02/2026"
                                            << "15/03/2026" << true << "Isi Tanggal awal !!!"
                                            << "ed_tgl1";
        QTest::newRow("no end date") << "01/03/2026"
                                     << "3" << true << "Isi Tanggal Akhir !!!"
                                     << "ed_tgl2";
        QTest::newRow("no member") << "01/03/2026"
                                   << "15/03/2026" << false << "Isi ID.Anggota !!!"
                                   << "ed_nonasb";
    }
    void previewChecks() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, member);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        form->activateWindow();
        if (member) lookup(kMember);
        preview(from, to);
        QCOMPARE(boxTexts(), QStringList{message});
        QCOMPARE(boxes[0].caption, QStringLiteral("Perhatian"));
        QCOMPARE(boxes[0].icon, ui::Icon::Exclamation);
        QVERIFY(form->btnPreview->isEnabled());
        QVERIFY(!form->btnAdd->isEnabled());
        QCOMPARE(form->focusWidget()->objectName(), focus);
    }

    void previewShowsTheSevenColumns() {
        lookup(kMember);
        preview("01/03/2026", "15/03/2026");
        QVERIFY(form->frPreview1->hasReport());
        // The built report's first page; its texts are in reading order, so each slice of seven is
        // one row.
        const report::BuiltPage& page = form->frPreview1->report()->pages.at(0);
        // Row by row as the page shows them: the titles, then every row's seven values.
        QStringList shown;
        for (const report::TextItem& t : page.texts)
            shown << t.text;
        QCOMPARE(shown.mid(0, 7), (QStringList{"No.", "Tanggal", "Kode", "Transaksi Wajib",
                                               "Saldo Wajib", "Trans Sukarela", "Saldo Sukarela"}));
        // Row 4 starts at 7 + 3 x 7 = 28. Preview amounts always show two decimals, unlike the
        // printed lines.
        QCOMPARE(shown.mid(7, 7), (QStringList{"1", "01/03/2026", "SET", "0.00", "87,765.50",
                                               "30,000.00", "130,000.00"}));
        QCOMPARE(shown.mid(28, 7), (QStringList{"4", "10/03/2026", "SET", "1,234.50", "94,000.00",
                                                "0.00", "115,000.00"}));
        // Left edge of row 1's number, and right edge of its last column, the voluntary balance at
        // texts[13].
        QCOMPARE(page.texts[7].x, 16.f);
        QCOMPARE(page.texts[13].x + page.texts[13].width, 622.f);
        QCOMPARE(page.lines.size(), size_t(1)); // the footer's line under the last row
        // Batal drops the built report.
        form->btnCancelClick();
        QVERIFY(!form->frPreview1->hasReport());
    }

    void previewLocksTheSelectionAndBatalFreesIt() {
        lookup(kMember);
        preview("01/03/2026", "15/03/2026");
        QVERIFY(!form->pnl_komp->isEnabled());
        QVERIFY(!form->btnPreview->isEnabled());
        QVERIFY(form->btnCancel->isEnabled());
        QVERIFY(form->pnlBaris->isEnabled());
        QVERIFY(form->btnAdd->isEnabled());
        form->btnCancelClick();
        QVERIFY(form->pnl_komp->isEnabled());
        QVERIFY(form->btnPreview->isEnabled());
        QVERIFY(!form->btnCancel->isEnabled());
        QVERIFY(!form->pnlBaris->isEnabled());
        QVERIFY(!form->btnAdd->isEnabled());
        // Batal does not clear the previewed rows.
        QCOMPARE(form->cds_htrn->rowCount(), 4); // kept until the next preview
    }

    void modeSwitchNarrowsTheWindow() {
        // Cover mode needs no dates, start line or preview, so those parts hide and Cetak is
        // enabled at once; the window narrows to 341, the x where the preview frame starts.
        form->rbCover->click();
        QCOMPARE(form->width(), 341);
        QCOMPARE(form->Panel1->width(), 341);
        QVERIFY(form->btnAdd->isEnabled());
        QVERIFY(form->pnlTgl->isHidden());
        QVERIFY(form->pnlBaris->isHidden());
        QVERIFY(form->btnPreview->isHidden());
        QVERIFY(form->btnCancel->isHidden());
        form->rbTrans->click();
        QCOMPARE(form->width(), 855);
        QVERIFY(!form->btnAdd->isEnabled());
        QVERIFY(!form->pnlTgl->isHidden());
        QVERIFY(!form->btnPreview->isHidden());
    }

    void coverAtItsPositions() {
        lookup(kMember);
        form->rbCover->click();
        // Index 1 chooses the PASSBOOK printer.
        form->cb_printer->setCurrentIndex(1);
        form->btnAddClick();
        QCOMPARE(boxTexts(), QStringList{"Lanjutkan Cetak ?"});
        QCOMPARE(device.jobs, 1);
        struct Expected {
            int x, y;
            QString text;
            bool underline;
        };
        // Office name, member id, name with group and registration date in one column at x 330, 40
        // apart, then the name alone, underlined, at the lower right; all at 8 points, in this
        // order.
        const QList<Expected> expected{{330, 170, "KANTOR CABANG BOGOR", false},
                                       {330, 210, "0201000001", false},
                                       {330, 250, "RINA MARLINA (REMBUG KENANGA)", false},
                                       {330, 290, "15/01/2020", false},
                                       {800, 520, "RINA MARLINA", true}};
        QCOMPARE(device.texts.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(device.texts[i].text, expected[i].text);
            QCOMPARE(device.texts[i].x, expected[i].x);
            QCOMPARE(device.texts[i].top, expected[i].y);
            QCOMPARE(device.texts[i].underline, expected[i].underline);
            QCOMPARE(device.texts[i].font.pointSizeF(), 8.0);
        }
    }

    void coverNeedsNeitherDatesNorStartLine() {
        lookup(kMember);
        form->rbCover->click();
        form->ed_baris->setValue(0);
        form->cb_printer->setCurrentIndex(0);
        form->btnAddClick();
        QCOMPARE(boxTexts(), QStringList{"Lanjutkan Cetak ?"});
        QCOMPARE(device.jobs, 1);
    }

    void linesFromTheStartLine_data() {
        QTest::addColumn<double>("startLine");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("jobs");
        // The start line is truncated to an int: 2.7 prints from row 2, and 0.5 becomes 0. A start
        // past the last row, 9 or 1e10, still opens a job that prints nothing, while a start below
        // 1 is refused after the confirmation, with no job.
        QTest::newRow("1: every row") << 1.0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 1;
        QTest::newRow("5: rows 5 on") << 5.0 << QList<int>{5, 6, 7, 8} << 1;
        QTest::newRow("above the row count: an empty job") << 9.0 << QList<int>{} << 1;
        QTest::newRow("far above any int: an empty job") << 1e10 << QList<int>{} << 1;
        QTest::newRow("2.7 counts as 2") << 2.7 << QList<int>{2, 3, 4, 5, 6, 7, 8} << 1;
        QTest::newRow("0.5 counts as 0: refused") << 0.5 << QList<int>{} << 0;
        QTest::newRow("-1: refused like 0") << -1.0 << QList<int>{} << 0;
    }
    void linesFromTheStartLine() {
        QFETCH(double, startLine);
        QFETCH(QList<int>, rows);
        QFETCH(int, jobs);
        readyToPrintLines(startLine);
        form->btnAddClick();
        QCOMPARE(device.jobs, jobs);
        QCOMPARE(printedRows(), rows);
        // The refusal comes after the user has already answered Yes to the confirmation, under the
        // caption Peringatan.
        if (jobs == 0) {
            QCOMPARE(boxTexts(),
                     (QStringList{"Lanjutkan Cetak ?", "Tentukan Mulai Baris Print..!!"}));
            QCOMPARE(boxes.last().caption, QStringLiteral("Peringatan"));
        } else {
            QCOMPARE(boxTexts(), QStringList{"Lanjutkan Cetak ?"});
        }
        for (const auto& t : device.texts) {
            QCOMPARE(t.font.pointSizeF(), 8.0);
            QVERIFY(!t.underline);
        }
    }

    void aLineEndsAtItsRightEdgesOnItsOwnPassbookLine() {
        readyToPrintLines(5);
        form->btnAddClick();
        // Row 6 printed as six values: number, date, code, compulsory amount, compulsory balance,
        // voluntary amount; printed amounts drop trailing zero decimals.
        const QStringList row6{"6", "10/03/2026", "SET", "1,234.5", "94,000", "0"};
        // Right edges of the six columns; each value is right-aligned to its edge.
        const QList<int> edges{30, 155, 200, 350, 520, 660};
        QCOMPARE(device.texts.size(), 4 * 6);
        for (int i = 0; i < 6; ++i) {
            const RecordingDevice::Text& t = device.texts[6 + i];
            QCOMPARE(t.text, row6[i]);
            // Starting at row 5 on a first page, row n prints on passbook line n, whose top is 85
            // + 30 x n: 235 for row 5, 265 for row 6 and 325 for row 8.
            QCOMPARE(t.top, 85 + 30 * 6);
            QCOMPARE(t.x + QFontMetrics(t.font, &device).horizontalAdvance(t.text), edges[i]);
        }
        QCOMPARE(device.texts[0].top, 235);
        QCOMPARE(device.texts[6 * 3].top, 325);
        // texts[5] is row 5's voluntary amount: the 15,000 withdrawal prints negative.
        QCOMPARE(device.texts[5].text, QStringLiteral("-15,000")); // row 5: a withdrawal
    }

    // A page holds so many lines: the job stops at its last line, says how to print the
    // rest, and the next "Cetak" goes on from the first row left, at line 1 of the next page.
    void theRestGoesOnTheNextPage() {
        core::IniFile().writeString("printer LQ2190", "passbook_lines", "6");
        readyToPrintLines(3);
        form->btnAddClick();
        QCOMPARE(printedRows(), (QList<int>{3, 4, 5, 6}));
        QCOMPARE(
            boxTexts(),
            (QStringList{"Lanjutkan Cetak ?",
                         "Halaman buku penuh: baris ke-3 s/d 6 sudah tercetak. Pasang "
                         "halaman berikutnya, lalu tekan Cetak lagi untuk baris ke-7 s/d 8."}));
        QCOMPARE(boxes.last().caption, QStringLiteral("Informasi"));
        QCOMPARE(form->ed_baris->value(), 7.0);
        boxes.clear();
        device.texts.clear();
        form->btnAddClick();
        QCOMPARE(printedRows(), (QList<int>{7, 8}));
        QCOMPARE(boxTexts(), QStringList{"Lanjutkan Cetak ?"});
        QCOMPARE(device.texts.first().top, tabungan::lineTop(1));
        QCOMPARE(device.texts.last().top, tabungan::lineTop(2));
        QCOMPARE(form->ed_baris->value(), 7.0);
    }

    // A start line past the first page starts on its own page's line, as typed.
    void aStartLinePastThePagePrints_data() {
        QTest::addColumn<int>("pageLines");
        QTest::addColumn<double>("startLine");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("7 of pages of 6: line 1")
            << 6 << 7.0 << QList<int>{7, 8} << QList<int>{1, 2};
        QTest::newRow("8 of pages of 6: line 2") << 6 << 8.0 << QList<int>{8} << QList<int>{2};
        QTest::newRow("5 of pages of 4: a page of its own")
            << 4 << 5.0 << QList<int>{5, 6, 7, 8} << QList<int>{1, 2, 3, 4};
        QTest::newRow("4 of pages of 4: the last line only")
            << 4 << 4.0 << QList<int>{4} << QList<int>{4};
        QTest::newRow("pages of 1") << 1 << 8.0 << QList<int>{8} << QList<int>{1};
    }
    void aStartLinePastThePagePrints() {
        QFETCH(int, pageLines);
        QFETCH(double, startLine);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, lines);
        core::IniFile().writeString("printer LQ2190", "passbook_lines", QString::number(pageLines));
        readyToPrintLines(startLine);
        form->btnAddClick();
        QCOMPARE(printedRows(), rows);
        QList<int> tops;
        for (int line : lines)
            tops << tabungan::lineTop(line);
        QList<int> printedTops;
        // Tops of the number column only, one per printed row.
        for (const auto& t : device.texts)
            if (t.x + QFontMetrics(t.font, &device).horizontalAdvance(t.text) == 30)
                printedTops << t.top;
        QCOMPARE(printedTops, tops);
    }

    void defaultLinesFillThePage() {
        // A canvas on the recording device, set to the passbook's point size.
        ui::TextCanvas canvas(&device, ui::kDefaultPrintFont);
        canvas.setFont(tabungan::kPassbookPoints);
        // With 0 lines set, linesPerPage fits as many lines as the device height allows: the last
        // line's bottom is inside the page and one more would not be. A setting of 24 is taken as
        // it is.
        const int lines = tabungan::linesPerPage(canvas, 0);
        QVERIFY(tabungan::lineTop(lines) + canvas.lineHeight() <= device.height());
        QVERIFY(tabungan::lineTop(lines + 1) + canvas.lineHeight() > device.height());
        QCOMPARE(tabungan::linesPerPage(canvas, 24), 24);
    }

    void printChecksInOrder_data() {
        QTest::addColumn<bool>("member");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("tgl2");
        QTest::addColumn<int>("printer");
        QTest::addColumn<QStringList>("messages");
        // Without a looked-up member Cetak does nothing, not even the confirmation. With one, the
        // confirmation comes first; No stops there, and after Yes the end date is checked before
        // the printer. No case opens a job.
        QTest::newRow("no member: silent")
            << false << int(ui::Yes) << "15/03/2026" << 0 << QStringList{};
        QTest::newRow("answered No")
            << true << int(ui::No) << "15/03/2026" << 0 << QStringList{"Lanjutkan Cetak ?"};
        QTest::newRow("no end date") << true << int(ui::Yes) << "" << 0
                                     << QStringList{"Lanjutkan Cetak ?", "Tentukan Tanggal !!!"};
        QTest::newRow("no printer")
            << true << int(ui::Yes) << "15/03/2026" << -1
            << QStringList{"Lanjutkan Cetak ?", "Tentukan Jenis Printer ..!!"};
    }
    void printChecksInOrder() {
        QFETCH(bool, member);
        QFETCH(int, reply);
        QFETCH(QString, tgl2);
        QFETCH(int, printer);
        QFETCH(QStringList, messages);
        if (member) {
            lookup(kMember);
            preview("01/03/2026", "15/03/2026");
        }
        // Set after the preview, so only the end-date box is emptied for its check.
        form->ed_tgl2->setText(tgl2);
        form->ed_baris->setValue(1);
        form->cb_printer->setCurrentIndex(printer);
        boxes.clear();
        answer = reply;
        form->btnAddClick();
        QCOMPARE(boxTexts(), messages);
        QCOMPARE(device.jobs, 0);
    }

    void printingLeavesTheWindowAsItWas() {
        // Two prints in a row from one preview; the window stays previewed, with Cetak enabled and
        // the selection locked.
        readyToPrintLines(1);
        form->btnAddClick();
        form->ed_baris->setValue(3);
        form->btnAddClick();
        QCOMPARE(device.jobs, 2);
        QVERIFY(form->btnAdd->isEnabled());
        QVERIFY(!form->pnl_komp->isEnabled());
        QCOMPARE(form->cds_htrn->rowCount(), 8);
    }

    void searchListsMembersByNameAndGroup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("ids");
        // Name and group match from their start, ignoring case ('rin' finds RINA and RINI); the
        // member who left is never listed, and a name found only inside, like MARLINA, matches
        // nothing.
        QTest::newRow("everything") << ""
                                    << "" << QStringList{"0201000001", "0201000002", "0201000004"};
        QTest::newRow("names beginning with RIN") << "rin"
                                                  << "" << QStringList{"0201000001", "0201000002"};
        QTest::newRow("and a group") << "RIN"
                                     << "REMBUG TER" << QStringList{"0201000002"};
        QTest::newRow("a name inside is no match") << "MARLINA"
                                                   << "" << QStringList{};
    }
    void searchListsMembersByNameAndGroup() {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QStringList, ids);
        Tfrm_cariNonasb dialog;
        QCOMPARE(dialog.size(), QSize(712, 339));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nomor Nasabah"));
        QTest::keyClicks(dialog.ed_cariNonasb, name);
        QTest::keyClicks(dialog.edrembug, group);
        dialog.sbCari->click();
        QStringList found;
        for (int r = 0; r < dialog.cds_carinoNasb->rowCount(); ++r)
            found << dialog.cds_carinoNasb->textAt(r, 0);
        QCOMPARE(found, ids);
        QCOMPARE(dialog.SMDBGridMultiSelect->model()->rowCount(), ids.size());
    }

    void aFullNameBoxIsMatchedAsItStands() {
        // beginsWith appends % for a prefix match; a 30-character entry comes back unchanged.
        QCOMPARE(Tfrm_cariNonasb::beginsWith("RINA"), QStringLiteral("RINA%"));
        const QString full(30, 'A');
        QCOMPARE(Tfrm_cariNonasb::beginsWith(full), full);
    }

    void choosingAMemberLooksHerUp_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Choosing YULI puts 0201000004 in the box and looks her up; cancelling, or confirming
        // when the search found nobody, leaves the typed text and empty panels.
        QTest::newRow("chosen") << true << "YULI"
                                << "0201000004";
        QTest::newRow("cancelled") << false << "YULI"
                                   << "KEPT";
        QTest::newRow("chosen from nothing") << true << "NOBODY"
                                             << "KEPT";
    }
    void choosingAMemberLooksHerUp() {
        QFETCH(bool, choose);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        form->ed_nonasb->setText("KEPT");
        // ed_nonasbButtonClick shows the search modally and blocks; a zero-delay timer fires once
        // that modal loop is running and drives the dialog from there.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<Tfrm_cariNonasb*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->ed_cariNonasb->setText(name);
            dialog->sbCari->click();
            (choose ? dialog->btnOke : dialog->btnBatal)->click();
        });
        form->ed_nonasbButtonClick();
        QCOMPARE(form->ed_nonasb->text(), expected);
        if (expected != "KEPT")
            QCOMPARE(form->pnl_nama->text(), QStringLiteral(" YULI ASTUTI (REMBUG TERATAI)"));
        else
            QCOMPARE(form->pnl_nama->text(), QString());
    }
};

// Builds the QApplication and runs every private slot as a test, with initTestCase once and init
// and cleanup around each test.
QTEST_MAIN(TabunganTest)
#include "tabungan_test.moc"
