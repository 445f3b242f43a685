/*
 * Shows the authorisation window: an inputer lookup, a grid of that inputer's pending transactions
 * with tick boxes, running totals of the ticked rows, and buttons to authorise or delete them.
 * FormShow fills the lookup once, at first show. Choosing an inputer reloads CDS_set_mast and
 * zeroes the totals, and each tick change then adds or subtracts its row's amounts. Authorising or
 * deleting first collects the ticked NOTRANs into the hidden lis_notran. It then runs one
 * statement per NOTRAN inside the data module's IBTransaction and commits once, so a failure rolls
 * the whole batch back.
 */
#include "u_apv_setoran.h"

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QToolButton>
#include <QValidator>

#include "core/formats.h"
#include "core/ui/accessible.h"
#include "core/ui/column_band.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/query_table.h"
#include "form_controls.h"
#include "sql.h"
#include "u_dm.h"
#include "u_dtl_otr_angs.h"

namespace {

// The desktop colour of the title bar.
const QColor kDesktop(58, 110, 165);
// Paired with white for the totals band above the grid.
const QColor kTotalGrey(128, 128, 128);

// The edit turns typed letters to upper case before the text changes.
class UpperCase : public QValidator {
  public:
    using QValidator::QValidator;
    // Returning Acceptable every time means no keystroke is refused; only its case changes.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The blanks follow the formatted number, so the figures in the right-aligned panels stand off the
// edge by one or three blanks.
QString total(double value, const char* blanks) {
    return core::formatFloat("#,0", value) + blanks;
}

QPushButton* pictureButton(QWidget* parent, const char* name, const QString& text,
                           const QString& hint, QStyle::StandardPixmap picture,
                           const QRect& geometry) {
    // modbase::button does the common setup; only the standard icon is added here.
    QPushButton* button = modbase::button(parent, name, text, hint, geometry);
    button->setIcon(parent->style()->standardIcon(picture));
    return button;
}

} // namespace

void ProgressBar::paintEvent(QPaintEvent* event) {
    if (maximum() > minimum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    // An empty range shows an empty bar, not the busy animation.
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // A range of 0..1 at progress 0 draws an empty bar, with the widget's other style options
    // kept.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

// dm_ is the shared frm_dm data module; every query and batch here goes through its IBTransaction.
Tfrm_otr_angs::Tfrm_otr_angs() : dm_(frm_dm) {
    setObjectName("frm_otr_angs");
    setWindowTitle("Otorisasi Setoran");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(832, 424);
    // All controls exist once the constructor returns; the first database read waits for
    // showEvent.
    buildControls();
}

Tfrm_otr_angs::~Tfrm_otr_angs() = default;

void Tfrm_otr_angs::buildControls() {
    Panel11 = modbase::titlePanel(this, "Panel11", "  Otorisasi Transaksi Setoran",
                                  QRect(0, 0, 832, 25), kDesktop);

    // The column names match what qrl_userid selects.
    cds_userid = new ui::MemTable({{"USERID"}, {"nmuser"}}, this);
    cds_userid->setObjectName("cds_userid");
    // These are the same fields, in the same order, that qry_set_mast selects. The three Float
    // amounts feed the running totals.
    CDS_set_mast = new ui::MemTable({{"NOTRAN", ui::FieldType::Text, 15},
                                     {"NOREFS", ui::FieldType::Text, 15},
                                     {"TGLTRA", ui::FieldType::DateTime},
                                     {"TGLBYR", ui::FieldType::DateTime},
                                     {"IDDESA", ui::FieldType::Text, 6},
                                     {"IDMAJELIS", ui::FieldType::Text, 8},
                                     {"NAMAMAJELIS", ui::FieldType::Text, 30},
                                     {"KDTELR", ui::FieldType::Text, 8},
                                     {"NMTELR", ui::FieldType::Text, 30},
                                     {"DEBDRP", ui::FieldType::Float},
                                     {"DEBET", ui::FieldType::Float},
                                     {"KREDIT", ui::FieldType::Float}},
                                    this);
    CDS_set_mast->setObjectName("CDS_set_mast");

    lk_gl_teller = new ui::LookupCombo(this);
    lk_gl_teller->setObjectName("lk_gl_teller");
    lk_gl_teller->setGeometry(80, 32, 230, 21);
    lk_gl_teller->setTable(cds_userid);
    // The key value, USERID, is what lk_gl_tellerChange passes as :idinpt.
    lk_gl_teller->setKeyField("USERID");
    lk_gl_teller->setDisplayFields({"USERID", "nmuser"});
    lk_gl_teller->setDisplayIndex(1);
    lk_gl_teller->setDropDownCount(8);
    Label6 = modbase::labelFor(this, "Label6", "User Inputer", QRect(8, 34, 70, 21), lk_gl_teller);

    ProgressOtor = new ProgressBar(this);
    ProgressOtor->setObjectName("ProgressOtor");
    ProgressOtor->setGeometry(330, 37, 494, 14);
    ProgressOtor->setTextVisible(false);
    // A range of 0..0 shows as an empty bar through ProgressBar::paintEvent until a list is
    // loaded.
    ProgressOtor->setRange(0, 0);
    ProgressOtor->setValue(0);

    // buildGrid creates the grid, cb_cekall and the popup actions. The tab order and connections
    // below use all of them, so it must run first.
    buildGrid();

    Progress = new ProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setGeometry(8, 374, 816, 10);
    Progress->setTextVisible(false);
    Progress->setRange(0, 0);
    Progress->setValue(0);

    sb_Detail = new QToolButton(this);
    sb_Detail->setObjectName("sb_Detail");
    sb_Detail->setToolTip("Detail");
    sb_Detail->setAccessibleName("Detail");
    sb_Detail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sb_Detail->setAutoRaise(true);
    sb_Detail->setGeometry(8, 389, 28, 28);
    sb_Detail->setFocusPolicy(Qt::NoFocus);

    ed_cariMajelis = new QLineEdit(this);
    ed_cariMajelis->setObjectName("ed_cariMajelis");
    ed_cariMajelis->setGeometry(118, 392, 180, 21);
    // A validator, not a change handler: the search runs once per keystroke, on the
    // upper-case text.
    ed_cariMajelis->setValidator(new UpperCase(ed_cariMajelis));
    Label1 =
        modbase::labelFor(this, "Label1", "Cari Rembug", QRect(44, 392, 72, 21), ed_cariMajelis);

    btnSave = pictureButton(this, "btnSave", "Setujui", "simpan data", QStyle::SP_DialogApplyButton,
                            QRect(470, 388, 110, 29));
    btnBatal = pictureButton(this, "btnBatal", "Hapus Transaksi", "Batal Angsuran",
                             QStyle::SP_TrashIcon, QRect(586, 388, 130, 29));
    btnClose = pictureButton(this, "btnClose", "Tutup", "keluar dari modul registrasi pembiayaan",
                             QStyle::SP_DialogCloseButton, QRect(722, 388, 102, 29));

    lis_notran = new QListWidget(this);
    lis_notran->setObjectName("lis_notran");
    // This list is never shown. It is the work list of NOTRANs, filled by collectTicked and
    // emptied by runBatch.
    lis_notran->hide();

    setTabOrder(SMDBGridMultiSelect, btnSave);
    setTabOrder(btnSave, btnClose);
    setTabOrder(btnClose, btnBatal);
    setTabOrder(btnBatal, lk_gl_teller);
    setTabOrder(lk_gl_teller, cb_cekall);
    setTabOrder(cb_cekall, ed_cariMajelis);

    // Turns a member-function pointer into a slot that runs it inside ui::guarded, so an exception
    // from any handler goes to ui::guarded and not back into the signal.
    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(lk_gl_teller, &ui::LookupCombo::changed, this,
            guard(&Tfrm_otr_angs::lk_gl_tellerChange));
    connect(SMDBGridMultiSelect, &ui::TickGrid::tickChanged, this,
            guard(&Tfrm_otr_angs::SMDBGridMultiSelectChangeSelection));
    connect(cb_cekall, &QCheckBox::toggled, this, guard(&Tfrm_otr_angs::cb_cekallClick));
    connect(ed_cariMajelis, &QLineEdit::textChanged, this,
            guard(&Tfrm_otr_angs::ed_cariMajelisChange));
    connect(btnSave, &QPushButton::clicked, this, guard(&Tfrm_otr_angs::btnSaveClick));
    connect(btnBatal, &QPushButton::clicked, this, guard(&Tfrm_otr_angs::btnBatalClick));
    connect(sb_Detail, &QToolButton::clicked, this, guard(&Tfrm_otr_angs::sb_DetailClick));
    connect(btnClose, &QPushButton::clicked, this, guard(&Tfrm_otr_angs::btnCloseClick));
    // The four popup actions share SelekClick, which tells them apart by the action it is passed.
    for (QAction* item : {Selek, PilihSemua, BatalPilih, BatalPilihSemua})
        connect(item, &QAction::triggered, this,
                [this, item] { ui::guarded(this, [&] { SelekClick(item); }); });
}

void Tfrm_otr_angs::buildGrid() {
    SMDBGridMultiSelect = new ui::TickGrid(this);
    SMDBGridMultiSelect->setObjectName("SMDBGridMultiSelect");
    SMDBGridMultiSelect->setGeometry(8, 101, 816, 270);
    SMDBGridMultiSelect->setAccessibleName("Daftar transaksi");
    // Amounts show thousands separators and up to two decimals.
    const QString amount = ",0.##";
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    ds_set_mast = new ui::MemTableModel(CDS_set_mast,
                                        {{"TGLBYR", "Tanggal", "dd/mm/yyyy"},
                                         {"NOREFS", "No.Refs"},
                                         {"NAMAMAJELIS", "Nama Rembug"},
                                         {"NMTELR", "Kas Petugas"},
                                         {"DEBDRP", "Droping", amount, right},
                                         {"DEBET", "Setoran", amount, right},
                                         {"KREDIT", "Pengambilan", amount, right}},
                                        this);
    ds_set_mast->setObjectName("ds_set_mast");
    SMDBGridMultiSelect->setTableModel(ds_set_mast);
    SMDBGridMultiSelect->setTitlesShown(false);
    // There are seven widths for the seven model columns. The 66 of the date column also sizes
    // cb_cekall.
    SMDBGridMultiSelect->setColumnWidths({66, 89, 180, 170, 90, 90, 86});

    popup = new QMenu(this);
    popup->setObjectName("popup");
    Selek = popup->addAction("&Pilih");
    Selek->setObjectName("Selek");
    PilihSemua = popup->addAction("Pilih &Semua");
    PilihSemua->setObjectName("PilihSemua");
    N1 = popup->addSeparator();
    N1->setObjectName("N1");
    BatalPilih = popup->addAction("&Batal Pilih");
    BatalPilih->setObjectName("BatalPilih");
    BatalPilihSemua = popup->addAction("Ba&tal Pilih Semua");
    BatalPilihSemua->setObjectName("BatalPilihSemua");
    SMDBGridMultiSelect->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SMDBGridMultiSelect, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // The request point is in viewport coordinates, hence the mapping through the
                // viewport and not the grid.
                popup->popup(SMDBGridMultiSelect->viewport()->mapToGlobal(at));
            });

    // The running totals stand above their columns, the titles right over the grid.
    totalBand = new ui::ColumnBand(SMDBGridMultiSelect, 1, 21, this);
    totalBand->setGeometry(8, 59, 816, 21);
    totalBand->setColours(kTotalGrey, Qt::white);
    const auto totalAt = Qt::AlignRight | Qt::AlignVCenter;
    // Columns 4, 5 and 6 are DEBDRP, DEBET and KREDIT in the model's column list, so each total
    // sits above its own amount.
    pnl_droping = totalBand->addPanel({"pnl_droping", "", 4, 4, 0, 1, totalAt});
    pnl_debet = totalBand->addPanel({"pnl_debet", "", 5, 5, 0, 1, totalAt});
    pnl_kredit = totalBand->addPanel({"pnl_kredit", "", 6, 6, 0, 1, totalAt});
    ui::showsValue(pnl_droping, "Total Droping terpilih");
    ui::showsValue(pnl_debet, "Total Setoran terpilih");
    ui::showsValue(pnl_kredit, "Total Pengambilan terpilih");

    titleBand = new ui::ColumnBand(SMDBGridMultiSelect, 1, 21, this);
    titleBand->setGeometry(8, 80, 816, 21);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    // The date title spans from the tick indicator through column 0, the same area cb_cekall
    // covers.
    Panel8 = titleBand->addPanel({"Panel8", "Tanggal", ui::ColumnBand::kIndicator, 0});
    Panel2 = titleBand->addPanel({"Panel2", "No.Refs", 1, 1});
    Panel4 = titleBand->addPanel({"Panel4", "  Nama Rembug", 2, 2, 0, 1, left});
    Panel5 = titleBand->addPanel({"Panel5", "  Kas Petugas", 3, 3, 0, 1, left});
    Panel9 = titleBand->addPanel({"Panel9", "Droping", 4, 4});
    Panel6 = titleBand->addPanel({"Panel6", "Setoran", 5, 5});
    Panel7 = titleBand->addPanel({"Panel7", "Pengambilan", 6, 6});

    // The tick-all box covers its title panel.
    cb_cekall = new QCheckBox("Tanggal", Panel8);
    cb_cekall->setObjectName("cb_cekall");
    // The width is the tick indicator plus the date column's 66, less 4 for the box's margins
    // inside the panel.
    cb_cekall->setGeometry(3, 2, ui::TickGrid::kIndicatorWidth + 66 - 4, 17);
    // Olive like its panel, which it covers, with white text.
    QPalette onOlive = Panel8->palette();
    onOlive.setColor(QPalette::WindowText, Qt::white);
    // Button takes the panel's Window colour, so the box's own background matches the panel.
    onOlive.setColor(QPalette::Button, onOlive.color(QPalette::Window));
    onOlive.setColor(QPalette::Base, Qt::white);
    cb_cekall->setPalette(onOlive);
    cb_cekall->setAutoFillBackground(true);
    cb_cekall->setAccessibleName("Tanggal");
}

// shown_ limits FormShow to the first show; hiding and showing the window again does not reload
// the users.
void Tfrm_otr_angs::showEvent(QShowEvent* event) {
    Tfrm_master::showEvent(event);
    if (shown_) return;
    shown_ = true;
    ui::guarded(this, [this] { FormShow(); });
}

void Tfrm_otr_angs::FormShow() {
    // Read once: the list is not refreshed while the window stays open.
    core::db::Query query(dm_->IBTransaction, apv_setoran::sqlText(apv_setoran::qrl_userid));
    ui::fillFromQuery(*cds_userid, query);
}

// Zeroing comes first, because the totals count only ticks made on the rows about to be loaded.
void Tfrm_otr_angs::lk_gl_tellerChange() {
    totDroping = 0;
    totDebet = 0;
    totKredit = 0;
    // Closing first drops the old rows, so a failing query leaves the table closed rather than
    // showing stale rows.
    CDS_set_mast->close();
    {
        core::db::Query query(dm_->IBTransaction, apv_setoran::sqlText(apv_setoran::qry_set_mast));
        query.setParam("idinpt", lk_gl_teller->keyValue().trimmed());
        ui::fillFromQuery(*CDS_set_mast, query);
    }
    showTotals();
    const int rows = CDS_set_mast->rowCount();
    // The last row becomes current, and the bottom bar shows rows of rows, i.e. full. With zero
    // rows the range is 0..0 and the bar draws empty.
    CDS_set_mast->setCurrentRow(rows - 1);
    Progress->setMaximum(rows);
    Progress->setValue(rows);
}

void Tfrm_otr_angs::showTotals() {
    pnl_droping->setText(total(totDroping, " "));
    pnl_debet->setText(total(totDebet, " "));
    pnl_kredit->setText(total(totKredit, "   "));
}

// The tick change is taken to belong to the current row. Example: ticking a row with DEBDRP 500000
// adds 500000 to totDroping, and unticking it takes the same 500000 off.
void Tfrm_otr_angs::SMDBGridMultiSelectChangeSelection() {
    // One addition or subtraction per tick change; an empty amount counts as 0.
    const double sign = SMDBGridMultiSelect->currentRowTicked() ? 1 : -1;
    totDroping += sign * CDS_set_mast->number("DEBDRP");
    totDebet += sign * CDS_set_mast->number("DEBET");
    totKredit += sign * CDS_set_mast->number("KREDIT");
    showTotals();
}

void Tfrm_otr_angs::SelekClick(QAction* sender) {
    CDS_set_mast->requireActive();
    ui::TickGrid* grid = SMDBGridMultiSelect;
    // Pilih and Pilih Semua tick; Batal Pilih and Batal Pilih Semua untick.
    const bool tick = sender == Selek || sender == PilihSemua;
    if (sender == Selek || sender == BatalPilih) {
        // Only rows whose state differs are set, which keeps each row's amount counted once in the
        // totals.
        if (grid->currentRowTicked() != tick) grid->setCurrentRowTicked(tick);
        return;
    }
    // Ticks are read and set on the current row, so the loop moves it row by row; it ends on the
    // last row.
    for (int row = 0; row < CDS_set_mast->rowCount(); ++row) {
        CDS_set_mast->setCurrentRow(row);
        if (grid->currentRowTicked() != tick) grid->setCurrentRowTicked(tick);
    }
}

void Tfrm_otr_angs::cb_cekallClick() {
    // Unlike SelekClick, this handler quietly ignores a closed or empty table, where there is
    // nothing to tick.
    if (!CDS_set_mast->isActive() || CDS_set_mast->rowCount() == 0) return;
    ui::TickGrid* grid = SMDBGridMultiSelect;
    const bool tick = cb_cekall->isChecked();
    grid->beginUpdate();
    // The destructor calls endUpdate even when a tick change throws, so the grid never stays in
    // update mode.
    struct Resume {
        ui::TickGrid* grid;
        ~Resume() { grid->endUpdate(); }
    } resume{grid};
    for (int row = 0; row < CDS_set_mast->rowCount(); ++row) {
        CDS_set_mast->setCurrentRow(row);
        if (grid->currentRowTicked() != tick) grid->setCurrentRowTicked(tick);
    }
}

void Tfrm_otr_angs::ed_cariMajelisChange() {
    CDS_set_mast->requireActive();
    const QString text = ed_cariMajelis->text();
    const int column = CDS_set_mast->fieldIndex("NAMAMAJELIS");
    for (int row = 0; row < CDS_set_mast->rowCount(); ++row) {
        // This is a case-sensitive prefix match against the upper-cased search text. An empty text
        // matches the first row, and no match leaves the current row where it is.
        if (CDS_set_mast->textAt(row, column).startsWith(text, Qt::CaseSensitive)) {
            CDS_set_mast->setCurrentRow(row);
            return;
        }
    }
}

// Walks from the last row up, so lis_notran holds the ticked NOTRANs in reverse grid order.
// Example: of five rows, ticking rows 1 and 3 gives the list [row 3, row 1]. Each collected row is
// unticked, and Progress counts down from rowCount to 1. Returns false when nothing was ticked.
bool Tfrm_otr_angs::collectTicked() {
    bool collected = false;
    {
        // The busy cursor lasts only for the walk and ends before ProgressOtor is updated.
        ui::BusyCursor busy;
        lis_notran->clear();
        CDS_set_mast->requireActive();
        for (int row = CDS_set_mast->rowCount() - 1; row >= 0; --row) {
            CDS_set_mast->setCurrentRow(row);
            Progress->setValue(row + 1);
            if (!SMDBGridMultiSelect->currentRowTicked()) continue;
            lis_notran->addItem(CDS_set_mast->text("NOTRAN"));
            SMDBGridMultiSelect->setCurrentRowTicked(false);
            collected = true;
        }
    }
    ProgressOtor->setMaximum(lis_notran->count());
    return collected;
}

void Tfrm_otr_angs::btnSaveClick() {
    runBatch(Batch::Authorise);
}

void Tfrm_otr_angs::btnBatalClick() {
    runBatch(Batch::Delete);
}

void Tfrm_otr_angs::runBatch(Batch batch) {
    const bool authorise = batch == Batch::Authorise;
    // With nothing ticked there is no question and no database work.
    if (!collectTicked()) return;
    const QString question = authorise ? "Lanjutkan Proses ?" : "Lanjutkan Hapus Data ?";
    if (ui::messageBox(this, question, "Pertanyaan", ui::Icon::Question, ui::Yes | ui::No,
                       ui::Yes) != ui::Yes)
        return;

    core::db::Transaction& tr = dm_->IBTransaction;
    QString running;        // the transaction being processed, while one is
    bool committed = false; // a failure after the commit leaves the batch posted
    try {
        // The data module's transaction may already be open from earlier reads, so it is started
        // only when it is not.
        if (!tr.isActive()) tr.start();
        const int n = lis_notran->count();
        ProgressOtor->setMaximum(n);
        ProgressOtor->setValue(n);
        {
            // One statement object serves the whole batch, with its parameters set again for each
            // NOTRAN.
            core::db::Query statement(tr, apv_setoran::sqlText(authorise ? apv_setoran::qry_otor
                                                                         : apv_setoran::qry_hapus));
            // The work list runs from the last listed to the first: taken from its end,
            // the transactions go in list order.
            for (int k = n; k >= 1; --k) {
                // Continuing the example: k = 2 takes item 1, which is row 1's NOTRAN, and k = 1
                // then takes row 3's.
                const QString notran = lis_notran->item(k - 1)->text().trimmed();
                if (authorise) {
                    statement.setParam("inotran", notran);
                    statement.setParam("iidotor", userid);
                } else {
                    statement.setParam("notran", notran);
                }
                // running holds the NOTRAN only across execute, so a failure anywhere else names
                // no transaction.
                running = notran;
                statement.execute();
                running.clear();
                // Each processed NOTRAN leaves the list, and ProgressOtor counts down with it.
                delete lis_notran->takeItem(k - 1);
                ProgressOtor->setValue(k);
            }
        }
        // This is the single commit for the batch; until here, any failure undoes every statement
        // already executed.
        tr.commit();
        committed = true;
        if (authorise)
            ui::messageBox(this, "Posting Data Selesai ....", "Pemberitahuan",
                           ui::Icon::Information, ui::Ok);
        else
            ui::messageBox(this, "Hapus Data Selesai ....", "Pemberitahuan", ui::Icon::Exclamation,
                           ui::Ok);
        // Reloading shows the list without the processed transactions and zeroes the totals.
        lk_gl_tellerChange();
    } catch (...) {
        // The reason is built before the rollback, from the original exception and while running
        // and committed still describe the failure.
        const QString reason = failureReason(std::current_exception(), running, committed);
        try {
            if (tr.isActive()) tr.rollback();
        } catch (...) {
            // The connection itself failed: the server drops the transaction.
        }
        ui::messageBox(this, "Data Gagal Proses ...!!!\n\n" + reason, "Error", ui::Icon::Error,
                       ui::Ok);
    }
}

// Rethrowing the stored exception sorts it by type. A branch-raised exception message is shown
// alone, with no advice. A lock conflict says another user has the transaction and advises
// reloading. Other database errors show their status lines joined by "; ", so the lines "a" and
// "b" give "a; b".
QString Tfrm_otr_angs::failureReason(std::exception_ptr failure, const QString& notran,
                                     bool committed) {
    QString why;
    QString todo = QStringLiteral("ulangi sebentar lagi.");
    try {
        std::rethrow_exception(failure);
    } catch (const core::db::DbError& e) {
        const QString technical = e.status().split('\n', Qt::SkipEmptyParts).join("; ");
        why = e.exceptionMessage(); // the branch's own refusal says what to do
        if (!why.isEmpty()) {
            todo.clear();
        } else if (e.isLockConflict()) {
            why = QStringLiteral("sedang atau sudah diproses pengguna lain (%1)").arg(technical);
            todo = QStringLiteral("pilih lagi User Inputer untuk memuat daftar terbaru.");
        } else {
            why = technical;
        }
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("kesalahan tidak dikenal");
    }
    // The NOTRAN is prefixed only when the message does not already name it.
    if (!notran.isEmpty() && !why.contains(notran))
        why = QStringLiteral("Transaksi %1: %2").arg(notran, why);
    // After the commit the batch is already posted, so the advice is to reload, not to retry.
    if (committed)
        return why + QStringLiteral("\nTransaksi yang dipilih sudah diproses; pilih lagi User "
                                    "Inputer untuk memuat daftarnya.");
    // Example: a plain error with the default advice ends in "Tidak ada transaksi yang diproses;
    // ulangi sebentar lagi."; with the advice cleared, it ends in a period.
    return why + QStringLiteral("\nTidak ada transaksi yang diproses") +
           (todo.isEmpty() ? QStringLiteral(".") : QStringLiteral("; ") + todo);
}

// Does nothing on a closed or empty list. Otherwise it shows the current row's lines modally, and
// the unique_ptr deletes the window once exec returns.
void Tfrm_otr_angs::sb_DetailClick() {
    if (!CDS_set_mast->isActive() || CDS_set_mast->rowCount() == 0) return;
    auto detail = std::make_unique<Tfrm_dtl_otr_angs>();
    detail->fill(CDS_set_mast->text("NOTRAN").trimmed());
    detail->exec();
}

void Tfrm_otr_angs::btnCloseClick() {
    close();
}

bool Tfrm_otr_angs::FormKeyDown(QKeyEvent* event) {
    // Return and Enter move the focus to the next control through a queued call; false is returned
    // for every key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ui::focusNextQueued(this);
    return false;
}
