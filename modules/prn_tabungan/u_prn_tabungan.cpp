/*
 * Drives the passbook window. Pressing Enter in the id box, or picking a member in the search
 * dialog, runs lookupMember, which fills CDS_idanggota and the member panels. Preview loads that
 * member's movements for the date range into cds_htrn, with opening balances, and renders them; it
 * also locks the member panel until Batal. Cetak prints either the cover from CDS_idanggota or the
 * lines from cds_htrn, so both tables are shared state between the handlers. The radio buttons
 * switch between a narrow cover window and a wide one that includes the preview.
 */
#include "u_prn_tabungan.h"

#include <memory>

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/formats.h"
#include "core/ui/accessible.h"
#include "core/ui/button_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/fit_text.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/mem_table.h"
#include "core/ui/number_edit.h"
#include "form_controls.h"
#include "passbook.h"
#include "passbook_layout.h"
#include "passbook_print.h"
#include "u_cariNonasb.h"
#include "u_dm.h"

namespace {

const QString kAttention = QStringLiteral("Perhatian");
const QString kWarning = QStringLiteral("Peringatan");

// In transaction mode the window is 855 wide, which fits the preview at x 341 plus its 510 width
// (ending at 851). The cover width of 341 stops right at the preview's left edge, so that mode
// hides it.
constexpr int kTransWidth = 855;
constexpr int kCoverWidth = 341;
constexpr int kHeight = 361;

// The trailing space keeps the right-aligned figure one space clear of the panel's edge.
QString amountText(double value) {
    return core::formatFloat(QStringLiteral(",0.##"), value) + QStringLiteral(" ");
}

} // namespace

// Both tables are created before buildControls, because buildControls hands cds_htrn to the report
// as its master data.
Tfrm_prn_tabungan::Tfrm_prn_tabungan() {
    setObjectName("frm_prn_tabungan");
    setWindowTitle(QStringLiteral("Cetak Buku Simpanan"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kTransWidth, kHeight);
    CDS_idanggota = new ui::MemTable(tabungan::memberFields(), this);
    CDS_idanggota->setObjectName("CDS_idanggota");
    cds_htrn = new ui::MemTable(tabungan::movementFields(), this);
    cds_htrn->setObjectName("cds_htrn");
    buildControls();
}

void Tfrm_prn_tabungan::buildControls() {
    Panel1 = modbase::groupPanel(this, "Panel1", QRect(0, 0, kTransWidth, kHeight));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel11 = modbase::titlePanel(Panel1, "Panel11", QStringLiteral("  Daftar Anggota"),
                                  QRect(2, 2, 337, 22));

    pnl_komp = modbase::groupPanel(Panel1, "pnl_komp", QRect(2, 26, 337, 204));
    pnl_komp->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ed_nonasb = new ui::ButtonEdit(pnl_komp);
    ed_nonasb->setObjectName("ed_nonasb");
    // Member ids are at most 10 characters.
    ed_nonasb->setMaxLength(10);
    ed_nonasb->setGeometry(96, 6, 130, 21);
    modbase::labelFor(pnl_komp, "Label1", QStringLiteral("ID.Anggota"), QRect(6, 6, 88, 21),
                      ed_nonasb);
    pnl_nama = modbase::displayPanel(pnl_komp, "pnl_nama", QRect(96, 30, 235, 21));
    modbase::labelFor(pnl_komp, "Label2", QStringLiteral("Nama"), QRect(6, 30, 88, 21), pnl_nama);
    pnl_tglreg = modbase::displayPanel(pnl_komp, "pnl_tglreg", QRect(96, 54, 100, 21));
    modbase::labelFor(pnl_komp, "Label3", QStringLiteral("Tgl Regis"), QRect(6, 54, 88, 21),
                      pnl_tglreg);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    pnl_salskr = modbase::displayPanel(pnl_komp, "pnl_salskr", QRect(96, 78, 130, 21), right);
    modbase::labelFor(pnl_komp, "Label4", QStringLiteral("Saldo Sukarela"), QRect(6, 78, 88, 21),
                      pnl_salskr);
    pnl_salwjb = modbase::displayPanel(pnl_komp, "pnl_salwjb", QRect(96, 102, 130, 21), right);
    modbase::labelFor(pnl_komp, "Label5", QStringLiteral("Saldo Wajib"), QRect(6, 102, 88, 21),
                      pnl_salwjb);
    // The member's panels are read as their label with what they show, and show it whole.
    for (QLabel* shown : {pnl_nama, pnl_tglreg, pnl_salskr, pnl_salwjb}) {
        ui::showsValue(shown, shown->accessibleName());
        ui::keepWhole(shown);
    }
    rbCover = new QRadioButton(QStringLiteral("Cetak Cover"), pnl_komp);
    rbCover->setObjectName("rbCover");
    rbCover->setGeometry(96, 128, 110, 20);
    rbTrans = new QRadioButton(QStringLiteral("Cetak Transaksi"), pnl_komp);
    rbTrans->setObjectName("rbTrans");
    rbTrans->setGeometry(206, 128, 125, 20);
    // Transaction mode is the starting state. It matches the constructor's kTransWidth size,
    // because rbCoverClick is not run until a button is clicked.
    rbTrans->setChecked(true);

    pnlTgl = modbase::groupPanel(pnl_komp, "pnlTgl", QRect(2, 152, 333, 48));
    ed_tgl1 = new ui::DateEdit(pnlTgl);
    ed_tgl1->setObjectName("ed_tgl1");
    ed_tgl1->setGeometry(94, 2, 100, 21);
    modbase::labelFor(pnlTgl, "Label6", QStringLiteral("Tgl Transaksi"), QRect(4, 2, 88, 21),
                      ed_tgl1);
    auto* until = new QLabel(QStringLiteral("s/d"), pnlTgl);
    until->setObjectName("Label7");
    until->setGeometry(198, 2, 24, 21);
    ed_tgl2 = new ui::DateEdit(pnlTgl);
    ed_tgl2->setObjectName("ed_tgl2");
    ed_tgl2->setGeometry(224, 2, 100, 21);
    // The "s/d" label is wired by hand rather than through labelFor, so it gets its buddy and
    // accessible name here.
    until->setBuddy(ed_tgl2);
    ed_tgl2->setAccessibleName(QStringLiteral("s/d"));

    btnPreview = modbase::button(Panel1, "btnPreview", QStringLiteral("Preview"),
                                 QStringLiteral("Cetak"), QRect(96, 234, 80, 25));

    pnlBaris = modbase::groupPanel(Panel1, "pnlBaris", QRect(2, 262, 337, 28));
    ed_baris = new ui::NumberEdit(pnlBaris);
    ed_baris->setObjectName("ed_baris");
    ed_baris->setDisplayFormat(QStringLiteral("#,0"));
    ed_baris->setGeometry(150, 3, 76, 21);
    modbase::labelFor(pnlBaris, "Label8", QStringLiteral("Mulai Dari Baris Ke"),
                      QRect(6, 3, 140, 21), ed_baris);

    cb_printer = new QComboBox(Panel1);
    cb_printer->setObjectName("cb_printer");
    cb_printer->setGeometry(96, 294, 237, 22);
    modbase::labelFor(Panel1, "Label9", QStringLiteral("Printer"), QRect(8, 294, 86, 22),
                      cb_printer);

    btnAdd = modbase::button(Panel1, "btnAdd", QStringLiteral("Cetak"), QStringLiteral("Cetak"),
                             QRect(96, 326, 76, 27));
    btnCancel = modbase::button(Panel1, "btnCancel", QStringLiteral("Batal"),
                                QStringLiteral("Batal"), QRect(176, 326, 76, 27));
    btnClose = modbase::button(Panel1, "btnClose", QStringLiteral("Tutup"),
                               QStringLiteral("keluar dari modul registrasi pembiayaan"),
                               QRect(256, 326, 76, 27));
    // Cetak and Batal stay disabled until a preview has loaded lines. In cover mode, rbCoverClick
    // enables Cetak directly.
    btnAdd->setEnabled(false);
    btnCancel->setEnabled(false);

    frPreview1 = new report::PreviewWidget(Panel1);
    frPreview1->setObjectName("frPreview1");
    frPreview1->setAccessibleName(QStringLiteral("Preview"));
    frPreview1->setGeometry(341, 2, 510, 353);
    frPreview1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frPreview1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The preview renders whatever cds_htrn holds when showPreview runs; the layout itself is
    // fixed once, here.
    frReport.layout = tabungan::passbookLayout();
    frReport.setMasterData(std::make_shared<report::MemTableSource>(cds_htrn));

    // Return in the id box takes the same path as a key press, so both run the guarded lookup.
    connect(ed_nonasb, &QLineEdit::returnPressed, this,
            [this] { ed_nonasbKeyPress(Qt::Key_Return); });
    connect(ed_nonasb, &ui::ButtonEdit::buttonClicked, this,
            [this] { ui::guarded(this, [&] { ed_nonasbButtonClick(); }); });
    // Both buttons share one handler, which reads rbCover's state rather than knowing which button
    // was clicked.
    for (QRadioButton* rb : {rbCover, rbTrans})
        connect(rb, &QRadioButton::clicked, this, [this] { rbCoverClick(); });
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { sbPreviewClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { btnCancelClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { btnAddClick(); }); });
    // Closing needs no guard, since close() runs no database work.
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_prn_tabungan::btnCloseClick);
}

void Tfrm_prn_tabungan::showEvent(QShowEvent* event) {
    // The base handler runs first. The printer list is then refilled on every show.
    Tfrm_master::showEvent(event);
    FormShow();
}

void Tfrm_prn_tabungan::FormShow() {
    modbase::fillPrinters(cb_printer);
}

bool Tfrm_prn_tabungan::FormKeyDown(QKeyEvent* event) {
    // Return and Enter move focus to the next control. The method returns false in every case.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ui::focusNextQueued(this);
    return false;
}

void Tfrm_prn_tabungan::ed_nonasbKeyPress(int key) {
    // Any key other than Return or Enter is ignored.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    ui::guarded(this, [&] { lookupMember(); });
}

void Tfrm_prn_tabungan::lookupMember() {
    // Every Enter asks again, so the panels always show the member typed.
    tabungan::PassbookData(frm_dm->IBTransaction).lookupMember(*CDS_idanggota, ed_nonasb->text());
    // The panels are refreshed after every lookup, so a lookup that finds nobody refills them from
    // the table's current, possibly empty, state.
    showMember();
}

void Tfrm_prn_tabungan::showMember() {
    pnl_nama->setText(QStringLiteral(" ") + CDS_idanggota->text("nmnasb").trimmed() +
                      QStringLiteral(" (") + CDS_idanggota->text("rumpun").trimmed() +
                      QStringLiteral(")"));
    pnl_tglreg->setText(core::formatDateTime(ShortDateFormat(), CDS_idanggota->number("tglreg")));
    pnl_salskr->setText(amountText(CDS_idanggota->number("salskr")));
    pnl_salwjb->setText(amountText(CDS_idanggota->number("salwjb")));
}

void Tfrm_prn_tabungan::ed_nonasbButtonClick() {
    Tfrm_cariNonasb dialog;
    // An accepted dialog (exec returns 1) with at least one result supplies the current row's
    // NONASB. The lookup then runs as if Enter had been pressed.
    if (dialog.exec() == 1 && dialog.cds_carinoNasb->rowCount() > 0) {
        ed_nonasb->setText(dialog.cds_carinoNasb->text("NONASB").trimmed());
        ed_nonasbKeyPress(Qt::Key_Return);
    }
}

void Tfrm_prn_tabungan::rbCoverClick() {
    // The radio buttons sit inside pnl_komp, which a preview disables. The mode therefore cannot
    // change between a preview and Batal.
    const bool cover = rbCover->isChecked();
    pnlTgl->setVisible(!cover);
    pnlBaris->setVisible(!cover);
    // Switching back to transactions disables Cetak until the next preview.
    btnAdd->setEnabled(cover);
    btnPreview->setVisible(!cover);
    btnCancel->setVisible(!cover);
    const int width = cover ? kCoverWidth : kTransWidth;
    Panel1->resize(width, kHeight);
    setFixedSize(width, kHeight);
}

void Tfrm_prn_tabungan::sbPreviewClick() {
    // Start date, end date and member are checked in that order, and each failure focuses its own
    // control.
    if (!tabungan::isDateText(ed_tgl1->text())) {
        ui::messageBox(this, QStringLiteral("Isi Tanggal awal !!!"), kAttention,
                       ui::Icon::Exclamation);
        ed_tgl1->setFocus();
        return;
    }
    if (!tabungan::isDateText(ed_tgl2->text())) {
        ui::messageBox(this, QStringLiteral("Isi Tanggal Akhir !!!"), kAttention,
                       ui::Icon::Exclamation);
        ed_tgl2->setFocus();
        return;
    }
    // The lines belong to the member the panels show, not to an id typed since.
    if (CDS_idanggota->rowCount() == 0) {
        ui::messageBox(this, QStringLiteral("Isi ID.Anggota !!!"), kAttention,
                       ui::Icon::Exclamation);
        ed_nonasb->setFocus();
        return;
    }
    // The id comes from the looked-up row, not from the edit box.
    const QString member = CDS_idanggota->text("nonasb");
    const core::DateTimeValue tgl1 = tabungan::dateOfText(ed_tgl1->text());
    const core::DateTimeValue tgl2 = tabungan::dateOfText(ed_tgl2->text());
    tabungan::PassbookData data(frm_dm->IBTransaction);
    // Opening balances are taken before the movements load, because loadMovements needs them to
    // compute the running balances.
    const tabungan::Opening opening = data.openingBalances(member, tgl1);
    data.loadMovements(*cds_htrn, member, tgl1, tgl2, opening);
    showPreview();
    // After a preview, only Batal, the start-line box and Cetak remain usable, so the printed
    // lines match the previewed member and dates.
    pnl_komp->setEnabled(false);
    btnPreview->setEnabled(false);
    btnCancel->setEnabled(true);
    pnlBaris->setEnabled(true);
    btnAdd->setEnabled(true);
}

void Tfrm_prn_tabungan::btnCancelClick() {
    // Reverses every enable change that sbPreviewClick makes, then clears the preview widget.
    pnl_komp->setEnabled(true);
    btnPreview->setEnabled(true);
    btnCancel->setEnabled(false);
    pnlBaris->setEnabled(false);
    btnAdd->setEnabled(false);
    clearPreview();
}

void Tfrm_prn_tabungan::btnCloseClick() {
    close();
}

void Tfrm_prn_tabungan::showPreview() {
    frPreview1->setReport(frReport.build());
}

void Tfrm_prn_tabungan::clearPreview() {
    frPreview1->clear();
}

bool Tfrm_prn_tabungan::passesPrintChecks() {
    // A cover job needs only a printer; the date and start-line checks apply to transaction jobs
    // alone.
    if (rbTrans->isChecked()) {
        for (ui::DateEdit* date : {ed_tgl1, ed_tgl2}) {
            if (!tabungan::isDateText(date->text())) {
                ui::messageBox(this, QStringLiteral("Tentukan Tanggal !!!"), kWarning,
                               ui::Icon::Exclamation);
                date->setFocus();
                return false;
            }
        }
        // Below line 1 there is no passbook line to start from.
        if (tabungan::startLineOf(ed_baris->value()) < 1) {
            ui::messageBox(this, QStringLiteral("Tentukan Mulai Baris Print..!!"), kWarning,
                           ui::Icon::Exclamation);
            ed_baris->setFocus();
            return false;
        }
    }
    return modbase::printerChosen(this, cb_printer);
}

void Tfrm_prn_tabungan::btnAddClick() {
    // Without a looked-up member, nothing is printed and no message is shown.
    if (CDS_idanggota->rowCount() == 0) return;
    // The confirmation comes before the checks, so a declined print raises no warnings.
    if (!modbase::confirmPrint(this) || !passesPrintChecks()) return;
    const QString printer = cb_printer->currentText();
    QString pdfFile;
    // chooseTarget may fill pdfFile. A false result cancels the job before anything is drawn.
    if (!modbase::chooseTarget(this, printer, &pdfFile)) return;
    if (rbCover->isChecked())
        printCover(printer, pdfFile);
    else
        printLines(printer, pdfFile);
}

void Tfrm_prn_tabungan::printCover(const QString& printer, const QString& pdfFile) {
    ui::PrintJob job(printer, pdfFile);
    tabungan::drawCover(job.canvas(), *CDS_idanggota);
    job.finish();
}

void Tfrm_prn_tabungan::printLines(const QString& printer, const QString& pdfFile) {
    const int startLine = tabungan::startLineOf(ed_baris->value());
    const int rows = cds_htrn->rowCount();
    ui::PrintJob job(printer, pdfFile);
    ui::TextCanvas& canvas = job.canvas();
    // The passbook font is set before linesPerPage, so the canvas's line height reflects that
    // font.
    canvas.setFont(tabungan::kPassbookPoints);
    const int pageLines = tabungan::linesPerPage(canvas, job.settings().passbookLines);
    const tabungan::LineRange range = tabungan::linesToPrint(rows, startLine, pageLines);
    tabungan::drawLines(canvas, *cds_htrn, range);
    job.finish();
    // drawLines leaves the table on the last drawn row, so the current row is reset to the first.
    cds_htrn->setCurrentRow(0);
    // With 100 rows, a start of 60 and 64 lines a page, rows 60 to 64 print. The start box then
    // becomes 65, and the message names rows 65 to 100 for the next page.
    if (range.nextRow > 0) {
        // The page is full: the next "Cetak" goes on with the rest, on the next page.
        ed_baris->setValue(range.nextRow);
        ui::messageBox(this,
                       QStringLiteral("Halaman buku penuh: baris ke-%1 s/d %2 sudah tercetak. "
                                      "Pasang halaman berikutnya, lalu tekan Cetak lagi untuk "
                                      "baris ke-%3 s/d %4.")
                           .arg(range.first)
                           .arg(range.last)
                           .arg(range.nextRow)
                           .arg(rows),
                       QStringLiteral("Informasi"), ui::Icon::Information);
    }
}
