/*
 * Entry window for one group's member transactions. The header picks a village, group, officer and
 * date; Transaksi loads that group's member rows from the web service into an EntryGrid inside a
 * scroll box; Simpan posts the master record, every member line and a completion request. Each
 * cell change goes through the core::entry rules held in rules_, and their outcome is written back
 * to the row's cells with signals blocked, with any notices shown and the footer totals refreshed.
 * Rows keeps the service's answer, rules_ the values the rules work on, and remarks_ each row's
 * remark; loadRows replaces all three together. The list window can preset the header and call
 * pressTransaksi before showing this window.
 */
#include "u_inp_trans.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "core/formats.h"
#include "core/save_runner.h"
#include "core/ui/accessible.h"
#include "core/ui/amount_edit.h"
#include "core/ui/answer_table.h"
#include "core/ui/date_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "core/ui/typing_limit.h"
#include "core/ui/upper_case.h"
#include "form_controls.h"
#include "requests.h"
#include "u_daftar_set_mast.h"
#include "u_ketera.h"
#include "window_parts.h"

namespace {

const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 128, 0);
const QColor kFooter(128, 255, 128);
const QString kZero = QStringLiteral("0 ");

QLabel* caption(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// The label may be null. In that case the caller sets the accessible name and buddy itself, as it
// does for lk_desa and lk_majelis on pnl_mast.
ui::LookupCombo* lookup(QWidget* parent, const char* name, QLabel* label, ui::MemTable* table,
                        const QString& key, const QStringList& display, int rows,
                        const QRect& geometry) {
    auto* combo = new ui::LookupCombo(parent);
    combo->setObjectName(name);
    if (label) {
        label->setBuddy(combo);
        combo->setAccessibleName(label->text());
    }
    combo->setTable(table);
    combo->setKeyField(key);
    combo->setDisplayFields(display, QStringLiteral("<"));
    combo->setDisplayIndex(1);
    combo->setDropDownCount(rows);
    combo->setDropDownWidth(400);
    combo->setGeometry(geometry);
    return combo;
}

// The icon comes from the current style's standard pixmaps. autoDefault is off, so a focused
// button does not become the default that an Enter presses.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    QStyle::StandardPixmap picture, const QRect& geometry) {
    auto* b = new QPushButton(parent->style()->standardIcon(picture), text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}

// The grid's scroll box takes no key of its own: an arrow that a cell passes on moves
// the focus (the window's key handler), and the focus carries the view with it.
class NoKeyScrolling : public QObject {
  public:
    using QObject::QObject;
    // Installed on ScrollBox itself. Returning true swallows the eight navigation keys so the
    // scroll area never scrolls by them; every other event and key passes on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

Tfrm_inp_trans::Tfrm_inp_trans(QWidget* parent) : Tfrm_master(parent) {
    setObjectName("frm_inp_trans");
    setWindowTitle(QStringLiteral("Input Transaksi"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(1185, 569);
    // Every control lies on one panel that fills the window. The builders place them in
    // window coordinates; the panel takes them over once they are built.
    Panel15 = new QFrame(this);
    Panel15->setObjectName("Panel15");
    Panel15->setGeometry(rect());
    buildControls();
    // Reparenting hides a widget, so each child is shown again unless it was hidden on purpose.
    // isHidden together with WA_WState_ExplicitShowHide marks an explicit hide, such as
    // ScrollBox's, which therefore stays hidden. Panel15 itself and any separate windows are
    // skipped.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == Panel15 || child->isWindow()) continue;
        const bool hidden =
            child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
        child->setParent(Panel15);
        if (!hidden) child->show();
    }
    // Runs once every control is on its final parent.
    FormCreate();
}

Tfrm_inp_trans::~Tfrm_inp_trans() = default;

// Group rows depend on the village and load with each village change. Villages, officers and
// attendance codes load once, in FormCreate.
void Tfrm_inp_trans::buildControls() {
    RxMemDesa = ent::parts::villageTable(this);
    RxMemRumpun = new ui::MemTable({{QStringLiteral("idmajelis"), ui::FieldType::Text, 8},
                                    {QStringLiteral("namamajelis"), ui::FieldType::Text, 30}},
                                   this);
    RxMemRumpun->setObjectName("RxMemRumpun");
    RxMemKas = new ui::MemTable({{QStringLiteral("kdtelr"), ui::FieldType::Text, 8},
                                 {QStringLiteral("nmtelr"), ui::FieldType::Text, 30}},
                                this);
    RxMemKas->setObjectName("RxMemKas");
    RxMem_absen = new ui::MemTable({{QStringLiteral("kode"), ui::FieldType::Text, 1},
                                    {QStringLiteral("ketera"), ui::FieldType::Text, 50}},
                                   this);
    RxMem_absen->setObjectName("RxMem_absen");

    // Built on its panel at once: its style sheet takes the font of the parent it has.
    Panel11 = modbase::titlePanel(Panel15, "Panel11",
                                  QStringLiteral("  Input Transaksi Setoran Anggota Kelompok"),
                                  QRect(0, 0, 1176, 22));

    Label16 = caption(this, "Label16", QStringLiteral("Rembug"), QRect(8, 29, 70, 21));
    pnl_mast = new QFrame(this);
    pnl_mast->setObjectName("pnl_mast");
    pnl_mast->setGeometry(80, 27, 400, 25);
    // Village and group share pnl_mast, so setEditMode locks both with a single call while rows
    // are being edited.
    lk_desa =
        lookup(pnl_mast, "lk_desa", nullptr, RxMemDesa, QStringLiteral("iddesa"),
               {QStringLiteral("iddesa"), QStringLiteral("namadesa")}, 15, QRect(0, 1, 175, 23));
    lk_desa->setAccessibleName(QStringLiteral("Desa"));
    Label16->setBuddy(lk_desa);
    lk_majelis = lookup(pnl_mast, "lk_majelis", nullptr, RxMemRumpun, QStringLiteral("idmajelis"),
                        {QStringLiteral("idmajelis"), QStringLiteral("namamajelis")}, 15,
                        QRect(180, 1, 218, 23));
    lk_majelis->setAccessibleName(QStringLiteral("Rembug"));
    // Each village change reloads the group table that lk_majelis draws from.
    connect(lk_desa, &ui::LookupCombo::changed, this, &Tfrm_inp_trans::lk_desaChange);

    Label17 = caption(this, "Label17", QStringLiteral("Kas Petugas"), QRect(8, 53, 70, 21));
    lk_Petugas =
        lookup(this, "lk_Petugas", Label17, RxMemKas, QStringLiteral("kdtelr"),
               {QStringLiteral("kdtelr"), QStringLiteral("nmtelr")}, 10, QRect(80, 52, 175, 23));
    lk_Petugas->setDropDownAlignRight(true);

    Label2 = caption(this, "Label2", QStringLiteral("Tanggal"), QRect(262, 53, 50, 21));
    ed_tglbyr = new ui::DateEdit(this);
    ed_tglbyr->setObjectName("ed_tglbyr");
    ed_tglbyr->setGeometry(315, 53, 110, 21);
    Label2->setBuddy(ed_tglbyr);
    ed_tglbyr->setAccessibleName(Label2->text());

    Label3 = caption(this, "Label3", QStringLiteral("No.Transaksi"), QRect(490, 29, 75, 21));
    ed_notran = new QLineEdit(this);
    ed_notran->setObjectName("ed_notran");
    // Read-only: the number comes either from the list's row or from the service during a new
    // save.
    ed_notran->setReadOnly(true);
    ed_notran->setMaxLength(15);
    ed_notran->setGeometry(568, 29, 120, 21);
    ent::parts::setFill(ed_notran, ent::faceColour());
    Label3->setBuddy(ed_notran);
    ed_notran->setAccessibleName(Label3->text());
    Label11 = caption(this, "Label11", QStringLiteral("No.Ref"), QRect(490, 53, 75, 21));
    // Ten characters typed; a longer reference preset from the list stays whole.
    ed_norefs = new ui::LimitedEdit(10, this);
    ed_norefs->setObjectName("ed_norefs");
    ed_norefs->setGeometry(568, 53, 120, 21);
    Label11->setBuddy(ed_norefs);
    ed_norefs->setAccessibleName(Label11->text());
    ui::keepUpperCase(ed_notran);
    ui::keepUpperCase(ed_norefs);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 50);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(695, 25, 485, 10);
    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel3->setGeometry(695, 37, 485, 38);
    // Four buttons on Panel3, each 116 wide, at x 4, 124, 244 and 364.
    btnAdd =
        button(Panel3, "btnAdd", QStringLiteral("Transaksi"), QStringLiteral("tambah record baru"),
               QStyle::SP_FileDialogNewFolder, QRect(4, 4, 116, 30));
    btnSave = button(Panel3, "btnSave", QStringLiteral("Simpan"), QStringLiteral("simpan data"),
                     QStyle::SP_DialogSaveButton, QRect(124, 4, 116, 30));
    btnCancel =
        button(Panel3, "btnCancel", QStringLiteral("Batal"), QStringLiteral("batal perubahan data"),
               QStyle::SP_DialogCancelButton, QRect(244, 4, 116, 30));
    btnClose = button(Panel3, "btnClose", QStringLiteral("Tutup"),
                      QStringLiteral("keluar dari modul registrasi pembiayaan"),
                      QStyle::SP_DialogCloseButton, QRect(364, 4, 116, 30));
    connect(btnAdd, &QPushButton::clicked, this, &Tfrm_inp_trans::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_inp_trans::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &Tfrm_inp_trans::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_inp_trans::btnCloseClick);

    buildHeading();

    // content_ keeps a fixed width and is resized to the grid's height after each load
    // (widgetResizable is off), so the box only scrolls up and down over the rows. The box stays
    // hidden until rows load.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setAccessibleName(QStringLiteral("Anggota"));
    ScrollBox->setGeometry(6, 117, 1174, 413);
    ScrollBox->setFrameShape(QFrame::Box);
    ScrollBox->setLineWidth(1);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->setWidgetResizable(false);
    content_ = new QWidget;
    content_->setObjectName("ScrollBoxContent");
    content_->resize(1172, 0);
    ScrollBox->setWidget(content_);
    // Both the viewport and the content are filled, so no other colour shows below short content.
    for (QWidget* area : {ScrollBox->viewport(), content_}) {
        ent::parts::setFill(area, ent::faceColour());
        area->setAutoFillBackground(true);
    }
    ScrollBox->installEventFilter(new NoKeyScrolling(ScrollBox));
    // Never sideways: the columns stay under their heads (the vertical bar narrows the
    // view below the rows' width, and bringing a cell into view would shift them).
    QScrollBar* across = ScrollBox->horizontalScrollBar();
    connect(across, &QScrollBar::valueChanged, across, [across](int value) {
        if (value != 0) across->setValue(0);
    });
    ScrollBox->hide();
    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(6, 117, 1174, 413);
    // Shape1 has the same rectangle as ScrollBox and sits behind it, drawing the frame while the
    // box is hidden.
    Shape1->lower();
    // The grid builds its rows inside content_. Amount edits and the Droping box both reach
    // onCellChanged; for the box the column is always ckdroping.
    grid_ = new ent::EntryGrid(content_, RxMem_absen, this);
    connect(grid_, &ent::EntryGrid::amountChanged, this, &Tfrm_inp_trans::onCellChanged);
    connect(grid_, &ent::EntryGrid::dropingClicked, this,
            [this](int row) { onCellChanged(row, ent::ckdroping); });
    connect(grid_, &ent::EntryGrid::cellEntered, this, &Tfrm_inp_trans::onKlikComp);
    connect(grid_, &ent::EntryGrid::remarkClicked, this, &Tfrm_inp_trans::onChageKetera);
    // ckDropAll and lk_absens were created in buildHeading, which ran above, so they exist by the
    // time these connections are made.
    connect(ckDropAll, &QCheckBox::clicked, this, &Tfrm_inp_trans::ckDropAllClick);
    connect(lk_absens, &ui::LookupCombo::changed, this, &Tfrm_inp_trans::lk_absensChange);

    buildFooter();
}

void Tfrm_inp_trans::buildHeading() {
    using ent::parts::panel;
    struct Head {
        const char* name;
        const char* text;
        int left, width;
        bool tall;
    };
    const Head heads[] = {{"Panel4", "No", 6, 25, true},
                          {"Panel25", "ID.Anggota", 30, 72, true},
                          {"Panel5", "Nama", 102, 146, true},
                          {"Panel10", "Droping", 248, 70, true},
                          {"Panel6", "PENYETORAN", 317, 427, false},
                          {"Panel22", "S.Pkk", 317, 45, false},
                          {"Panel7", "Angsuran", 361, 87, false},
                          {"Panel18", "Tab.Skr", 446, 50, false},
                          {"Panel20", "4 %", 496, 50, false},
                          {"Panel24", "Kebajikan", 545, 50, false},
                          {"Panel26", "Asuransi", 595, 50, false},
                          {"Panel8", "Buku", 645, 50, false},
                          {"Panel14", "Tab.BRC", 694, 50, false},
                          {"Panel16", "PENARIKAN", 743, 248, false},
                          {"Panel2", "Tab.Skr", 743, 50, false},
                          {"Panel17", "4%", 792, 50, false},
                          {"Panel9", "Minggon", 841, 50, false},
                          {"Panel21", "S.Pkk", 891, 50, false},
                          {"Panel27", "Tab.BRC", 940, 50, false},
                          {"Panel23", "Muqasah", 989, 50, true},
                          {"Panel13", "TOTAL", 1038, 64, true},
                          {"Panel1", "Absen", 1102, 40, false},
                          {"Panel19", "Ket", 1141, 40, true}};
    // Tall heads span both heading lines (y 77, 41 high). The three group heads PENYETORAN,
    // PENARIKAN and Absen take the top line (y 77, 21 high). Every other head takes the lower line
    // (y 97). For example, PENYETORAN covers x 317 to 744, above S.Pkk through Tab.BRC.
    for (const Head& h : heads) {
        const bool upper = QByteArray(h.text) == "PENYETORAN" ||
                           QByteArray(h.text) == "PENARIKAN" || QByteArray(h.text) == "Absen";
        const int top = (h.tall || upper) ? 77 : 97;
        const int height = h.tall ? 41 : 21;
        QLabel* p =
            panel(this, h.name, QString::fromLatin1(h.text), QRect(h.left, top, h.width, height),
                  QByteArray(h.name) == "Panel13" ? kGreen : kOlive, Qt::white);
        // The Droping head keeps its caption at the top and holds ckDropAll at x 27 below it.
        if (QByteArray(h.name) == "Panel10") {
            p->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            ckDropAll = new QCheckBox(p);
            ckDropAll->setObjectName("ckDropAll");
            ckDropAll->setAccessibleName(QStringLiteral("Droping"));
            ckDropAll->setGeometry(27, 20, 16, 16);
        }
    }
    // Sits under the Absen head at y 97. Choosing a code here applies it to every row.
    lk_absens = new ui::LookupCombo(this);
    lk_absens->setObjectName("lk_absens");
    lk_absens->setAccessibleName(QStringLiteral("Absen"));
    lk_absens->setTable(RxMem_absen);
    lk_absens->setKeyField(QStringLiteral("kode"));
    lk_absens->setDisplayFields({QStringLiteral("kode"), QStringLiteral("ketera")});
    lk_absens->setEmptyText(QStringLiteral(" "));
    lk_absens->setDropDownCount(8);
    lk_absens->setDropDownWidth(80);
    lk_absens->setGeometry(1102, 97, 40, 21);
}

void Tfrm_inp_trans::buildFooter() {
    using ent::parts::panel;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Clicking the panel recomputes every footer total from rules_.
    auto* sum = new ui::ClickPanel(QStringLiteral("Total "), this);
    sum->setObjectName("pnl_sum");
    sum->setFrameShape(QFrame::Box);
    sum->setAlignment(right);
    sum->setGeometry(6, 529, 243, 35);
    ent::parts::setFill(sum, Qt::white);
    sum->setAutoFillBackground(true);
    sum->setCursor(Qt::PointingHandCursor);
    sum->setActsAsButton(QStringLiteral("Hitung Total"));
    connect(sum, &ui::ClickPanel::clicked, this,
            [this] { ui::guarded(this, [&] { pnl_sumClick(); }); });
    pnl_sum = sum;
    struct Foot {
        QLabel** panel;
        const char* name;
        int left, width, height;
        ent::Col under; // the column it adds up, for screen readers
    };
    const Foot feet[] = {{&pnl_totdrp, "pnl_totdrp", 248, 70, 35, ent::ckdroping},
                         {&pnl_totpkk, "pnl_totpkk", 317, 45, 18, ent::crepkk},
                         {&pnl_totang, "pnl_totang", 361, 87, 18, ent::totang},
                         {&pnl_totskr, "pnl_totskr", 447, 50, 18, ent::creskr},
                         {&pnl_tot4pr, "pnl_tot4pr", 496, 50, 18, ent::cre4pr},
                         {&pnl_totkbj, "pnl_totkbj", 545, 50, 18, ent::crekbj},
                         {&pnl_totdpp, "pnl_totdpp", 594, 52, 18, ent::credpp},
                         {&pnl_totbuk, "pnl_totbuk", 645, 50, 18, ent::crebuk},
                         {&pnl_totbrc, "pnl_totbrc", 694, 50, 18, ent::crebrc},
                         {&pnl_totdskr, "pnl_totdskr", 743, 50, 18, ent::debskr},
                         {&pnl_totd4pr, "pnl_totd4pr", 792, 50, 18, ent::deb4pr},
                         {&pnl_totdmgo, "pnl_totdmgo", 841, 50, 18, ent::debmgo},
                         {&pnl_totdpkk, "pnl_totdpkk", 890, 50, 18, ent::debpkk},
                         {&pnl_totdbrc, "pnl_totdbrc", 939, 50, 18, ent::debbrc},
                         {&pnl_totdmqs, "pnl_totdmqs", 988, 51, 18, ent::debmqs},
                         {&pnl_totaltran, "pnl_totaltran", 1038, 64, 35, ent::totset}};
    // Per-column totals are 18 high on the upper footer line; Droping and TOTAL are 35 high and
    // span both lines. Each total is named for screen readers as "Total" plus its column, except
    // the TOTAL column, whose spoken name is used alone.
    for (const Foot& f : feet) {
        *f.panel = panel(this, f.name, kZero, QRect(f.left, 529, f.width, f.height), kFooter,
                         Qt::black, right);
        ui::showsValue(*f.panel, f.under == ent::totset
                                     ? ent::spokenColumn(f.under)
                                     : QStringLiteral("Total ") + ent::spokenColumn(f.under));
    }
    // A blank filler under the Absen and Ket columns.
    Panel41 = panel(this, "Panel41", QString(), QRect(1101, 529, 79, 35), Qt::white, Qt::black);
    // The setoran and penarikan sums sit on the lower line (y 546), each as wide as its group's
    // heads: 427 and 296.
    pnl_totcre = panel(this, "pnl_totcre", kZero, QRect(317, 546, 427, 18), kFooter, Qt::black);
    ui::showsValue(pnl_totcre, QStringLiteral("Total setoran"));
    pnl_totdeb = panel(this, "pnl_totdeb", kZero, QRect(743, 546, 296, 18), kFooter, Qt::black);
    ui::showsValue(pnl_totdeb, QStringLiteral("Total penarikan"));
    // showFooter finds each label by the panel name the rules give, so every total's object name
    // has to match a name from core::entry::Footer.
    for (QLabel* total : footerTotals())
        footerByName_.insert(total->objectName(), total);
}

// Lists the eighteen total labels: the sixteen built from feet plus the two group sums. clearRows
// resets them together.
QList<QLabel*> Tfrm_inp_trans::footerTotals() const {
    return {pnl_totdrp,  pnl_totpkk,  pnl_totang,  pnl_totskr,    pnl_tot4pr,  pnl_totkbj,
            pnl_totdpp,  pnl_totbuk,  pnl_totbrc,  pnl_totdskr,   pnl_totd4pr, pnl_totdmgo,
            pnl_totdpkk, pnl_totdbrc, pnl_totdmqs, pnl_totaltran, pnl_totcre,  pnl_totdeb};
}

// Tab order and edit mode are set before loading, so a load that fails still leaves the header
// editable. Groups are not loaded here, because they need a village.
void Tfrm_inp_trans::FormCreate() {
    setTabOrders();
    setEditMode(false);
    ui::guarded(this, [&] {
        loadDesa();
        loadKas();
        loadAbsen();
    });
}

void Tfrm_inp_trans::loadDesa() {
    ui::fillFromAnswer(*RxMemDesa, ent::fetchJson(ent::path::setDesa));
}

void Tfrm_inp_trans::loadRumpun(const QString& village) {
    ui::fillFromAnswer(*RxMemRumpun,
                       ent::fetchJson(ent::path::setRumpun, {{QStringLiteral("iddesa"), village}}));
}

void Tfrm_inp_trans::loadKas() {
    ui::fillFromAnswer(*RxMemKas, ent::fetchJson(ent::path::setKas));
}

void Tfrm_inp_trans::loadAbsen() {
    ui::fillFromAnswer(*RxMem_absen, ent::fetchJson(ent::path::setAbsen));
}

// While presetVillage runs, an error is stored instead of going through guarded, so presetVillage
// can throw it to its caller. A change the user makes is handled as usual.
void Tfrm_inp_trans::lk_desaChange() {
    if (presetting_) {
        try {
            loadRumpun(lk_desa->keyValue());
        } catch (...) {
            presetError_ = std::current_exception();
        }
        return;
    }
    ui::guarded(this, [&] { loadRumpun(lk_desa->keyValue()); });
}

// The flag is raised only around setKeyValue, so only a change raised during that call is caught.
// The error is reset before the call, and exchange clears the stored error as it is rethrown, so
// the next preset starts clean.
void Tfrm_inp_trans::presetVillage(const QString& key) {
    presetting_ = true;
    presetError_ = nullptr;
    lk_desa->setKeyValue(key);
    presetting_ = false;
    if (presetError_) std::rethrow_exception(std::exchange(presetError_, nullptr));
}

bool Tfrm_inp_trans::isDateText(const QString& text) {
    return ui::DateEdit::isDateText(text);
}

// Checks run in order, and only the first failure is reported. For example, with a village set but
// no group, "Tentukan Rumpun !!!" appears and the focus goes to lk_majelis; the officer and date
// are not checked.
bool Tfrm_inp_trans::checkHeader() {
    struct Check {
        bool passes;
        const char* message;
        QWidget* focus;
    };
    const Check checks[] = {
        {!lk_desa->keyValue().isEmpty(), "Tentukan Desa !!!", lk_desa},
        {!lk_majelis->keyValue().isEmpty(), "Tentukan Rumpun !!!", lk_majelis},
        {!lk_Petugas->keyValue().isEmpty(), "Tentukan Nama Petugas !!!", lk_Petugas},
        {isDateText(ed_tglbyr->text()), "Tentukan Tanggal Dgn Format dd/mm/yyyy !!!", ed_tglbyr}};
    for (const Check& check : checks) {
        if (check.passes) continue;
        ui::messageBox(this, QString::fromLatin1(check.message), QStringLiteral("Perhatian"),
                       ui::Icon::Exclamation);
        check.focus->setFocus();
        return false;
    }
    return true;
}

// The button's path goes through guarded; pressTransaksi does not, so an exception reaches the
// list window, which runs it inside its own guarded handler.
void Tfrm_inp_trans::btnAddClick() {
    ui::guarded(this, [&] { transaksi(); });
}

void Tfrm_inp_trans::pressTransaksi() {
    transaksi();
}

// checkHeader has accepted the date text, so date() is dereferenced only after that check. Rows
// load before edit mode is switched on, so a failed load leaves the header editable. An empty
// number means a new transaction (I); a preset number means a change (E).
void Tfrm_inp_trans::transaksi() {
    if (!checkHeader()) return;
    ui::BusyCursor busy;
    const QString notran = ed_notran->text();
    const QString day = ent::dateText(*ed_tglbyr->date());
    loadRows(lk_desa->keyValue(), lk_majelis->keyValue(), notran, day);
    setEditMode(true);
    Mode = notran.isEmpty() ? QStringLiteral("I") : QStringLiteral("E");
    pnl_sumClick();
    focusFirstCell();
}

// Cells are direct children of content_; ckDropAll and lk_absens also count as part of the grid.
bool Tfrm_inp_trans::inGrid(const QWidget* control) const {
    return control &&
           (control->parentWidget() == content_ || control == ckDropAll || control == lk_absens);
}

QWidget* Tfrm_inp_trans::firstCell() const {
    // The window may not be shown yet (the list's "Ubah"): a cell counts unless it was
    // hidden itself.
    for (QWidget* control : tabChain())
        if (control->parentWidget() == content_ && control->isEnabled() && !control->isHidden() &&
            (control->focusPolicy() & Qt::TabFocus))
            return control;
    return nullptr;
}

void Tfrm_inp_trans::focusFirstCell() {
    // "Transaksi" is disabled now: left alone, the focus would pass to the next button
    // ("Tutup"), and the Enter that walks the grid would press it.
    QWidget* first = firstCell();
    (first ? first : static_cast<QWidget*>(ckDropAll))->setFocus(Qt::OtherFocusReason);
}

// The request is sent first. Rows, rules_ and remarks_ are replaced only after grid_->load
// returns, so a load that throws leaves all three matching the grid as it was.
void Tfrm_inp_trans::loadRows(const QString& iddesa, const QString& idmajelis,
                              const QString& notran, const QString& tgltra) {
    ScrollBox->hide();
    const core::Answer rows =
        ent::fetchJson(ent::path::setInptran, {{QStringLiteral("iddesa"), iddesa},
                                               {QStringLiteral("idmajelis"), idmajelis},
                                               {QStringLiteral("notran"), notran},
                                               {QStringLiteral("tgltra"), tgltra}});
    std::vector<core::entry::Row> values = core::entry::rowsOf(rows);
    QStringList remarks;
    for (int i = 0; i < rows.count(); ++i)
        remarks << rows.child(i).field(QStringLiteral("KETERA")).text();
    // Fills the rows an earlier load built; a value that cannot be read leaves them as
    // they were.
    grid_->load(rows, ProgressBar);
    Rows = rows;
    rules_ = std::move(values);
    remarks_ = std::move(remarks);
    // content_ takes exactly the grid's height, so the scroll range ends at the last row.
    content_->resize(1172, grid_->contentHeight());
    setTabOrders();
    // The row the keyboard starts in (focusFirstCell) takes its colour before the grid
    // is shown, rather than once its cells were painted.
    if (QWidget* first = firstCell()) grid_->highlight(grid_->rowOf(first));
    // Every load starts at the top of the list.
    ScrollBox->verticalScrollBar()->setValue(0);
    ScrollBox->show();
}

// Discards the loaded rows without sending anything to the service.
void Tfrm_inp_trans::btnCancelClick() {
    ui::guarded(this, [&] {
        clearRows();
        setEditMode(false);
        lk_majelis->setFocus(Qt::OtherFocusReason); // the next group, as after a save
    });
}

// ScrollBox is hidden before the grid is cleared. The village is kept and the group, the numbers
// and all eighteen totals are reset, so the next group of the same village can be picked at once.
// Tool tips are removed along with the values.
void Tfrm_inp_trans::clearRows() {
    ScrollBox->hide();
    grid_->clear(ProgressBar);
    content_->resize(1172, 0);
    lk_majelis->setKeyValue(QString());
    ed_norefs->clear();
    ed_notran->clear();
    for (QLabel* total : footerTotals()) {
        total->setText(kZero);
        total->setToolTip(QString());
    }
}

// After the header, the buttons and ckDropAll, the chain runs column by column through tabColumns,
// covering every row of one column before the next. The two Tab.BRC cells follow row by row, then
// the remaining header controls.
QList<QWidget*> Tfrm_inp_trans::tabChain() const {
    QList<QWidget*> chain = {lk_desa, lk_majelis, btnAdd, btnSave, btnCancel, btnClose, ckDropAll};
    for (ent::Col col : ent::tabColumns())
        for (int row = 0; row < grid_->rowCount(); ++row)
            chain << grid_->cell(row, col);
    for (int row = 0; row < grid_->rowCount(); ++row)
        chain << grid_->cell(row, ent::crebrc) << grid_->cell(row, ent::debbrc);
    chain << lk_absens << lk_Petugas << ed_notran << ed_norefs << ed_tglbyr;
    return chain;
}

void Tfrm_inp_trans::setTabOrders() {
    // The count cell is enabled only for members whose STSPYD is "1", and each row's total is
    // refreshed from rules_. Both happen on every call, even when the tab order is left as it is.
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const bool running =
            Rows.child(row).field(QStringLiteral("STSPYD")).text() == QStringLiteral("1");
        grid_->setCellEnabled(row, ent::conang, running);
        grid_->row(row).label(ent::totset)->setText(rowTotal(row));
    }
    // The order runs through every row built: the keyboard passes over the rows left
    // hidden by a smaller group, so it is set again only for rows built since.
    if (grid_->builtRows() <= chainRows_) return;
    const QList<QWidget*> chain = tabChain();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    chainRows_ = grid_->builtRows();
}

// Editing locks the header, the group lookup and Transaksi, and enables Simpan, Batal, the
// all-rows attendance lookup and the drop-all box; false reverses each setting.
void Tfrm_inp_trans::setEditMode(bool editing) {
    pnl_mast->setEnabled(!editing);
    btnAdd->setEnabled(!editing);
    btnCancel->setEnabled(editing);
    btnSave->setEnabled(editing);
    lk_absens->setEnabled(editing);
    ckDropAll->setEnabled(editing);
}

QString Tfrm_inp_trans::rowTotal(int row) const {
    // Reads rules_ by row with at(), so rules_ must already hold that row; loadRows replaces it
    // together with Rows.
    return core::entry::rowTotal(rules_.at(size_t(row)).values);
}

void Tfrm_inp_trans::pnl_sumClick() {
    // Without rows on screen there is nothing to add up.
    if (grid_->rowCount() == 0) return;
    showFooter(core::entry::footerOf(rules_));
}

// A panel name with no matching label is skipped; the others get the new caption and hint.
void Tfrm_inp_trans::showFooter(const core::entry::Footer& footer) {
    for (const core::entry::FooterPanel& panel : footer.panels()) {
        QLabel* label = footerByName_.value(panel.name);
        if (!label) continue;
        label->setText(panel.caption);
        label->setToolTip(panel.hint);
    }
}

namespace {

// The rule cell of a grid column.
std::optional<core::entry::Cell> ruleCell(ent::Col col) {
    using C = core::entry::Cell;
    // Columns without a rule (names, attendance, remark) return nullopt, and onCellChanged ignores
    // them.
    switch (col) {
    case ent::crepkk:
        return C::Crepkk;
    case ent::totang:
        return C::Totang;
    case ent::creskr:
        return C::Creskr;
    case ent::cre4pr:
        return C::Cre4pr;
    case ent::crekbj:
        return C::Crekbj;
    case ent::credpp:
        return C::Credpp;
    case ent::crebuk:
        return C::Crebuk;
    case ent::crebrc:
        return C::Crebrc;
    case ent::debskr:
        return C::Debskr;
    case ent::deb4pr:
        return C::Deb4pr;
    case ent::debmgo:
        return C::Debmgo;
    case ent::debpkk:
        return C::Debpkk;
    case ent::debbrc:
        return C::Debbrc;
    case ent::debmqs:
        return C::Debmqs;
    case ent::conang:
        return C::Conang;
    case ent::ckdroping:
        return C::Droping;
    default:
        return std::nullopt;
    }
}

ent::Col gridColumn(core::entry::Cell cell) {
    // Reverse lookup by scanning every column; ColCount comes back when no column maps to the
    // cell.
    for (int c = 0; c < ent::ColCount; ++c)
        if (ruleCell(ent::Col(c)) == cell) return ent::Col(c);
    return ent::ColCount;
}

// writeRow writes values.amounts[i] into the i-th column listed here, so this order must match the
// order of the amounts the rules produce.
const ent::Col kAmountColumns[] = {ent::crepkk, ent::totang, ent::creskr, ent::cre4pr, ent::crekbj,
                                   ent::credpp, ent::crebuk, ent::crebrc, ent::debskr, ent::deb4pr,
                                   ent::debmgo, ent::debpkk, ent::debbrc, ent::debmqs};

} // namespace

// Only values that differ are written, each with the edit's signals blocked, so writing back does
// not re-enter onCellChanged. Muqasah is enabled or disabled through the grid, and the row total
// is always rewritten.
void Tfrm_inp_trans::writeRow(int row, const core::entry::RowValues& values) {
    const ent::RowCells& cells = grid_->row(row);
    for (size_t i = 0; i < std::size(kAmountColumns); ++i) {
        ui::AmountEdit* edit = cells.amount(kAmountColumns[i]);
        const double value = values.amounts[i];
        if (edit->value() == value) continue;
        const QSignalBlocker quiet(edit);
        edit->setValue(value);
    }
    if (ui::AmountEdit* count = cells.amount(ent::conang); count->value() != values.count) {
        const QSignalBlocker quiet(count);
        count->setValue(values.count);
    }
    if (cells.droping()->isChecked() != values.ticked) {
        const QSignalBlocker quiet(cells.droping());
        cells.droping()->setChecked(values.ticked);
    }
    if (cells.cell[ent::debmqs]->isEnabled() != values.muqasahEnabled)
        grid_->setCellEnabled(row, ent::debmqs, values.muqasahEnabled);
    cells.label(ent::totset)->setText(core::entry::rowTotal(values));
}

void Tfrm_inp_trans::onCellChanged(int row, ent::Col col) {
    ui::guarded(this, [&] {
        const std::optional<core::entry::Cell> cell = ruleCell(col);
        // Changes outside the loaded rows, or in columns without a rule, are ignored.
        if (!cell || row < 0 || row >= int(rules_.size())) return;
        const ent::RowCells& cells = grid_->row(row);
        // A check box change is passed to the rules as 1 when ticked and 0 when not.
        const double value = col == ent::ckdroping ? (cells.droping()->isChecked() ? 1 : 0)
                                                   : cells.amount(col)->value();
        const core::entry::Outcome outcome = core::entry::change(rules_, row, *cell, value);
        QWidget* focus = nullptr;
        // Every notice is shown in turn. The focus goes to the cell of the last notice that asks
        // for it, and only after the values are written, so writeRow cannot leave it on another
        // cell.
        for (const core::entry::Notice& notice : outcome.notices) {
            ui::messageBox(this, notice.text, core::entry::kNoticeCaption, ui::Icon::Exclamation);
            if (notice.focusCell) focus = grid_->cell(row, gridColumn(notice.cell));
        }
        writeRow(row, outcome.values);
        if (focus) focus->setFocus();
        if (outcome.footer) showFooter(*outcome.footer);
    });
}

void Tfrm_inp_trans::ckDropAllClick() {
    ui::guarded(this, [&] {
        if (grid_->rowCount() == 0) return;
        // tickAll updates rules_ for every row it changes; only those rows are rewritten from
        // rules_ before the totals are shown.
        const core::entry::TickAllOutcome outcome =
            core::entry::tickAll(rules_, ckDropAll->isChecked());
        for (int row : outcome.rows)
            writeRow(row, rules_[size_t(row)].values);
        showFooter(outcome.footer);
    });
}

void Tfrm_inp_trans::lk_absensChange() {
    ui::guarded(this, [&] {
        if (grid_->rowCount() == 0) return;
        // The rules and every row's attendance box take the same code; an empty key clears them
        // all.
        core::entry::setAbsensAll(rules_, lk_absens->keyValue());
        for (int row = 0; row < grid_->rowCount(); ++row)
            grid_->row(row).attendance()->setKeyValue(lk_absens->keyValue());
    });
}

void Tfrm_inp_trans::onKlikComp(int row, QWidget* sender) {
    grid_->highlight(row);
    if (sender && !sender->hasFocus()) sender->setFocus(Qt::MouseFocusReason);
    keepInView(sender);
}

// Scrolls only as far as needed to show a cell of the grid. For example, with a 400-high view at
// value 0, a cell at y 390 and 17 high ends at 407, so the value becomes 7.
void Tfrm_inp_trans::keepInView(QWidget* cell) {
    if (!cell || cell->parentWidget() != content_) return;
    QScrollBar* down = ScrollBox->verticalScrollBar();
    const int top = cell->y();
    const int bottom = cell->y() + cell->height();
    const int height = ScrollBox->viewport()->height();
    if (top < down->value())
        down->setValue(top);
    else if (bottom > down->value() + height)
        down->setValue(bottom - height);
}

void Tfrm_inp_trans::onChageKetera(int row) {
    ui::guarded(this, [&] {
        // The remark is kept in remarks_, which memberLines sends as ketera.
        if (row < 0 || row >= remarks_.size()) return;
        onKlikComp(row, grid_->cell(row, ent::sbkete));
        ent::editRemark(remarks_[row]);
    });
}

void Tfrm_inp_trans::btnSaveClick() {
    ui::guarded(this, [&] { save(); });
}

QString Tfrm_inp_trans::newNotran() {
    return ent::fetchJson(ent::path::notran).field(QStringLiteral("ONOTRAN")).text();
}

// An empty date is sent as empty text.
core::QueryPairs Tfrm_inp_trans::masterPairs() const {
    const std::optional<double> day = ed_tglbyr->date();
    return {{QStringLiteral("notran"), ed_notran->text()},
            {QStringLiteral("norefs"), ed_norefs->text()},
            {QStringLiteral("tglbyr"), day ? ent::dateText(*day) : QString()},
            {QStringLiteral("iddesa"), lk_desa->keyValue()},
            {QStringLiteral("idmajelis"), lk_majelis->keyValue()},
            {QStringLiteral("kdtelr"), lk_Petugas->keyValue()},
            {QStringLiteral("idinpt"), inputUser}};
}

void Tfrm_inp_trans::postMaster() {
    ent::fetchJson(ent::path::postMast, masterPairs());
}

// The values are paired with postDetlKeys by position; for example, crepkk is sent as crelwk and
// debpkk as deblwk. A hidden Droping box counts as unticked, and a row with no stored remark sends
// empty text.
std::vector<core::QueryPairs> Tfrm_inp_trans::memberLines(const QString& notran) const {
    std::vector<core::QueryPairs> lines;
    lines.reserve(size_t(grid_->rowCount()));
    for (int i = 0; i < grid_->rowCount(); ++i) {
        const ent::RowCells& cells = grid_->row(i);
        const core::Answer member = Rows.child(i);
        auto amount = [&](ent::Col col) { return ent::amountText(cells.amount(col)->value()); };
        const bool dropped = cells.droping()->isChecked() && !cells.droping()->isHidden();
        const QString values[] = {notran,
                                  member.field(QStringLiteral("NOURUT")).text(),
                                  member.field(QStringLiteral("IDANGGOTA")).text(),
                                  amount(ent::crepkk),
                                  member.field(QStringLiteral("NOMPYD")).text(),
                                  dropped ? QStringLiteral("Y") : QStringLiteral("T"),
                                  amount(ent::creskr),
                                  amount(ent::cre4pr),
                                  amount(ent::crekbj),
                                  amount(ent::credpp),
                                  ent::wholeText(cells.amount(ent::conang)->value()),
                                  amount(ent::crebuk),
                                  amount(ent::crebrc),
                                  amount(ent::debpkk),
                                  amount(ent::debskr),
                                  amount(ent::deb4pr),
                                  amount(ent::debmgo),
                                  amount(ent::debbrc),
                                  amount(ent::debmqs),
                                  cells.attendance()->keyValue().trimmed(),
                                  remarks_.value(i)};
        core::QueryPairs pairs;
        pairs.reserve(std::size(values));
        for (int k = 0; k < ent::postDetlKeys.size(); ++k)
            pairs.emplace_back(ent::postDetlKeys[k], values[k]);
        lines.push_back(std::move(pairs));
    }
    return lines;
}

void Tfrm_inp_trans::postDetails() {
    const QString notran = ed_notran->text();
    // Deleting every line of this number first means a save sent again replaces its lines instead
    // of adding to them.
    ent::fetchJson(ent::path::delDetl, {{QStringLiteral("notran"), notran}});
    // The lines go without waiting for each answer; the bar shows those answered, in
    // order, and after a failure the lines before the one refused.
    const std::vector<core::QueryPairs> lines = memberLines(notran);
    ent::parts::ProgressSteps progress(ProgressBar, int(lines.size()));
    int answered = 0;
    try {
        ent::fetchJsonInOrder(ent::path::postDetl, lines, [&](size_t i, const core::Answer&) {
            answered = int(i) + 1;
            progress.reach(answered);
        });
    } catch (...) {
        // The bar stops at the last line answered in order before the exception goes on to the
        // caller.
        progress.stopAt(answered);
        throw;
    }
}

void Tfrm_inp_trans::save() {
    ui::BusyCursor busy;
    // A save cut off on its way (an instance of the service stopped, the proxy moved the
    // session) is sent again whole by the runner, under the same number.
    core::runSave([&] {
        // A retry after a failed save keeps the number already drawn, so a half-saved
        // transaction never stays behind beside its complete twin.
        if (Mode == QStringLiteral("I") && ed_notran->text().isEmpty())
            ed_notran->setText(newNotran());
        postMaster();
        postDetails();
        ent::fetchJson(ent::path::postSelesai,
                       {{QStringLiteral("notran"), ed_notran->text()},
                        {QStringLiteral("jumlah"), QString::number(grid_->rowCount())}});
    });
    // Runs only when runSave returns; after a failure the rows stay on screen for another Simpan.
    clearRows();
    setEditMode(false);
    // Ready for the next group, as after "Batal": not on "Tutup", where the pressed
    // button's focus would pass and an Enter would close the window.
    lk_majelis->setFocus(Qt::OtherFocusReason);
}

void Tfrm_inp_trans::btnCloseClick() {
    close();
}

bool Tfrm_inp_trans::FormKeyDown(QKeyEvent* event) {
    // The keys that walk the grid never land on a button: the next Enter would press it.
    std::function<bool(const QWidget*)> passOver;
    // passOver is set only when the focus starts inside the grid, so from the header an Enter can
    // still reach a button.
    if (inGrid(focusWidget()))
        passOver = [](const QWidget* control) { return qobject_cast<const QPushButton*>(control); };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui::focusNextQueued(focusWidget(), false, passOver);
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        ui::focusNextQueued(focusWidget(), event->key() == Qt::Key_Up, passOver);
        // In an attendance box the key would also change the code chosen, and a check box
        // would move the focus a second time: there it only moves the focus.
        auto* combo = qobject_cast<QComboBox*>(focusWidget());
        // Returning true marks the key as taken here, so the combo box keeps its code and the
        // check box does not move the focus again; everywhere else the key goes on.
        return (combo && combo->parentWidget() == content_) ||
               qobject_cast<QCheckBox*>(focusWidget());
    }
    default:
        return false;
    }
}
