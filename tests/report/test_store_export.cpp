// Built-report files and the ten exports: each writes what reads back, and a failed
// write reports the file and leaves nothing behind.
#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "core/regional.h"
#include "core/report/report.h"
#include "sample_report.h"
#include "test_classes.h"
#include "zip_reader.h"

using namespace report;

namespace {
// Returns an empty array when the file cannot be opened, so a missing export shows up as a failed
// content check instead of an exception.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class StoreExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    BuiltReportPtr sample;

  private slots:
    // The regional override fixes the date and number formats that the CSV and document
    // expectations below are written in.
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        sample = sampleReport(80);
        // Eighty rows must fill exactly two pages: the picture test expects a second file named
        // with _2, and the page-mark counts are compared with 2.
        QCOMPARE(sample->pageCount(), 2);
    }
    void cleanupTestCase() { core::setRegionalOverride(std::nullopt); }

    void savedReportLoadsBackTheSame() {
        const QString path = dir.filePath("same.wvr");
        saveReport(*sample, path);
        QVERIFY(loadReport(path) == *sample);
    }

    // Each row is a file's bytes plus the text the error must contain. One flipped bit in the
    // middle, ten bytes cut from the end and one byte appended must all read as damaged. Setting
    // byte 11 to 9 must be reported as version 9.
    void unreadableFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = serializeReport(*sample);
        QByteArray flipped = good;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
        QByteArray version = good;
        version[11] = 9;
        QTest::newRow("foreign file")
            << QByteArray("Name;Amount\r\nA;1\r\n") << "not written by this program";
        QTest::newRow("empty file") << QByteArray() << "not written by this program";
        QTest::newRow("one byte changed") << flipped << "damaged";
        QTest::newRow("cut short") << good.left(good.size() - 10) << "damaged";
        QTest::newRow("unknown version") << version << "version 9";
        QTest::newRow("bytes after the end") << good + "x"
                                             << "damaged";
    }
    // loadReport must throw ReportError whose message names both the file and the reason; if it
    // returns at all, the row fails.
    void unreadableFilesAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = dir.filePath("bad.wvr");
        writeAll(path, bytes);
        try {
            loadReport(path);
            QFAIL("loaded");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains("bad.wvr") && e.message().contains(reason),
                     qPrintable(e.message()));
        }
    }

    // The header check has to refuse the file before the whole content is read; otherwise reading
    // /dev/zero would never finish.
    void endlessFileIsRefusedUnread() {
        // A device that never ends is refused by its header, not read into memory.
        QVERIFY(QFile::exists("/dev/zero"));
        try {
            loadReport("/dev/zero");
            QFAIL("loaded");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains("not written by this program"), qPrintable(e.message()));
        }
    }

    // Saving into a folder that does not exist must throw and must not leave the target path
    // behind.
    void saveIntoMissingFolderFailsCleanly() {
        const QString path = dir.filePath("nowhere/r.wvr");
        QVERIFY_THROWS_EXCEPTION(ReportError, saveReport(*sample, path));
        QVERIFY(!QFile::exists(path));
    }

    // The exporters must be listed in exactly this order, under these names, which later tests
    // look up with exporterNamed.
    void tenExportsInTheirOrder() {
        QStringList names;
        for (const auto& e : exporters())
            names << e->name();
        QCOMPARE(names, (QStringList{"frRtfAdvExport1", "frOLEExcelExport1", "frHTML2Export1",
                                     "frHTMExport1", "frRTFExport1", "frCSVExport1", "frBMPExport1",
                                     "frTextExport1", "frTIFFExport1", "frJPEGExport1"}));
    }

    // Fields are separated by semicolons; a field that holds a semicolon or a quote is quoted,
    // with inner quotes doubled. Numbers use the test regional's comma grouping and dot decimal,
    // so 1234.5 is written 1,234.5.
    void csvUsesSemicolons() {
        const QString path = dir.filePath("r.csv");
        exporterNamed("frCSVExport1")->write(*sample, path);
        const QList<QByteArray> lines = readAll(path).split('\n');
        // Columns are the distinct left edges of the texts (title at 100, page number at 300).
        QCOMPARE(lines[0].trimmed(), QByteArray(";;\"LAPORAN; \"\"UJI\"\" & <coba>\""));
        QCOMPARE(lines[1].trimmed(), QByteArray("1;09/12/2025;;\"Setoran 1; ke-1\";;1,234.5"));
        QVERIFY(readAll(path).contains("80;26/02/2026;;\"Setoran 80; ke-80\";;98,760"));
    }

    // found tells an absent sheet apart from an empty one. Amounts and dates must be stored as
    // numeric cell values, with their display formats in styles.xml.
    void xlsxKeepsNumbersAsNumbers() {
        const QString path = dir.filePath("r.xlsx");
        exporterNamed("frOLEExcelExport1")->write(*sample, path);
        bool found = false;
        const QByteArray sheet = readZipMember(path, "xl/worksheets/sheet1.xml", &found);
        QVERIFY(found);
        const QByteArray styles = readZipMember(path, "xl/styles.xml");
        QVERIFY(sheet.contains("<v>1234.5</v>"));   // the amount as a number
        QVERIFY(sheet.contains("<v>46000</v>"));    // the date as its day number
        QVERIFY(sheet.contains("Setoran 1; ke-1")); // texts as texts
        QVERIFY(styles.contains("formatCode=\"#,##0.##\""));
        QVERIFY(styles.contains("formatCode=\"dd/mm/yyyy\""));
        QVERIFY(sheet.contains("<mergeCell")); // the title spans the list's columns
    }

    // Each row gives an exporter, the bytes its output must start with, the mark it writes per
    // page or page break, and the title as escaped in that format.
    void documentsHoldEveryPage_data() {
        QTest::addColumn<QString>("exporter");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("pageMark");
        QTest::addColumn<QByteArray>("escapedTitle");
        QTest::newRow("html pages")
            << "frHTML2Export1" << QByteArray("<!DOCTYPE html>") << QByteArray("class=\"page\"")
            << QByteArray("LAPORAN; &quot;UJI&quot; &amp; &lt;coba&gt;");
        QTest::newRow("html") << "frHTMExport1" << QByteArray("<!DOCTYPE html>")
                              << QByteArray("<table id=\"page")
                              << QByteArray("LAPORAN; &quot;UJI&quot; &amp; &lt;coba&gt;");
        QTest::newRow("rich text")
            << "frRTFExport1" << QByteArray("{\\rtf1") << QByteArray("\\page")
            << QByteArray("LAPORAN; \"UJI\" & <coba>");
        QTest::newRow("rich text, advanced")
            << "frRtfAdvExport1" << QByteArray("{\\rtf1") << QByteArray("\\page")
            << QByteArray("LAPORAN; \"UJI\" & <coba>");
        QTest::newRow("plain text") << "frTextExport1" << QByteArray("") << QByteArray("\f")
                                    << QByteArray("LAPORAN; \"UJI\" & <coba>");
    }
    // A document exporter returns exactly one written path. With two pages, two marks mean every
    // page is marked and one mark means only the break between them is.
    void documentsHoldEveryPage() {
        QFETCH(QString, exporter);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, pageMark);
        QFETCH(QByteArray, escapedTitle);
        const Exporter* e = exporterNamed(exporter);
        const QString path = dir.filePath("doc." + e->extension());
        QCOMPARE(e->write(*sample, path), QStringList{path});
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(start));
        QVERIFY(bytes.contains(escapedTitle));
        QVERIFY(bytes.contains("Setoran 80; ke-80"));
        const int marks = int(bytes.count(pageMark));
        // Documents mark every page, or the breaks between them.
        QVERIFY2(marks == sample->pageCount() || marks == sample->pageCount() - 1,
                 qPrintable(QString::number(marks)));
    }

    void picturesOnePerPage_data() {
        QTest::addColumn<QString>("exporter");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bmp") << "frBMPExport1" << QByteArray("bmp");
        QTest::newRow("tiff") << "frTIFFExport1" << QByteArray("tiff");
        QTest::newRow("jpeg") << "frJPEGExport1" << QByteArray("jpeg");
    }
    // Picture exporters write one file per page: the first takes the given path and later pages
    // get a numbered suffix, so the two pages give pic and pic_2.
    void picturesOnePerPage() {
        QFETCH(QString, exporter);
        QFETCH(QByteArray, format);
        const Exporter* e = exporterNamed(exporter);
        const QString path = dir.filePath("pic." + e->extension());
        const QStringList files = e->write(*sample, path);
        QCOMPARE(files, (QStringList{path, dir.filePath("pic_2." + e->extension())}));
        for (const QString& f : files) {
            QImageReader reader(f);
            QCOMPARE(reader.format(), format);
            QCOMPARE(reader.size(), QSize(794, 1123)); // A4 at 96 dots per inch
        }
    }

    // Each exporter, writing into a missing folder, must throw a message that names the path in
    // native separators and must not create the folder.
    void failedWriteNamesTheFileAndLeavesNothing() {
        for (const auto& e : exporters()) {
            const QString path = dir.filePath("missing/out." + e->extension());
            try {
                e->write(*sample, path);
                QFAIL(qPrintable(e->name() + " wrote into a missing folder"));
            } catch (const ReportError& err) {
                QVERIFY2(err.message().contains(QDir::toNativeSeparators(path)),
                         qPrintable(err.message()));
            }
            QVERIFY(!QDir(dir.filePath("missing")).exists());
        }
    }

    // Ignoring SIGXFSZ makes a write past the 512-byte limit fail with an error instead of ending
    // the process. The old limit and handler are restored before any check, because a failing
    // QVERIFY returns at once and would leave the process limited. Listing hidden files as well
    // means no partial or temporary file may survive any exporter or the report save.
    void fullDiskLeavesNoFile() {
        // A file size limit stands in for a full disk: writes past it fail.
        QTemporaryDir own;
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
        QStringList failures;
        for (const auto& e : exporters()) {
            const QString path = own.filePath("full." + e->extension());
            // Every exporter and the report save must fail here; a write that succeeds, or an
            // error that does not name the path, is collected as a failure.
            try {
                e->write(*sample, path);
                failures << e->name() + " wrote past a full disk";
            } catch (const ReportError& err) {
                if (!err.message().contains(QDir::toNativeSeparators(path)))
                    failures << err.message();
            }
        }
        try {
            saveReport(*sample, own.filePath("full.wvr"));
            failures << "report file written past a full disk";
        } catch (const ReportError&) {
        }
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Because the second page cannot be written, the whole export must fail, and the first page
    // written before it must be removed too.
    void pictureExportFailingHalfWayRemovesItsPages() {
        QTemporaryDir own;
        // The second page's name is taken by a folder.
        QVERIFY(QDir(own.path()).mkdir("pages_2.bmp"));
        const QString path = own.filePath("pages.bmp");
        QVERIFY_THROWS_EXCEPTION(ReportError, exporterNamed("frBMPExport1")->write(*sample, path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files), QStringList());
    }

    // A pages.bmp left by an earlier export must still hold its old bytes after this export fails,
    // and it must be the only file left, hidden ones included.
    void pictureExportFailingHalfWayKeepsEarlierPictures() {
        QTemporaryDir own;
        const QString path = own.filePath("pages.bmp");
        writeAll(path, "earlier export");
        QVERIFY(QDir(own.path()).mkdir("pages_2.bmp"));
        QVERIFY_THROWS_EXCEPTION(ReportError, exporterNamed("frBMPExport1")->write(*sample, path));
        QCOMPARE(readAll(path), QByteArray("earlier export"));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pages.bmp"});
    }
};

REGISTER_TEST(StoreExportTest);
#include "test_store_export.moc"
