/*
 * Financing card window. An account number, typed or picked in the search dialog, is fetched by
 * the card request. Its fields are formatted into twenty panels through kFields, and Cetak prints
 * the panel texts at fixed spots on card stock. kFields pairs each answer field with a panel
 * member, and shownAs picks that panel's format and alignment from the field name. loaded_ records
 * which account the panels show, and printing requires the typed number to equal it, so a load by
 * Enter or search must come before Cetak.
 */
#include "u_prn_kartupby.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/answer.h"
#include "core/error.h"
#include "core/formats.h"
#include "core/ui/button_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/mem_table.h"
#include "form_controls.h"
#include "requests.h"
#include "u_cariNompyd.h"

namespace {

// How a field's value is formatted and aligned in its panel.
enum class Shown { Text, Date, Plain, Amount, Product };

// A field name in the card answer paired with the panel it fills. The order of kFields fixes both
// the order of panels() and the order of the texts built in loadCard.
struct CardField {
    const char* json;
    QLabel* Tfrm_prn_kartupby::*panel;
};

// The card's fields in the order the panels are filled.
constexpr CardField kFields[] = {
    {"IDANGGOTA", &Tfrm_prn_kartupby::pnl_idanggota}, {"NAMA", &Tfrm_prn_kartupby::pnl_nama},
    {"RUMPUN", &Tfrm_prn_kartupby::pnl_rumpun},       {"DESA", &Tfrm_prn_kartupby::pnl_desa},
    {"KANTOR", &Tfrm_prn_kartupby::pnl_kantor},       {"TGLREG", &Tfrm_prn_kartupby::pnl_tglreg},
    {"TGDROP", &Tfrm_prn_kartupby::pnl_tglcair},      {"TGLANG", &Tfrm_prn_kartupby::pnl_tglang},
    {"TGJTMP", &Tfrm_prn_kartupby::pnl_tgjtmp},       {"TUJUAN", &Tfrm_prn_kartupby::pnl_tujuan},
    {"PYDKE", &Tfrm_prn_kartupby::pnl_pydke},         {"JWAKTU", &Tfrm_prn_kartupby::pnl_jwaktu},
    {"PLAFON", &Tfrm_prn_kartupby::pnl_plafond},      {"MARGIN", &Tfrm_prn_kartupby::pnl_margin},
    {"TOTHUT", &Tfrm_prn_kartupby::pnl_tothut},       {"ANGPKK", &Tfrm_prn_kartupby::pnl_angpkk},
    {"ANGMGN", &Tfrm_prn_kartupby::pnl_angmgn},       {"ANGMGO", &Tfrm_prn_kartupby::pnl_angmgo},
    {"TOTANG", &Tfrm_prn_kartupby::pnl_totang},       {"PRODUK", &Tfrm_prn_kartupby::pnl_nmprod},
};

// Field names in none of the lists, such as IDANGGOTA, NAMA or TUJUAN, fall through to Text.
Shown shownAs(const QString& json) {
    static const QStringList dates{"TGLREG", "TGDROP", "TGLANG", "TGJTMP"};
    static const QStringList plain{"PYDKE", "JWAKTU"};
    static const QStringList amounts{"PLAFON", "MARGIN", "TOTHUT", "ANGPKK",
                                     "ANGMGN", "ANGMGO", "TOTANG"};
    if (dates.contains(json)) return Shown::Date;
    if (plain.contains(json)) return Shown::Plain;
    if (amounts.contains(json)) return Shown::Amount;
    if (json == QLatin1String("PRODUK")) return Shown::Product;
    return Shown::Text;
}

// Text gets a leading space and Product a space on each side, which keeps left-aligned text off
// the panel border. Plain values and dates get no padding.
QString panelText(const core::Answer& value, Shown shown) {
    switch (shown) {
    case Shown::Text:
        return QStringLiteral(" ") + value.text();
    case Shown::Product:
        return QStringLiteral(" ") + value.text() + QStringLiteral(" ");
    case Shown::Plain:
        return value.text();
    case Shown::Date:
        // A date the service leaves empty shows empty.
        return value.text().trimmed().isEmpty()
                   ? QString()
                   : core::formatDateTime(ShortDateFormat(), value.date());
    case Shown::Amount:
        // An amount carries one trailing space, so its right-aligned digits keep off the border.
        return core::formatFloat(QStringLiteral(",0.##"), value.number()) + QStringLiteral(" ");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Amounts align right, dates and plain counts are centred, and text and product align left.
Qt::Alignment alignmentOf(Shown shown) {
    switch (shown) {
    case Shown::Amount:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Shown::Date:
    case Shown::Plain:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Where each text lands on the card stock, in the printer's device units.
constexpr int kLeftX = 230;
// Both columns start at kFirstY, and each row is kStep lower. The tenth left row (index 9) lands
// at 294 + 9 × 32 = 582.
constexpr int kRightX = 850;
constexpr int kFirstY = 294;
constexpr int kStep = 32;
// The right column leaves this much more room above the installment values.
constexpr int kInstallmentGap = 25;

// Title of the warning shown when the typed number differs from the loaded one.
const QString kWarning = QStringLiteral("Peringatan");

} // namespace

// Frameless, with a fixed 705 × 361 size that the control geometry below is laid out against.
Tfrm_prn_kartupby::Tfrm_prn_kartupby() {
    setObjectName("frm_prn_kartupby");
    setWindowTitle(QStringLiteral("Cetak Kartu Pengawasan Angsuran"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(705, 361);
    buildControls();
}

// Lays out the title, the card panel group, the printer row and the three buttons, then wires the
// handlers.
void Tfrm_prn_kartupby::buildControls() {
    Panel11 = modbase::titlePanel(
        this, "Panel11", QStringLiteral("  Cetak Kartu Pengawasan Angsuran"), QRect(0, 0, 705, 24));
    pnl_komp = modbase::groupPanel(this, "pnl_komp", QRect(0, 26, 705, 280));
    pnl_komp->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // Row r sits at y = 8 + 22r. The last row, 11 (TOTAL Angsuran), is at 250, inside the 280-high
    // group.
    constexpr int rowStep = 22;
    constexpr int top = 8;
    ed_nompyd = new ui::ButtonEdit(pnl_komp);
    ed_nompyd->setObjectName("ed_nompyd");
    ed_nompyd->setMaxLength(12);
    ed_nompyd->setGeometry(114, top, 220, 21);
    modbase::labelFor(pnl_komp, "lb_nompyd", QStringLiteral("No.Rekening"), QRect(8, top, 104, 21),
                      ed_nompyd);

    // One panel's placement: the member that receives it, the object names, the caption, and the
    // column and row.
    struct Place {
        QLabel* Tfrm_prn_kartupby::*panel;
        const char* name;
        const char* labelName;
        const char* label;
        int column; // 0 left, 1 right
        int row;
    };
    const Place places[] = {
        {&Tfrm_prn_kartupby::pnl_idanggota, "pnl_idanggota", "lb_idanggota", "ID.Anggota", 0, 1},
        {&Tfrm_prn_kartupby::pnl_nama, "pnl_nama", "lb_nama", "Nama", 0, 2},
        {&Tfrm_prn_kartupby::pnl_rumpun, "pnl_rumpun", "lb_rumpun", "Rumpun", 0, 3},
        {&Tfrm_prn_kartupby::pnl_desa, "pnl_desa", "lb_desa", "Desa", 0, 4},
        {&Tfrm_prn_kartupby::pnl_kantor, "pnl_kantor", "lb_kantor", "Kantor", 0, 5},
        {&Tfrm_prn_kartupby::pnl_tglreg, "pnl_tglreg", "lb_tglreg", "Tgl Registrasi", 0, 6},
        {&Tfrm_prn_kartupby::pnl_tglcair, "pnl_tglcair", "lb_tglcair", "Tgl Pencairan", 0, 7},
        {&Tfrm_prn_kartupby::pnl_tglang, "pnl_tglang", "lb_tglang", "Tgl Mulai Angsur", 0, 8},
        {&Tfrm_prn_kartupby::pnl_tgjtmp, "pnl_tgjtmp", "lb_tgjtmp", "Tgl Jatuh Tempo", 0, 9},
        {&Tfrm_prn_kartupby::pnl_nmprod, "pnl_nmprod", "lb_nmprod", "Produk", 1, 0},
        {&Tfrm_prn_kartupby::pnl_tujuan, "pnl_tujuan", "lb_tujuan", "Tujuan", 1, 1},
        {&Tfrm_prn_kartupby::pnl_pydke, "pnl_pydke", "lb_pydke", "Pembiayaan Ke", 1, 2},
        {&Tfrm_prn_kartupby::pnl_jwaktu, "pnl_jwaktu", "lb_jwaktu", "Pembiayaan Ke", 1, 3},
        {&Tfrm_prn_kartupby::pnl_plafond, "pnl_plafond", "lb_plafond", "Plafond", 1, 4},
        {&Tfrm_prn_kartupby::pnl_margin, "pnl_margin", "lb_margin", "Margin", 1, 5},
        {&Tfrm_prn_kartupby::pnl_tothut, "pnl_tothut", "lb_tothut", "Total Pembiayaan", 1, 6},
        {&Tfrm_prn_kartupby::pnl_angpkk, "pnl_angpkk", "lb_angpkk", "Pokok", 1, 8},
        {&Tfrm_prn_kartupby::pnl_angmgn, "pnl_angmgn", "lb_angmgn", "Margin", 1, 9},
        {&Tfrm_prn_kartupby::pnl_angmgo, "pnl_angmgo", "lb_angmgo", "Minggon", 1, 10},
        {&Tfrm_prn_kartupby::pnl_totang, "pnl_totang", "lb_totang", "TOTAL Angsuran", 1, 11},
    };
    for (const Place& p : places) {
        const int y = top + p.row * rowStep;
        const int labelX = p.column == 0 ? 8 : 360;
        const int panelX = p.column == 0 ? 114 : 474;
        QString json;
        // Finds the panel's answer field so that alignmentOf can use it. Every placed panel
        // appears in kFields; a panel missing from it would keep an empty name and align as Text.
        for (const CardField& f : kFields)
            if (f.panel == p.panel) json = QString::fromLatin1(f.json);
        QLabel* panel = modbase::displayPanel(pnl_komp, p.name, QRect(panelX, y, 220, 21),
                                              alignmentOf(shownAs(json)));
        // Stores the panel through its member pointer, where panels(), loadCard and printing reach
        // it.
        this->*p.panel = panel;
        QLabel* label = modbase::labelFor(pnl_komp, p.labelName, QString::fromUtf8(p.label),
                                          QRect(labelX, y, 110, 21), panel);
        // lb_jwaktu is the only caption kept in a member.
        if (p.panel == &Tfrm_prn_kartupby::pnl_jwaktu) lb_jwaktu = label;
    }
    // Both labels read alike; the panels stay told apart for screen readers.
    pnl_jwaktu->setAccessibleName(QStringLiteral("Jangka Waktu"));
    Label19 = new QLabel(
        QStringLiteral(
            "Angsuran --------------------------------------------------------------------"),
        pnl_komp);
    Label19->setObjectName("Label19");
    // Occupies row 7 of the right column, which places leaves empty between Total Pembiayaan (row
    // 6) and Pokok (row 8).
    Label19->setGeometry(360, top + 7 * rowStep, 334, 21);

    // Left empty here; FormShow fills it each time the window is shown.
    cb_printer = new QComboBox(this);
    cb_printer->setObjectName("cb_printer");
    cb_printer->setGeometry(114, 314, 220, 22);
    modbase::labelFor(this, "lb_printer", QStringLiteral("Printer"), QRect(8, 314, 104, 22),
                      cb_printer);

    btnAdd = modbase::button(this, "btnAdd", QStringLiteral("Cetak"), QStringLiteral("Cetak"),
                             QRect(445, 322, 80, 27));
    btnCancel = modbase::button(this, "btnCancel", QStringLiteral("Batal"), QStringLiteral("Batal"),
                                QRect(530, 322, 80, 27));
    btnClose = modbase::button(this, "btnClose", QStringLiteral("Tutup"),
                               QStringLiteral("keluar dari modul registrasi pembiayaan"),
                               QRect(615, 322, 80, 27));
    // Both buttons become enabled only after a load succeeds. Batal does not disable them again.
    btnAdd->setEnabled(false);
    btnCancel->setEnabled(false);

    // Enter in the number box takes the same path as the key handler, which does its own guarding.
    connect(ed_nompyd, &QLineEdit::returnPressed, this,
            [this] { ed_nompydKeyPress(Qt::Key_Return); });
    connect(ed_nompyd, &ui::ButtonEdit::buttonClicked, this,
            [this] { ui::guarded(this, [&] { ed_nompydButtonClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { btnCancelClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { btnAddClick(); }); });
    // Closing needs no guard, so it connects directly.
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_prn_kartupby::btnCloseClick);
}

// Collects the panels in kFields order, which is the order loadCard builds its texts in.
QList<QLabel*> Tfrm_prn_kartupby::panels() const {
    QList<QLabel*> list;
    for (const CardField& f : kFields)
        list << this->*f.panel;
    return list;
}

// The base class handles the show first; then the printer list is refilled on every show.
void Tfrm_prn_kartupby::showEvent(QShowEvent* event) {
    Tfrm_master::showEvent(event);
    FormShow();
}

void Tfrm_prn_kartupby::FormShow() {
    modbase::fillPrinters(cb_printer);
}

// The focus move is queued and false is returned, so the key still reaches the focused control.
bool Tfrm_prn_kartupby::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ui::focusNextQueued(this);
    return false;
}

// Keys other than Return and Enter do nothing. If loadCard throws, the guarded block ends before
// the buttons are enabled.
void Tfrm_prn_kartupby::ed_nompydKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    ui::guarded(this, [&] {
        const QString namadb = kartupby::namadbFromIni();
        loadCard(namadb, ed_nompyd->text());
        btnAdd->setEnabled(true);
        btnCancel->setEnabled(true);
    });
}

// The answer must be a non-empty array, and only its first element is used. All twenty texts are
// built before any panel is set, so a field that fails to read leaves the panels empty rather than
// half-filled.
void Tfrm_prn_kartupby::loadCard(const QString& namadb, const QString& nompyd) {
    // Whatever fails below leaves no card on screen that another number could be printed with.
    clearPanels();
    const core::Answer answer =
        kartupby::request(kartupby::kCardPath, kartupby::cardPairs(namadb, nompyd));
    if (!answer.isArray() || answer.count() == 0)
        throw core::Error(QStringLiteral("No.Rekening \"%1\" tidak ditemukan.").arg(nompyd));
    const core::Answer card = answer.child(0);
    QStringList texts;
    for (const CardField& f : kFields) {
        const QString json = QString::fromLatin1(f.json);
        texts << panelText(card.field(json), shownAs(json));
    }
    const QList<QLabel*> all = panels();
    for (int i = 0; i < all.size(); ++i)
        all[i]->setText(texts[i]);
    // loaded_ is set only after every panel has its text, so it names an account only when that
    // account's card is fully shown.
    loaded_ = nompyd;
}

void Tfrm_prn_kartupby::clearPanels() {
    for (QLabel* panel : panels())
        panel->clear();
    loaded_.clear();
}

void Tfrm_prn_kartupby::ed_nompydButtonClick() {
    // A fresh modal search. Result 1 is acceptance, and the row check keeps an empty list from
    // being read.
    Tfrm_cariNompyd dialog;
    if (dialog.exec() == 1 && dialog.RxMemCariNompyd->rowCount() > 0) {
        ed_nompyd->setText(dialog.RxMemCariNompyd->text(QStringLiteral("nompyd")).trimmed());
        // A picked account is loaded exactly as if Enter had been pressed on it.
        ed_nompydKeyPress(Qt::Key_Return);
    }
}

// Clears the panels, loaded_ and the typed number. The buttons stay as they are.
void Tfrm_prn_kartupby::btnCancelClick() {
    clearPanels();
    ed_nompyd->clear();
}

void Tfrm_prn_kartupby::btnCloseClick() {
    close();
}

// The comparison with loaded_ is exact. loadCard stored the text as it was typed, or trimmed when
// it came from the search.
void Tfrm_prn_kartupby::btnAddClick() {
    const QString nompyd = ed_nompyd->text();
    if (nompyd.isEmpty()) return;
    // The panels belong to the account last loaded; another number typed since would be
    // printed with that account's data.
    if (nompyd != loaded_) {
        ui::messageBox(this,
                       QStringLiteral("Kartu No.Rekening %1 belum ditampilkan, tekan Enter "
                                      "untuk menampilkannya ..!!")
                           .arg(nompyd.trimmed()),
                       kWarning, ui::Icon::Exclamation);
        ed_nompyd->setFocus();
        return;
    }
    // Printing stops if the user declines, no printer is chosen or no target is picked;
    // chooseTarget may set pdfFile.
    if (!modbase::confirmPrint(this) || !modbase::printerChosen(this, cb_printer)) return;
    const QString printer = cb_printer->currentText();
    QString pdfFile;
    if (!modbase::chooseTarget(this, printer, &pdfFile)) return;

    ui::PrintJob job(printer, pdfFile);
    ui::TextCanvas& canvas = job.canvas();
    // Every card text is written at size 10.
    canvas.setFont(10);
    // The product name goes above both columns, at y 230 in the right column.
    canvas.textOut(kRightX, 230, pnl_nmprod->text());
    // The left column lists the account number followed by nine panels, giving ten rows from y 294
    // to 582.
    const QStringList left{nompyd,
                           pnl_idanggota->text().trimmed(),
                           pnl_nama->text().trimmed(),
                           pnl_rumpun->text().trimmed(),
                           pnl_desa->text().trimmed(),
                           pnl_kantor->text().trimmed(),
                           pnl_tglreg->text().trimmed(),
                           pnl_tglcair->text().trimmed(),
                           pnl_tglang->text().trimmed(),
                           pnl_tgjtmp->text()};
    for (int i = 0; i < left.size(); ++i)
        canvas.textOut(kLeftX, kFirstY + i * kStep, left[i]);
    const QList<QLabel*> financing{pnl_tujuan,  pnl_pydke,  pnl_jwaktu,
                                   pnl_plafond, pnl_margin, pnl_tothut};
    int y = kFirstY;
    for (QLabel* panel : financing) {
        canvas.textOut(kRightX, y, panel->text().trimmed());
        y += kStep;
    }
    // The six financing rows end with y at 294 + 6 × 32 = 486. The gap moves Pokok to 511, and
    // Margin, Minggon and TOTAL follow at 543, 575 and 607.
    y += kInstallmentGap;
    for (QLabel* panel : {pnl_angpkk, pnl_angmgn, pnl_angmgo, pnl_totang}) {
        canvas.textOut(kRightX, y, panel->text().trimmed());
        y += kStep;
    }
    // The job is sent only after every text has been placed on the canvas.
    job.finish();
}
