// The financing card window: the card's panels from the web service, the account
// search, and the card printed at its fixed positions.
#include <memory>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/recording_device.h"
#include "common/scripted_server.h"
#include "core/ini_file.h"
#include "core/regional.h"
#include "core/ui/button_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/mem_table.h"
#include "u_cariNompyd.h"
#include "u_prn_kartupby.h"

namespace {

// One card as the service answers it. Some amounts carry more decimals than are shown, and PYDKE
// is a number rather than a string, which the panel tests rely on.
const char* kCard = R"([{"IDANGGOTA":"0101000001","NAMA":"SITI AMINAH","RUMPUN":"REMBUG MAWAR",
  "DESA":"PABUARAN","KANTOR":"KANTOR UJI","TGLREG":"15/01/2020","TGDROP":"02/01/2026",
  "TGLANG":"09/01/2026","TGJTMP":"13/03/2026","TUJUAN":"DAGANG","PYDKE":2,"JWAKTU":"10",
  "PLAFON":1000000,"MARGIN":200000.5,"TOTHUT":1200000.5,"ANGPKK":100000,"ANGMGN":20000,
  "ANGMGO":1234.567,"TOTANG":121234.567,"PRODUK":"MURABAHAH UMUM"}])";

// Two accounts for the search grid; row 1 is the second one, which choosingAnAccountLoadsItsCard
// selects.
const char* kAccounts = R"([{"NOMPYD":"010100000102","NAMA":"SITI AMINAH","RUMPUN":"REMBUG MAWAR"},
  {"NOMPYD":"010100000201","NAMA":"NUR HASANAH","RUMPUN":"REMBUG MELATI"}])";

const QString kCardPath = QStringLiteral("/prn_kartupby/prn_kartupby.php");
// The parameters the client adds to every request, percent-encoded from the values writeIni()
// stores ('@' as %40, '/' as %2F).
const QString kPrefix =
    QStringLiteral("?token=TOK&email=adm%40delfus.id&namadb=Cabang%2Fbogor.fdb");

} // namespace

class KartupbyTest : public QObject {
    Q_OBJECT

  private:
    ScriptedServer server;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Tfrm_prn_kartupby> form;
    // Receives every print job instead of a printer and records its texts and the number of jobs.
    RecordingDevice device;
    QList<ui::MessageRequest> boxes;
    // The reply given to any box that offers this button. init() resets it to Yes.
    int answer = ui::Yes;
    // The printer name passed to each job, in order.
    QStringList jobsFor;

    // Rewritten in every init(), so ini changes made by one test never reach the next.
    void writeIni() {
        QFile file(core::iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[serverjson]\nhosts=%1\nnotoken=TOK\nemail=adm@delfus.id\n"
                                  "namadb=Cabang/bogor.fdb\n")
                       .arg(server.url())
                       .toUtf8());
    }
    // Typing a number and pressing Enter is how the form fetches a card. Each call sends one
    // request to kCardPath.
    void load(const QString& nompyd) {
        form->ed_nompyd->setText(nompyd);
        form->ed_nompydKeyPress(Qt::Key_Return);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : boxes)
            texts << b.text;
        return texts;
    }

  private slots:
    void initTestCase() {
        core::setRegionalOverride(core::testRegional());
        // Records every box. It returns answer when the box offers that button and Ok otherwise,
        // so an error box without Yes/No is closed with Ok.
        ui::setResponder([this](const ui::MessageRequest& request) {
            boxes << request;
            return request.buttons & answer ? answer : int(ui::Ok);
        });
        // No real printer is needed: the job is drawn on the recording device.
        ui::setJobSink([this](const QString& printer) -> QPaintDevice* {
            jobsFor << printer;
            return &device;
        });
    }

    void init() {
        folder = std::make_unique<QTemporaryDir>();
        core::setProgramFolder(folder->path());
        writeIni();
        server.reset();
        server.reply(kCardPath.toStdString(), kCard);
        server.reply("/prn_kartupby/cari_nompyd.php", kAccounts);
        boxes.clear();
        jobsFor.clear();
        device.texts.clear();
        device.jobs = 0;
        answer = ui::Yes;
        form = std::make_unique<Tfrm_prn_kartupby>();
        form->show();
        // Two fixed printer names replace the system's list, and index -1 means no printer has
        // been chosen.
        form->cb_printer->clear();
        form->cb_printer->addItems({"LQ2190", "PDF-KARTU"});
        form->cb_printer->setCurrentIndex(-1);
    }

    void cleanup() { form.reset(); }

    void libraryExportsItsEntryPoint() {
        // Loads the built module the way a host would and checks that it exports its entry point.
        QLibrary library(QStringLiteral(MODULE_LIBRARY));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(library.resolve("EksekusiModul"));
        library.unload();
    }

    void startsEmpty() {
        QCOMPARE(form->size(), QSize(705, 361));
        QCOMPARE(form->windowTitle(), QStringLiteral("Cetak Kartu Pengawasan Angsuran"));
        QVERIFY(!form->btnAdd->isEnabled());
        QVERIFY(!form->btnCancel->isEnabled());
        QCOMPARE(form->pnl_nama->text(), QString());
        QCOMPARE(form->ed_nompyd->maxLength(), 12);
        QCOMPARE(form->ed_nompyd->accessibleName(), QStringLiteral("No.Rekening"));
        QCOMPARE(form->cb_printer->accessibleName(), QStringLiteral("Printer"));
    }

    // Left-aligned panels get a leading blank and right-aligned ones a trailing blank; centred
    // panels get none, and the product gets both. Amounts keep at most two decimals, so 1234.567
    // shows as 1,234.57.
    void panelsShowTheCardWithTheirDecorations_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        const int centre = Qt::AlignCenter;
        QTest::newRow("member id") << "pnl_idanggota"
                                   << " 0101000001" << left;
        QTest::newRow("name") << "pnl_nama"
                              << " SITI AMINAH" << left;
        QTest::newRow("group") << "pnl_rumpun"
                               << " REMBUG MAWAR" << left;
        QTest::newRow("village") << "pnl_desa"
                                 << " PABUARAN" << left;
        QTest::newRow("office") << "pnl_kantor"
                                << " KANTOR UJI" << left;
        QTest::newRow("registered") << "pnl_tglreg"
                                    << "15/01/2020" << centre;
        QTest::newRow("disbursed") << "pnl_tglcair"
                                   << "02/01/2026" << centre;
        QTest::newRow("first installment") << "pnl_tglang"
                                           << "09/01/2026" << centre;
        QTest::newRow("maturity") << "pnl_tgjtmp"
                                  << "13/03/2026" << centre;
        QTest::newRow("purpose") << "pnl_tujuan"
                                 << " DAGANG" << left;
        QTest::newRow("sequence as a number") << "pnl_pydke"
                                              << "2" << centre;
        QTest::newRow("term") << "pnl_jwaktu"
                              << "10" << centre;
        QTest::newRow("whole amount") << "pnl_plafond"
                                      << "1,000,000 " << right;
        QTest::newRow("one decimal") << "pnl_margin"
                                     << "200,000.5 " << right;
        QTest::newRow("total financing") << "pnl_tothut"
                                         << "1,200,000.5 " << right;
        QTest::newRow("principal") << "pnl_angpkk"
                                   << "100,000 " << right;
        QTest::newRow("margin installment") << "pnl_angmgn"
                                            << "20,000 " << right;
        QTest::newRow("two decimals at most") << "pnl_angmgo"
                                              << "1,234.57 " << right;
        QTest::newRow("total installment") << "pnl_totang"
                                           << "121,234.57 " << right;
        QTest::newRow("product, a blank each side") << "pnl_nmprod"
                                                    << " MURABAHAH UMUM " << left;
    }
    void panelsShowTheCardWithTheirDecorations() {
        QFETCH(QString, panel);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        load("010100000102");
        auto* label = form->findChild<QLabel*>(panel);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment()), alignment);
        QVERIFY(!label->accessibleName().isEmpty());
        QVERIFY(form->btnAdd->isEnabled());
        QVERIFY(form->btnCancel->isEnabled());
        // Exactly one request, with the number appended after the common parameters.
        QCOMPARE(server.targets(), QStringList{kCardPath + kPrefix + "&nompyd=010100000102"});
    }

    void requestValuesArePercentEncoded() {
        load("01 & x=%");
        // Space becomes %20, & becomes %26, = becomes %3D and % becomes %25, so the typed text
        // cannot add or split parameters.
        QCOMPARE(server.targets().last(), kCardPath + kPrefix + "&nompyd=01%20%26%20x%3D%25");
    }

    void namadbIsReadAtEveryCall() {
        load("1");
        // Changed between two loads, the new namadb must appear in the next request, which proves
        // the ini is read on each call.
        core::IniFile().writeString("serverjson", "namadb", "Cabanglalu/2025/bogor.fdb");
        load("2");
        QVERIFY(server.targets().last().contains("&namadb=Cabanglalu%2F2025%2Fbogor.fdb&nompyd=2"));
    }

    // Each row makes the second load fail in one way, and message is a part the error box must
    // contain.
    void failedLoadClearsTheCard_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty answer")
            << QByteArray("[]") << 200 << "No.Rekening \"999\" tidak ditemukan.";
        QTest::newRow("server error") << QByteArray("{}") << 500 << "prn_kartupby.php";
        QTest::newRow("missing field")
            << QByteArray(R"([{"IDANGGOTA":"0101000009","NAMA":"X"}])") << 200 << "RUMPUN";
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << "prn_kartupby.php";
    }
    void failedLoadClearsTheCard() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        load("010100000102");
        // Replaces the good answer after the first load, so the test sees a failure clearing a
        // card that was already shown.
        server.reply(kCardPath.toStdString(), body.toStdString(), status);
        load("999");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, ui::Icon::Error);
        QVERIFY2(boxes[0].text.contains(message), qPrintable(boxes[0].text));
        // Every panel whose name starts with pnl_ must be empty again.
        for (QLabel* panel : form->findChildren<QLabel*>(QRegularExpression("^pnl_")))
            QCOMPARE(panel->text(), QString());
        QCOMPARE(form->loadedAccount(), QString());
        // Nothing of the account before can go onto the card of the number typed.
        boxes.clear();
        // A printer is chosen so that btnAddClick() gets past the printer check to the check for a
        // loaded account.
        form->cb_printer->setCurrentIndex(0);
        form->btnAddClick();
        QCOMPARE(device.jobs, 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(
            boxes[0].text,
            QStringLiteral(
                "Kartu No.Rekening 999 belum ditampilkan, tekan Enter untuk menampilkannya ..!!"));
    }

    void printsTheTwoColumnsAtTheirPositions() {
        load("010100000102");
        form->cb_printer->setCurrentIndex(1);
        form->btnAddClick();
        // The confirmation comes before the job, and the job is sent only after Yes.
        QCOMPARE(boxTexts(), QStringList{"Lanjutkan Cetak ?"});
        QCOMPARE(boxes[0].caption, QStringLiteral("Pertanyaan"));
        QCOMPARE(boxes[0].icon, ui::Icon::Question);
        QCOMPARE(boxes[0].buttons, ui::Yes | ui::No);
        QCOMPARE(jobsFor, QStringList{"PDF-KARTU"});
        QCOMPARE(device.jobs, 1);
        struct Expected {
            int x, y;
            QString text;
        };
        // The left column is at x 230, from 294 in steps of 32, so its tenth entry lands at 294 +
        // 32*9 = 582. The right column is at x 850 and jumps from 454 to 511.
        const QList<Expected> expected{
            {850, 230, " MURABAHAH UMUM "},
            {230, 294, "010100000102"},
            {230, 326, "0101000001"},
            {230, 358, "SITI AMINAH"},
            {230, 390, "REMBUG MAWAR"},
            {230, 422, "PABUARAN"},
            {230, 454, "KANTOR UJI"},
            {230, 486, "15/01/2020"},
            {230, 518, "02/01/2026"},
            {230, 550, "09/01/2026"},
            {230, 582, "13/03/2026"},
            {850, 294, "DAGANG"},
            {850, 326, "2"},
            {850, 358, "10"},
            {850, 390, "1,000,000"},
            {850, 422, "200,000.5"},
            {850, 454, "1,200,000.5"},
            {850, 511, "100,000"},
            {850, 543, "20,000"},
            {850, 575, "1,234.57"},
            {850, 607, "121,234.57"},
        };
        // The count is checked first, so an extra or missing text fails here rather than as a
        // shifted position.
        QCOMPARE(device.texts.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const RecordingDevice::Text& t = device.texts[i];
            QCOMPARE(t.text, expected[i].text);
            QCOMPARE(t.x, expected[i].x);
            QCOMPARE(t.top, expected[i].y);
            QCOMPARE(t.font.pointSizeF(), 10.0);
            QVERIFY(!t.underline);
            QCOMPARE(t.font.family(), ui::kDefaultPrintFont);
        }
        // The installment values start one step and the gap below the total financing.
        QCOMPARE(device.texts[17].top - device.texts[16].top, 32 + 25);
    }

    void untrimmedTextsKeepTheirBlanks() {
        load(" 0102 ");
        form->cb_printer->setCurrentIndex(0);
        form->btnAddClick();
        // The typed number is printed exactly as typed, blanks included, at the account number's
        // place.
        QCOMPARE(device.find(" 0102 ").x, 230);
        QCOMPARE(device.find(" 0102 ").top, 294);
    }

    void fontAndResolutionComeFromTheIniFile() {
        core::IniFile().writeString("printer LQ2190", "font", "DejaVu Sans");
        load("010100000102");
        form->cb_printer->setCurrentIndex(0);
        form->btnAddClick();
        QCOMPARE(device.texts.value(0).font.family(), QStringLiteral("DejaVu Sans"));
        // 0 when the section has no resolution key. The PDF entry gets kPdfResolution without one.
        QCOMPARE(ui::printerSettings("LQ2190").resolution, 0);
        core::IniFile().writeString("printer LQ2190", "resolution", "360");
        QCOMPARE(ui::printerSettings("LQ2190").resolution, 360);
        QCOMPARE(ui::printerSettings("PDF").resolution, ui::kPdfResolution);
    }

    void checksBeforeTheJob_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QStringList>("messages");
        // An empty account stops the job silently, before any confirmation.
        QTest::newRow("no account: silent") << "" << 0 << int(ui::Yes) << QStringList{};
        QTest::newRow("answered No")
            << "010100000102" << 0 << int(ui::No) << QStringList{"Lanjutkan Cetak ?"};
        // The confirmation is asked before the printer is checked, so both boxes appear.
        QTest::newRow("no printer")
            << "010100000102" << -1 << int(ui::Yes)
            << QStringList{"Lanjutkan Cetak ?", "Tentukan Jenis Printer ..!!"};
    }
    void checksBeforeTheJob() {
        QFETCH(QString, account);
        QFETCH(int, printer);
        QFETCH(int, reply);
        QFETCH(QStringList, messages);
        load("010100000102");
        boxes.clear();
        form->ed_nompyd->setText(account);
        form->cb_printer->setCurrentIndex(printer);
        answer = reply;
        form->btnAddClick();
        QCOMPARE(boxTexts(), messages);
        QCOMPARE(device.jobs, 0);
        if (printer < 0) {
            QCOMPARE(boxes.last().caption, QStringLiteral("Peringatan"));
            QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
            // Focus is only held by a widget of the active window, so the check is relaxed when
            // the form is not active.
            QVERIFY(form->cb_printer->hasFocus() || !form->isActiveWindow());
        }
    }

    void batalEmptiesTheCardAndCetakThenDoesNothing() {
        load("010100000102");
        form->btnCancelClick();
        QCOMPARE(form->ed_nompyd->text(), QString());
        QCOMPARE(form->pnl_nmprod->text(), QString());
        // After Batal both buttons stay enabled, but the next Cetak finds no account and does
        // nothing.
        QVERIFY(form->btnAdd->isEnabled());
        QVERIFY(form->btnCancel->isEnabled());
        form->cb_printer->setCurrentIndex(0);
        form->btnAddClick();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(device.jobs, 0);
    }

    void pdfEntryAsksForTheFile() {
        form->cb_printer->clear();
        form->cb_printer->addItem(ui::kPdfPrinter);
        form->cb_printer->setCurrentIndex(0);
        load("010100000102");
        int asked = 0;
        // An empty path from the chooser counts as cancelling, so no job may be sent.
        ui::setPdfFileChooser([&](QWidget*) {
            ++asked;
            return QString();
        });
        form->btnAddClick();
        // Restored so that later tests do not use the counting chooser.
        ui::setPdfFileChooser({});
        QCOMPARE(asked, 1);
        QCOMPARE(device.jobs, 0); // cancelled: no job
    }

    void searchSendsPatternsAndListsTheAnswer() {
        Tfrm_cariNompyd dialog;
        QCOMPARE(dialog.size(), QSize(712, 339));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Cari Nomor Rekening"));
        QTest::keyClicks(dialog.ed_cariNama, "ani");
        // The search field shows typed text in upper case.
        QCOMPARE(dialog.ed_cariNama->text(), QStringLiteral("ANI"));
        dialog.sbCari->click();
        QCOMPARE(server.targets().last(),
                 "/prn_kartupby/cari_nompyd.php" + kPrefix + "&nama=%25ANI%25&rumpun=%25%25");
        QCOMPARE(dialog.RxMemCariNompyd->rowCount(), 2);
        QCOMPARE(dialog.SMDBGridMultiSelect->model()->rowCount(), 2);
        QCOMPARE(dialog.SMDBGridMultiSelect->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("nompyd"));
        QCOMPARE(dialog.SMDBGridMultiSelect->columnWidth(1), 290);
        // A whole account number fits its column of 80.
        QVERIFY(dialog.SMDBGridMultiSelect->fontMetrics().horizontalAdvance("010100000102") + 6 <=
                dialog.SMDBGridMultiSelect->columnWidth(0));
        server.reply("/prn_kartupby/cari_nompyd.php", "[]");
        dialog.sbCari->click();
        QCOMPARE(dialog.RxMemCariNompyd->rowCount(), 0);
    }

    void choosingAnAccountLoadsItsCard_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("emptyResult");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << true << false << "010100000201";
        QTest::newRow("cancelled") << false << false << "KEPT";
        QTest::newRow("chosen from nothing") << true << true << "KEPT";
    }
    void choosingAnAccountLoadsItsCard() {
        QFETCH(bool, choose);
        QFETCH(bool, emptyResult);
        QFETCH(QString, expected);
        if (emptyResult) server.reply("/prn_kartupby/cari_nompyd.php", "[]");
        form->ed_nompyd->setText("KEPT");
        // The search dialog is modal, so its steps are queued to run once its event loop starts.
        // ed_nompydButtonClick() returns only after the dialog closes.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<Tfrm_cariNompyd*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->sbCari->click();
            dialog->SMDBGridMultiSelect->selectRow(1);
            (choose ? dialog->btnOke : dialog->btnBatal)->click();
        });
        server.clearTargets();
        form->ed_nompydButtonClick();
        QCOMPARE(form->ed_nompyd->text(), expected);
        const bool loaded = expected != "KEPT";
        // One request for the search, plus one for the card when an account was taken.
        QCOMPARE(server.targets().size(), loaded ? 2 : 1);
        if (loaded) QCOMPARE(server.targets().last(), kCardPath + kPrefix + "&nompyd=010100000201");
    }
};

QTEST_MAIN(KartupbyTest)
#include "kartupby_test.moc"
