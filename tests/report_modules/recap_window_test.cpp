// The purpose recap window over the seeded branch database: groups by kind with their
// pre-financing rows, percentages and sub-totals, the grand total.
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "box_recorder.h"
#include "core/regional.h"
#include "module_window.h"
#include "tests/common/test_classes.h"
#include "tests/db/branch_fixture.h"
#include "u_rpt_pbyguna.h"

class RecapWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The fixture branch and the window live only for this test function.
    void runBuildsTheGroupedRecap() {
        reportstest::FixtureBranch branch;
        reportstest::ShownWindow<Tfrm_rpt_pbyguna> shown(branch.path());
        Tfrm_rpt_pbyguna& window = *shown.window;
        QCOMPARE(window.windowTitle(), QString("Laporan Rekap Outstanding Tujuan Pembiayaan"));
        QCOMPARE(window.runButton->objectName(), QString("sbPreview"));
        QCOMPARE(window.closeButton->objectName(), QString("frSpeedButton1"));
        // The toolbar height comes from the window's configuration, 29 for this window.
        QCOMPARE(window.Panel2->height(), 29);

        BoxRecorder boxes;
        window.runButton->click();
        QVERIFY(boxes.boxes.empty());
        // Five rows: two productive purposes with their 999 row, and one investment purpose with
        // its 999 row.
        QCOMPARE(window.CDS_rektuju->rowCount(), 5);
        // Unlike the outstanding window, this run leaves the zoom on sbzoom1.
        QVERIFY(window.sbzoom1->isChecked()); // the zoom stays as it was
        const QStringList texts = reportstest::textsOf(window.frPreview1->report());
        // count() matches whole text items, so each of the two kinds yields exactly one SUB TOTAL
        // and one PRA PEMBIAYAAN item.
        QCOMPARE(texts.count("SUB TOTAL"), 2);
        QCOMPARE(texts.count("PRA PEMBIAYAAN"), 2);
        QCOMPARE(texts.count("TOTAL"), 1);
        // The two-space indent in front of the kind headings is part of the expected text.
        for (const char* expected :
             {"KOPERASI UJI", "KANTOR UJI", "REKAP OUTSTANDING TUJUAN PEMBIAYAAN", "20/03/2026",
              "  01 - PEMBIAYAAN PRODUKTIF", "  02 - PEMBIAYAAN INVESTASI", "33.33", "66.67",
              "600,000", "1,100,000", "100"})
            QVERIFY2(texts.contains(expected), expected);
        reportstest::screenshot(&window, "rpt_pbyguna");
    }
};

REGISTER_TEST(RecapWindowTest);

#include "recap_window_test.moc"
