// The shared report window: button rules, the run steps, and the preview buttons'
// file and print paths.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/regional.h"
#include "core/ui/dialogs.h"
#include "core/ui/mem_table.h"
#include "test_classes.h"
#include "u_report.h"

using namespace report;

namespace {

// The title band prints "DEMO " followed by the userid variable. Each data row prints its row
// number and its amount in "#,0" format. A page therefore holds 1 title text plus 2 texts per row,
// which gives the 1 + 2 × 5 counted below.
Layout listLayout() {
    Layout l;
    l.addBand(BandKind::Title, 40)
        .cells.push_back(Cell{100, 10, 400, 20}
                             .withFont({"Bookman Old Style", 12, true})
                             .aligned(HAlign::Center)
                             .with({text("DEMO "), variable("userid")}));
    Band& d = l.addBand(BandKind::MasterData, 16);
    d.cells.push_back(Cell{20, 0, 30, 16}.framed(Frame::All).with({rowNumber()}));
    d.cells.push_back(
        Cell{50, 0, 100, 16}.framed(Frame::All).formatted("#,0").with({field("amount")}));
    return l;
}

// Test window: `rows`, `failData` and `allowRun` steer the run, while `afterRuns` and
// `cursorBusyWhileReading` record what the base class did.
class DemoWindow : public Tfrm_report {
  public:
    // Configuration: window title, run button name, close button name, and a toolbar height of 27.
    DemoWindow() : Tfrm_report({"Laporan Demo", "frSpeedButton12", "frSpeedButton1", 27}) {
        edit1 = new QLineEdit;
        edit1->setObjectName("edit1");
        edit2 = new QLineEdit;
        edit2->setObjectName("edit2");
        addToolbarControl(edit1);
        addToolbarControl(edit2, 4);
        // A single Float column named amount; the table is parented to the window and opened once
        // here.
        table = new ui::MemTable({{"amount", ui::FieldType::Float}}, this);
        table->open();
        frReport.layout = listLayout();
        // The report's master data reads straight from the table, so every run shows whatever
        // readData left in it.
        frReport.setMasterData(std::make_shared<MemTableSource>(table));
    }
    QLineEdit* edit1;
    QLineEdit* edit2;
    ui::MemTable* table;
    int rows = 3;
    bool failData = false;
    bool allowRun = true;
    int afterRuns = 0;
    bool cursorBusyWhileReading = false;

  protected:
    bool checkRun() override { return allowRun; }
    // Records whether an override cursor is active while reading. The thrown core::Error reaches
    // the responder as a message whose text is "server unreachable".
    void readData() override {
        cursorBusyWhileReading = QApplication::overrideCursor() != nullptr;
        if (failData) throw core::Error(QString("server unreachable"));
        // Closing and reopening empties the table, so each run shows exactly `rows` rows instead
        // of adding to the previous ones.
        table->close();
        table->open();
        for (int i = 0; i < rows; ++i) {
            table->append();
            // The amounts are 1000, 2000, 3000 and so on, so the first row prints as "1,000".
            table->setValue("amount", 1000.0 * (i + 1));
        }
    }
    // Supplies the layout's userid variable, matched case-insensitively, as ADMIN.
    void frReportGetValue(const QString& name, QVariant& value) override {
        if (name.compare("userid", Qt::CaseInsensitive) == 0) value = QString("ADMIN");
    }
    void afterRun() override { ++afterRuns; }
};

// The ten preview buttons, in the same order as the tooltip list checked below.
QList<QToolButton*> previewButtons(DemoWindow& w) {
    return {w.sbzoom1, w.sbzoom2, w.sbzoom3, w.sbprev1, w.sbprev2,
            w.sbprev3, w.sbprev4, w.sbopen,  w.sbsave,  w.sbprint};
}

} // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT
    QStringList errors;
    QTemporaryDir dir;

  private slots:
    void initTestCase() { core::setRegionalOverride(core::testRegional()); }
    void cleanupTestCase() {
        core::setRegionalOverride(std::nullopt);
        ui::setResponder({});
    }
    // The responder and the dialog stubs are reset before every test, so a test that replaces a
    // stub does not affect the next one.
    void init() {
        errors.clear();
        ui::setResponder([this](const ui::MessageRequest& r) {
            errors << r.text;
            return int(ui::Ok);
        });
        // No test may block on a real file or print dialog: each answers "cancel".
        reportDialogs().openFile = [](QWidget*, const QString&) { return QString(); };
        reportDialogs().saveFile = [](QWidget*, const QStringList&, QString&) { return QString(); };
        reportDialogs().print = [](QWidget*, QPrinter&, int) { return false; };
    }

    // Before any run, all ten preview buttons are disabled and 24×24, sbzoom1 is already checked,
    // and no report is shown.
    void opensWithPreviewButtonsDisabled() {
        DemoWindow w;
        QCOMPARE(w.windowTitle(), QString("Laporan Demo"));
        QVERIFY(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.Panel2->height(), 27);
        QCOMPARE(w.Panel4->width(), 30);
        QVERIFY(w.runButton->isEnabled());
        QCOMPARE(w.runButton->objectName(), QString("frSpeedButton12"));
        QCOMPARE(w.closeButton->objectName(), QString("frSpeedButton1"));
        QCOMPARE(w.closeButton->parentWidget(), w.Panel4);
        const QStringList hints{"Zoom to 100%",  "Zoom to fit", "Zoom to page width", "First page",
                                "Previous page", "Next page",   "Last page",          "Load report",
                                "Save report",   "Print report"};
        const auto buttons = previewButtons(w);
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY(!buttons[i]->isEnabled());
            QCOMPARE(buttons[i]->toolTip(), hints[i]);
            QCOMPARE(buttons[i]->size(), QSize(24, 24));
        }
        QVERIFY(w.sbzoom1->isChecked());
        QVERIFY(!w.frPreview1->hasReport());
    }

    // The gap between the edit controls and the run button must be at least 6 pixels, and the same
    // gap must separate the run button from the zoom group. Panel4 sits flush against the right
    // edge.
    void toolbarGroupsStandApart() {
        DemoWindow w;
        w.resize(1000, 600);
        w.layout()->activate();
        w.Panel2->layout()->activate();
        const int gapBeforeRun = w.runButton->x() - (w.edit2->x() + w.edit2->width());
        QVERIFY2(gapBeforeRun >= 6, qPrintable(QString::number(gapBeforeRun)));
        QCOMPARE(w.sbzoom1->x() - (w.runButton->x() + w.runButton->width()), gapBeforeRun);
        QCOMPARE(w.Panel4->x() + w.Panel4->width(), w.Panel2->width());
    }

    void closeButtonWorksAtOnce() {
        DemoWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.closeButton->click();
        QVERIFY(!w.isVisible());
    }

    // After a run, every preview button is enabled, the cursor was busy during readData and is
    // restored afterwards, and afterRun ran once.
    void runBuildsAndShowsTheReport() {
        DemoWindow w;
        w.runButton->click();
        QVERIFY(errors.isEmpty());
        for (QToolButton* b : previewButtons(w))
            QVERIFY(b->isEnabled());
        QVERIFY(w.cursorBusyWhileReading);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w.afterRuns, 1);
        const BuiltReportPtr first = w.frPreview1->report();
        QVERIFY(first);
        QCOMPARE(first->pages[0].texts[0].text, QString("DEMO ADMIN"));
        QCOMPARE(first->pages[0].texts[2].text, QString("1,000"));
        // A second run builds again and replaces the report shown.
        w.rows = 5;
        w.runButton->click();
        QVERIFY(w.frPreview1->report() != first);
        QCOMPARE(w.frPreview1->report()->pages[0].texts.size(), size_t(1 + 2 * 5));
    }

    // A failed read shows exactly one message, restores the cursor, and still enables the buttons,
    // but afterRun is not called.
    void failedRunEnablesButtonsAndHarmsNothing() {
        DemoWindow w;
        w.failData = true;
        w.runButton->click();
        QCOMPARE(errors, QStringList{"server unreachable"});
        QVERIFY(!QApplication::overrideCursor());
        for (QToolButton* b : previewButtons(w))
            QVERIFY(b->isEnabled());
        QCOMPARE(w.afterRuns, 0);
        // Nothing was built: saving and printing neither ask nor write.
        bool asked = false;
        reportDialogs().saveFile = [&](QWidget*, const QStringList&, QString&) {
            asked = true;
            return dir.filePath("never.wvr");
        };
        reportDialogs().print = [&](QWidget*, QPrinter&, int) { return asked = true; };
        // Clicking all ten buttons with no report built opens no dialog and adds no message.
        for (QToolButton* b : previewButtons(w))
            b->click();
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(dir.filePath("never.wvr")));
        QCOMPARE(errors.size(), 1);
    }

    void loadedReportWithoutPagesWritesNothing() {
        DemoWindow w;
        // swowbtn is called before any run, and then a report with no pages is loaded through
        // sbopen.
        w.swowbtn();
        saveReport(BuiltReport{}, dir.filePath("nopages.wvr"));
        reportDialogs().openFile = [&](QWidget*, const QString&) {
            return dir.filePath("nopages.wvr");
        };
        w.sbopen->click();
        bool asked = false;
        reportDialogs().saveFile = [&](QWidget*, const QStringList&, QString&) {
            asked = true;
            return dir.filePath("empty.csv");
        };
        // Saving a report without pages writes nothing and shows no message.
        w.sbsave->click();
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(dir.filePath("empty.csv")));
        QVERIFY(errors.isEmpty());
    }

    // When checkRun returns false, the run stops before reading, so the buttons stay disabled and
    // no report is shown.
    void refusedCheckStopsBeforeAnything() {
        DemoWindow w;
        w.allowRun = false;
        w.runButton->click();
        QVERIFY(!w.sbzoom1->isEnabled());
        QVERIFY(!w.frPreview1->hasReport());
    }

    // Each row names the zoom button to click and the preview mode it must set.
    void zoomButtonsAreOneExclusiveGroup_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::newRow("whole page") << "sbzoom2" << int(ZoomMode::WholePage);
        QTest::newRow("page width") << "sbzoom3" << int(ZoomMode::PageWidth);
        QTest::newRow("100 percent") << "sbzoom1" << int(ZoomMode::Percent100);
    }
    void zoomButtonsAreOneExclusiveGroup() {
        QFETCH(QString, button);
        QFETCH(int, mode);
        DemoWindow w;
        w.runButton->click();
        // Every row first selects sbzoom2, so the "whole page" row checks that clicking the
        // checked button keeps it checked.
        w.sbzoom2->click();
        w.findChild<QToolButton*>(button)->click();
        for (QToolButton* b : {w.sbzoom1, w.sbzoom2, w.sbzoom3})
            QCOMPARE(b->isChecked(), b->objectName() == button);
        QCOMPARE(int(w.frPreview1->zoomMode()), mode);
    }

    void pageButtonsTurnPages() {
        DemoWindow w;
        // 200 rows in a 900×700 window give at least three pages.
        w.rows = 200; // several pages
        w.resize(900, 700);
        w.runButton->click();
        const int pages = w.frPreview1->pageCount();
        QVERIFY(pages >= 3);
        // sbprev1 goes to the first page, sbprev2 to the previous one, sbprev3 to the next one,
        // and sbprev4 to the last one; at either end the page stays.
        w.sbprev2->click(); // at the first page: stays
        QCOMPARE(w.frPreview1->currentPage(), 0);
        w.sbprev3->click();
        QCOMPARE(w.frPreview1->currentPage(), 1);
        w.sbprev4->click();
        QCOMPARE(w.frPreview1->currentPage(), pages - 1);
        w.sbprev3->click(); // at the last page: stays
        QCOMPARE(w.frPreview1->currentPage(), pages - 1);
        w.sbprev1->click();
        QCOMPARE(w.frPreview1->currentPage(), 0);
        // A name that is none of the ten does nothing.
        QObject stranger;
        stranger.setObjectName("sbZoom1");
        // sbzoom1Click dispatches on the sender's object name. "sbZoom1" differs in case, so it
        // matches none of the ten buttons.
        w.sbzoom1Click(&stranger);
        QCOMPARE(w.frPreview1->currentPage(), 0);
    }

    void enterMovesTheFocusAndWraps() {
        DemoWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.edit1->setFocus();
        // Both Return and Enter move the focus to the next control.
        QTest::keyClick(w.edit1, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), w.edit2);
        // Around the tab order and back to the first control.
        QWidget* seen = nullptr;
        // Presses Enter at most 30 times, stopping as soon as the focus wraps back to edit1.
        for (int i = 0; i < 30 && seen != w.edit1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            QCoreApplication::processEvents();
            seen = QApplication::focusWidget();
        }
        QCOMPARE(seen, w.edit1);
    }

    void saveLoadAndExportThroughTheSaveButton() {
        DemoWindow w;
        w.runButton->click();
        const BuiltReportPtr built = w.frPreview1->report();
        QString type;
        // The stub picks the file type whose description contains `type` and returns a path
        // without an extension. The window adds .wvr or .csv according to the chosen type.
        reportDialogs().saveFile = [&](QWidget*, const QStringList& types, QString& chosen) {
            chosen = types.filter(type).value(0);
            return dir.filePath("out");
        };
        type = "Built report";
        w.sbsave->click();
        QVERIFY(QFile::exists(dir.filePath("out.wvr")));
        type = "CSV";
        w.sbsave->click();
        QFile csv(dir.filePath("out.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The CSV uses ";" between cells: the row number, then the formatted amount.
        QVERIFY(csv.readAll().contains("1;1,000"));

        // Loading replaces the shown report; a damaged file changes nothing.
        w.rows = 1;
        w.runButton->click();
        reportDialogs().openFile = [&](QWidget*, const QString&) {
            return dir.filePath("out.wvr");
        };
        w.sbopen->click();
        QVERIFY(*w.frPreview1->report() == *built);
        QFile damaged(dir.filePath("damaged.wvr"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a report");
        damaged.close();
        reportDialogs().openFile = [&](QWidget*, const QString&) {
            return dir.filePath("damaged.wvr");
        };
        // Loading a damaged file shows one message naming the file, and the shown report pointer
        // stays the same.
        const BuiltReportPtr before = w.frPreview1->report();
        w.sbopen->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("damaged.wvr"));
        QCOMPARE(w.frPreview1->report(), before);
    }

    void printButtonPrintsTheChosenRange() {
        DemoWindow w;
        w.rows = 200;
        w.runButton->click();
        const QString pdf = dir.filePath("print.pdf");
        int offered = 0;
        // The stub offers the page count and prints pages 2 to 3 to a PDF file.
        reportDialogs().print = [&](QWidget*, QPrinter& printer, int pages) {
            offered = pages;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        w.sbprint->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(offered, w.frPreview1->pageCount());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Counts page objects: "/Type /Page" followed by a newline, a carriage return, ">" or a
        // space. This leaves out "/Type /Pages", and the count must be 2.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                     bytes.count("/Type /Page>") + bytes.count("/Type /Page "),
                 2);
    }
};

REGISTER_TEST(ReportWindowTest);
#include "test_report_window.moc"
