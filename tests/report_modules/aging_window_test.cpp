// The aging report window against a web service on the loopback interface: the form post,
// groups by adjacent class with their own row numbers and totals, and a failed request
// keeping the previous report.
#include <mutex>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "box_recorder.h"
#include "common/loopback_http.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "module_window.h"
#include "tests/common/test_classes.h"
#include "u_rpt_umurtgk.h"

namespace {

// Two accounts of class 1, one of class 2, then class 1 again: three groups.
const char* const kAnswer = R"({"tglsek": "10/12/2026", "nmlemb": " KOPERASI DELFUS SYARIAH ",
  "nmkant": "KANTOR CABANG CIBINONG", "data": [
  {"KODE": "1", "KETERA": "Lancar", "PERCPP": 1, "NOMPYD": "010100000101", "NAMA": "SITI",
   "NAMAMAJELIS": "MAWAR", "TGDROP": "02/01/2026", "TGJTMP": "13/03/2026", "TGBYAT": "05/12/2026",
   "SALPKK": 100000, "JWAKTU": 50, "CNTBYR": 45, "TOBAN": 450000, "TOTANG": 10000, "SWAKTU": "MGG",
   "HARTGK": 0, "CONTGK": 0},
  {"KODE": "1", "KETERA": "Lancar", "PERCPP": 1, "NOMPYD": "010100000201", "NAMA": "NUR",
   "NAMAMAJELIS": "MAWAR", "TGDROP": "02/01/2026", "TGJTMP": "", "TGBYAT": "",
   "SALPKK": 200000, "JWAKTU": 50, "CNTBYR": 30, "TOBAN": 300000, "TOTANG": 10000, "SWAKTU": "MGG",
   "HARTGK": 0, "CONTGK": 0},
  {"KODE": "2", "KETERA": "Dalam Perhatian Khusus", "PERCPP": 5, "NOMPYD": "010100000301",
   "NAMA": "DEWI", "NAMAMAJELIS": "MELATI", "TGDROP": "02/01/2026", "TGJTMP": "13/03/2026",
   "TGBYAT": "26/11/2026", "SALPKK": 400000, "JWAKTU": 50, "CNTBYR": 20, "TOBAN": 200000,
   "TOTANG": 20000, "SWAKTU": "MGG", "HARTGK": 14, "CONTGK": 2},
  {"KODE": "1", "KETERA": "Lancar", "PERCPP": 0, "NOMPYD": "010100000401", "NAMA": "SRI",
   "NAMAMAJELIS": "ANGGREK", "TGDROP": "02/01/2026", "TGJTMP": "13/03/2026",
   "TGBYAT": "05/12/2026", "SALPKK": 50000, "JWAKTU": 25, "CNTBYR": 20, "TOBAN": 100000,
   "TOTANG": 5000, "SWAKTU": "MGG", "HARTGK": 0, "CONTGK": 0}]})";

} // namespace

// Runs the aging window against a local HTTP server and checks the request it sends, the report it
// builds and how it handles a failed request.
class AgingWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    LoopbackHttp http;
    // The handler runs on the server's thread, so posts is read and written only under this lock.
    std::mutex mutex;
    // Each post is kept as its content type and raw body.
    std::vector<std::pair<std::string, std::string>> posts; // content type, body
    std::string answer;
    // The status the handler answers with; a test can set it to make the next request fail.
    int status = 200;

    // The token holds a space and an ampersand and the email an at sign and a dot, so the posted
    // body shows how each one is encoded; hosts points at the loopback server.
    void writeIni(const QString& namadb) {
        QFile ini(core::iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[serverjson]\nhosts=%1\nnotoken=tok en&1\nemail=a@b.id\nnamadb=%2\n")
                      .arg(http.base(), namadb)
                      .toUtf8());
    }

  private slots:
    void initTestCase() {
        core::setProgramFolder(folder.path());
        core::setRegionalOverride(core::testRegional());
        // Records every post and answers with the current answer and status.
        http.server().Post("/rpt_umurtgk/agingreport.php", [this](const httplib::Request& request,
                                                                  httplib::Response& response) {
            std::lock_guard lock(mutex);
            posts.emplace_back(request.get_header_value("Content-Type"), request.body);
            response.status = status;
            response.set_content(answer, "application/json");
        });
    }
    void cleanupTestCase() {
        core::setProgramFolder({});
        core::setRegionalOverride(std::nullopt);
    }

    void runPostsTheFormAndGroupsAdjacentClasses() {
        writeIni("Cabang/cibinong.fdb");
        answer = kAnswer;
        Tfrm_rpt_umurtgk window;
        window.userid = "DEMO";
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Laporan Aging Report"));
        QCOMPARE(window.runButton->objectName(), QString("sbPreview"));
        QCOMPARE(window.closeButton->objectName(), QString("sbTutup"));

        // Collects the message boxes the window shows; a successful run must show none.
        BoxRecorder boxes;
        window.runButton->click();
        QVERIFY(boxes.boxes.empty());
        {
            std::lock_guard lock(mutex);
            QCOMPARE(posts.size(), size_t(1));
            QCOMPARE(posts[0].first, std::string("application/x-www-form-urlencoded"));
            // Spaces become plus signs, and the ampersand, at sign, dot and slash are
            // percent-encoded. Every pair, the last one included, ends with an ampersand, and the
            // user ID is not part of the body.
            QCOMPARE(
                posts[0].second,
                std::string("token=tok+en%261&email=a%40b%2Eid&namadb=Cabang%2Fcibinong%2Efdb&"));
        }
        QCOMPARE(window.RxMemData->rowCount(), 4);
        QVERIFY(window.sbzoom1->isChecked());
        const QStringList texts = reportstest::textsOf(window.frPreview1->report());
        // The classes arrive as 1, 1, 2, 1, so the third class-1 row starts a new group and the
        // Lancar heading appears twice.
        QCOMPARE(texts.count("Lancar"), 2); // a class that comes back forms a group of its own
        QCOMPARE(texts.count("Dalam Perhatian Khusus"), 1);
        // Texts match either exactly or as a substring, so the institution name, which the answer
        // pads with spaces, still matches. As worked sums, 300,000 equals the first group's
        // SALPKK, 100,000 + 200,000, and 1,050,000 equals all four TOBAN values added together.
        for (const char* expected :
             {"KOPERASI DELFUS SYARIAH", "KANTOR CABANG CIBINONG", "AGING REPORT",
              "Tanggal : 10/12/2026", "50 MGG", "300,000", "750,000", "40,000", "20,000", "3,000",
              "750,000", "1,050,000", "23,000", "User ID  : DEMO"})
            QVERIFY2(texts.contains(expected) ||
                         texts.filter(QString::fromUtf8(expected)).size() > 0,
                     expected);
        // row numbers start again in every group: 1, 2 | 1 | 1
        QStringList numbers;
        // Row-number cells are told apart by their position (x 18, width 29), with the column's
        // No. header skipped.
        for (const report::TextItem& item : window.frPreview1->report()->pages[0].texts)
            if (item.x == 18 && item.width == 29 && item.text != "No.") numbers << item.text;
        QCOMPARE(numbers, QStringList({"1", "2", "1", "1"}));
        reportstest::screenshot(&window, "rpt_umurtgk");

        // a changed namadb counts from the next run; a failed one keeps the report
        writeIni("Cabang/cileungsi.fdb");
        const report::BuiltReportPtr shown = window.frPreview1->report();
        // A 500 answer must raise one error box and leave the same report object, the four rows
        // and the heading from the previous run.
        status = 500;
        window.runButton->click();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].icon, ui::Icon::Error);
        QCOMPARE(window.frPreview1->report(), shown);
        QCOMPARE(window.RxMemData->rowCount(), 4);
        QCOMPARE(window.heading().nmkant, QString("KANTOR CABANG CIBINONG"));
        {
            std::lock_guard lock(mutex);
            QCOMPARE(posts.size(), size_t(2));
            QVERIFY(posts[1].second.find("namadb=Cabang%2Fcileungsi%2Efdb&") != std::string::npos);
        }
        status = 200;
    }
};

REGISTER_TEST(AgingWindowTest);

#include "aging_window_test.moc"
