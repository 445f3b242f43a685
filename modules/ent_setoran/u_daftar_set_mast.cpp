/*
 * Lists the transactions entered for the input user, as the web service returns them, for one
 * village or for all, with the drop, debit and credit totals, and adds, changes and deletes them
 * through the entry window. The first show loads the village lookup and then the list, and each
 * later change of village reloads the list. Tambah, Ubah and a double-click first ask the service
 * whether the day is closed, then open the entry window, and reload the list when that window
 * ends. Each load rebuilds drafts_, the set of transaction numbers the service marks as drafts,
 * and the list model reads that set to paint those rows apart.
 */
#include "u_daftar_set_mast.h"

#include <memory>

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include "core/formats.h"
#include "core/ui/answer_table.h"
#include "core/ui/date_edit.h"
#include "core/ui/dialogs.h"
#include "core/ui/fit_text.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "form_controls.h"
#include "requests.h"
#include "u_inp_trans.h"
#include "window_parts.h"

// Also read by the entry window, which sends it as idinpt with the master record. FormShow sets it
// to TOLVEK when it is still empty, before the first list is requested.
QString inputUser;

namespace {

// What a draft's row says: a new transaction whose save did not complete, which the
// authorisation does not see.
const QString kDraftNote = QStringLiteral(
    "Belum selesai disimpan: pilih Ubah lalu Simpan untuk menyelesaikannya, atau Hapus.");

// The list's rows painted alternately in two colours over the pale yellow grid; a draft's
// row in dark red italics, with its note.
class ListModel : public ui::MemTableModel {
  public:
    // Keeps a pointer to the window's draft set rather than a copy, so each paint sees the set as
    // the latest load left it, without the model being told.
    ListModel(ui::MemTable* table, QList<Column> columns, const QSet<QString>* drafts,
              QObject* parent)
        : ui::MemTableModel(table, std::move(columns), parent), drafts_(drafts) {}
    // Backgrounds alternate by row parity: rows 0, 2 and 4 take the lighter colour, rows 1, 3 and
    // 5 the darker. The four draft roles fall through to the base model for an ordinary row. A
    // draft row gets dark red text, an italic font, and kDraftNote as both tool tip and accessible
    // description.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole)
            return index.row() % 2 == 0 ? QColor(223, 223, 207) : QColor(191, 191, 160);
        if (role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::ToolTipRole ||
            role == Qt::AccessibleDescriptionRole) {
            if (!isDraft(index.row())) return ui::MemTableModel::data(index, role);
            if (role == Qt::ForegroundRole) return QColor(160, 0, 0);
            if (role == Qt::FontRole) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            // Only the tool tip and accessible description roles reach this line, so a screen
            // reader hears the same note a mouse user sees on hover.
            return kDraftNote;
        }
        return ui::MemTableModel::data(index, role);
    }

  private:
    // The bound check covers a view asking about a row past the table's end. A draft is recognised
    // by its notran, not by its position, so a reload that reorders rows keeps the marks right.
    bool isDraft(int row) const {
        return row < table()->rowCount() &&
               drafts_->contains(table()->textAt(row, table()->fieldIndex("notran")));
    }
    const QSet<QString>* drafts_;
};

} // namespace

// Only the frame, the size and the controls are set up here; nothing is requested from the service
// until the first show.
Tfrm_daftar_set_mast::Tfrm_daftar_set_mast(QWidget* parent) : Tfrm_master(parent) {
    setObjectName("frm_daftar_set_mast");
    setWindowTitle(QStringLiteral("Transaksi Setoran Anggota"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(777, 449);
    buildControls();
}

// The list table holds twelve fields while the model shows seven. The others (notran, iddesa,
// idmajelis, kdtelr) are kept so Ubah can preset the entry window from the current row.
void Tfrm_daftar_set_mast::buildControls() {
    using ent::parts::panel;
    RxMemDesa = ent::parts::villageTable(this);
    RxMem_setMast = new ui::MemTable({{QStringLiteral("notran"), ui::FieldType::Text, 15},
                                      {QStringLiteral("norefs"), ui::FieldType::Text, 15},
                                      {QStringLiteral("tgltra"), ui::FieldType::DateTime},
                                      {QStringLiteral("tglbyr"), ui::FieldType::DateTime},
                                      {QStringLiteral("iddesa"), ui::FieldType::Text, 6},
                                      {QStringLiteral("idmajelis"), ui::FieldType::Text, 8},
                                      {QStringLiteral("namamajelis"), ui::FieldType::Text, 50},
                                      {QStringLiteral("kdtelr"), ui::FieldType::Text, 8},
                                      {QStringLiteral("nmtelr"), ui::FieldType::Text, 50},
                                      {QStringLiteral("debdrp"), ui::FieldType::Float},
                                      {QStringLiteral("debet"), ui::FieldType::Float},
                                      {QStringLiteral("kredit"), ui::FieldType::Float}},
                                     this);
    RxMem_setMast->setObjectName("RxMem_setMast");

    Panel11 =
        modbase::titlePanel(this, "Panel11", QStringLiteral("  Transaksi Setoran Anggota Kelompok"),
                            QRect(0, 0, 777, 22));

    Label4 = new QLabel(QStringLiteral("Desa"), this);
    Label4->setObjectName("Label4");
    Label4->setGeometry(10, 32, 40, 21);
    lk_iddesa = new ui::LookupCombo(this);
    lk_iddesa->setObjectName("lk_iddesa");
    Label4->setBuddy(lk_iddesa);
    lk_iddesa->setAccessibleName(Label4->text());
    lk_iddesa->setTable(RxMemDesa);
    lk_iddesa->setKeyField(QStringLiteral("iddesa"));
    lk_iddesa->setDisplayFields({QStringLiteral("iddesa"), QStringLiteral("namadesa")},
                                QStringLiteral("<"));
    lk_iddesa->setDisplayIndex(1);
    // An empty key shows as <all>, and refresh turns it into the wildcard "%".
    lk_iddesa->setEmptyText(QStringLiteral("<all>"));
    lk_iddesa->setGeometry(52, 31, 250, 23);
    connect(lk_iddesa, &ui::LookupCombo::changed, this, &Tfrm_daftar_set_mast::lk_iddesaChange);

    // Column heads and the totals above the three amount columns; widths follow the grid.
    const int widths[] = {80, 90, 170, 150, 85, 85, 85};
    const char* heads[] = {"Panel2", "Panel3", "Panel4", "Panel7", "Panel9", "Panel5", "Panel6"};
    const QString captions[] = {QStringLiteral("Tanggal"),   QStringLiteral("No.Refs"),
                                QStringLiteral("  Majelis"), QStringLiteral("  Kas Petugas"),
                                QStringLiteral("Droping"),   QStringLiteral("Debet"),
                                QStringLiteral("Credit")};
    // Heads start to the right of the grid's row indicator: 8 + 12 + 1 = 21. Each head's width is
    // added in turn, so the Droping head starts at 21 + 80 + 90 + 170 + 150 = 511, over its
    // column.
    const int gridLeft = 8, indicator = 12;
    int left = gridLeft + indicator + 1;
    QLabel* totals[3] = {};
    for (int i = 0; i < 7; ++i) {
        // A caption with a leading space (Majelis, Kas Petugas) is left-aligned; every other
        // caption is centred.
        const Qt::Alignment align =
            captions[i].startsWith(' ') ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        panel(this, heads[i], captions[i], QRect(left, 78, widths[i], 21), QColor(128, 128, 0),
              Qt::white, align);
        // Heads 4 to 6 (Droping, Debet, Credit) each get a total panel just above them, at y 56
        // against the heads' 78. The totals are stored in that same order.
        if (i >= 4) {
            static const char* names[] = {"pnl_totdrop", "pnl_totdebM", "pnl_totcreM"};
            totals[i - 4] =
                panel(this, names[i - 4], QString(), QRect(left, 56, widths[i], 21),
                      QColor(128, 128, 128), Qt::white, Qt::AlignRight | Qt::AlignVCenter);
        }
        left += widths[i];
    }
    pnl_totdrop = totals[0];
    pnl_totdebM = totals[1];
    pnl_totcreM = totals[2];

    // Seven columns, in the order of the heads and widths above. The three amounts are
    // right-aligned like the totals over them.
    model_ = new ListModel(
        RxMem_setMast,
        {{QStringLiteral("tglbyr"), {}, QStringLiteral("dd/mm/yyyy")},
         {QStringLiteral("norefs")},
         {QStringLiteral("namamajelis")},
         {QStringLiteral("nmtelr")},
         {QStringLiteral("debdrp"), {}, QStringLiteral(",0.##"), Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("debet"), {}, QStringLiteral(",0.##"), Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("kredit"),
          {},
          QStringLiteral(",0.##"),
          Qt::AlignRight | Qt::AlignVCenter}},
        &drafts_, this);
    grid = new QTableView(this);
    grid->setObjectName("grid");
    grid->setAccessibleName(QStringLiteral("Daftar Transaksi"));
    grid->setGeometry(gridLeft, 99, 761, 300);
    grid->setModel(model_);
    grid->setItemDelegate(new ui::FitTextDelegate(grid));
    ui::bindCurrentRow(grid, model_);
    // The panels built above serve as the column heads, so the view's own header is hidden.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->setFixedWidth(indicator);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->setMinimumSectionSize(17);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths copy the head widths, so each column lines up under its panel.
    for (int i = 0; i < 7; ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->setShowGrid(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = grid->palette();
    // Empty grid area takes the tool-tip base colour, which is the pale yellow the rows are
    // painted over.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    grid->setPalette(palette);
    // A double-click anywhere in the grid, blank area and empty list included, acts as
    // "Ubah" (which an empty list turns into "Tambah").
    grid->viewport()->installEventFilter(this);
    // The row indicator has its own viewport, so it is filtered too; a double-click on it also
    // counts.
    grid->verticalHeader()->viewport()->installEventFilter(this);

    // With autoDefault off, a focused button does not become the dialog's default, so an Enter
    // pressed elsewhere does not press it.
    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setGeometry(left, 410, 85, 28);
        return b;
    };
    BrowbtnMAdd = button("BrowbtnMAdd", QStringLiteral("Tambah"), 8);
    BrowbtnMChg = button("BrowbtnMChg", QStringLiteral("Ubah"), 95);
    btnMDelete = button("btnMDelete", QStringLiteral("Hapus"), 182);
    btnClose = button("btnClose", QStringLiteral("Tutup"), 684);
    // Tambah and Ubah share one handler; the button passed in tells it whether to preset the
    // current row.
    connect(BrowbtnMAdd, &QPushButton::clicked, this, [this] { BrowbtnMAddClick(BrowbtnMAdd); });
    connect(BrowbtnMChg, &QPushButton::clicked, this, [this] { BrowbtnMAddClick(BrowbtnMChg); });
    connect(btnMDelete, &QPushButton::clicked, this, &Tfrm_daftar_set_mast::btnMDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_daftar_set_mast::btnCloseClick);
}

// shown_ limits loading to the first show; showing the window again after a hide keeps the list as
// it is.
void Tfrm_daftar_set_mast::showEvent(QShowEvent* event) {
    Tfrm_master::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Villages load before the list so the lookup has its table. An exception from any step stops the
// steps after it, so a failed village load leaves the list empty.
void Tfrm_daftar_set_mast::FormShow() {
    ui::guarded(this, [&] {
        loadDesa();
        if (inputUser.isEmpty()) inputUser = QStringLiteral("TOLVEK");
        refresh();
    });
}

void Tfrm_daftar_set_mast::loadDesa() {
    ui::fillFromAnswer(*RxMemDesa, ent::fetchJson(ent::path::setDesa));
}

// The request is sent before anything is cleared, so if it throws, the list, the drafts and the
// totals stay as they were. Totals are summed from the answer's rows (upper-case field names)
// while they are filled, not read back from the table. drafts_ is cleared first, so a transaction
// completed since the last load loses its mark.
void Tfrm_daftar_set_mast::loadList(const QString& village) {
    double debdrp = 0, debet = 0, kredit = 0;
    const core::Answer answer =
        ent::fetchJson(ent::path::setMast, {{QStringLiteral("idinpt"), inputUser},
                                            {QStringLiteral("iddesa"), village}});
    drafts_.clear();
    ui::fillFromAnswer(*RxMem_setMast, answer.field(QStringLiteral("items")), {},
                       [&](const core::Answer& row) {
                           debdrp += row.field(QStringLiteral("DEBDRP")).number();
                           debet += row.field(QStringLiteral("DEBET")).number();
                           kredit += row.field(QStringLiteral("KREDIT")).number();
                           if (ent::isDraftRow(row))
                               drafts_.insert(row.field(QStringLiteral("NOTRAN")).text());
                       });
    // Trailing spaces pad each total away from its panel's right edge; the credit total gets
    // three.
    pnl_totdrop->setText(core::formatFloat(QStringLiteral("#,0"), debdrp) + ' ');
    pnl_totdebM->setText(core::formatFloat(QStringLiteral("#,0"), debet) + ' ');
    pnl_totcreM->setText(core::formatFloat(QStringLiteral("#,0"), kredit) + QStringLiteral("   "));
}

// The empty key of the <all> entry is sent as "%".
void Tfrm_daftar_set_mast::refresh() {
    const QString key = lk_iddesa->keyValue();
    loadList(key.isEmpty() ? QStringLiteral("%") : key);
}

// The service is asked on every call, with no stored answer, so a day closed while this window is
// open is seen at the next add or change.
bool Tfrm_daftar_set_mast::isClosed() {
    return ent::isClosedAnswer(ent::fetchJson(ent::path::cekClosing));
}

// Only sends the number; the caller reloads the list.
void Tfrm_daftar_set_mast::deleteMaster(const QString& notran) {
    ent::fetchJson(ent::path::delMast, {{QStringLiteral("notran"), notran}});
}

void Tfrm_daftar_set_mast::lk_iddesaChange() {
    ui::guarded(this, [&] { refresh(); });
}

// A change happens only when Ubah is pressed and the list has rows. Otherwise Ubah behaves as
// Tambah and presets only the chosen village, if there is one. For a change the village is preset
// first, because presetVillage loads that village's groups, and setting lk_majelis's key needs
// them. pressTransaksi then loads the member rows before the window appears.
void Tfrm_daftar_set_mast::BrowbtnMAddClick(QPushButton* sender) {
    ui::guarded(this, [&] {
        if (isClosed()) {
            ui::messageBox(this, QStringLiteral("Transaksi Sudah Closing !!!"),
                           QStringLiteral("Perhatian"), ui::Icon::Question);
            return;
        }
        std::unique_ptr<Tfrm_inp_trans> entry;
        {
            // The busy cursor ends with this block, before exec, so the normal cursor is back
            // while the entry window is open.
            ui::BusyCursor busy;
            const bool change = sender == BrowbtnMChg && RxMem_setMast->rowCount() > 0;
            entry = std::make_unique<Tfrm_inp_trans>();
            if (!change) {
                if (!lk_iddesa->keyValue().isEmpty()) entry->presetVillage(lk_iddesa->keyValue());
            } else {
                const ui::MemTable& row = *RxMem_setMast;
                entry->presetVillage(row.text(QStringLiteral("iddesa")));
                entry->lk_majelis->setKeyValue(row.text(QStringLiteral("idmajelis")));
                entry->lk_Petugas->setKeyValue(row.text(QStringLiteral("kdtelr")));
                const QVariant day = row.value(QStringLiteral("tglbyr"));
                // A missing payment date clears the field rather than setting a zero date.
                if (day.isValid())
                    entry->ed_tglbyr->setDate(day.toDouble());
                else
                    entry->ed_tglbyr->clear();
                entry->ed_notran->setText(row.text(QStringLiteral("notran")));
                entry->ed_norefs->setText(row.text(QStringLiteral("norefs")));
                entry->pressTransaksi();
            }
        }
        // The list is refreshed however the entry window ends.
        struct RefreshAfter {
            Tfrm_daftar_set_mast* list;
            // The destructor runs whether exec returns or throws, so the list is reloaded either
            // way. The object is declared after the entry window is built, so an exception while
            // presetting skips both the window and the reload. Because it is destroyed before
            // entry, the reload runs while the entry window still exists.
            ~RefreshAfter() {
                ui::guarded(list, [&] { list->refresh(); });
            }
        } refreshAfter{this};
        entry->exec();
    });
}

void Tfrm_daftar_set_mast::btnMDeleteClick() {
    ui::guarded(this, [&] {
        // An empty list does nothing, and nothing is deleted without a Yes. Only the table's
        // current row is deleted, and the list is then reloaded to drop it.
        if (RxMem_setMast->rowCount() == 0) return;
        if (ui::messageBox(this, QStringLiteral("Hapus Data ???"), QStringLiteral("Pertanyaan"),
                           ui::Icon::Question, ui::Yes | ui::No) != ui::Yes)
            return;
        deleteMaster(RxMem_setMast->text(QStringLiteral("notran")));
        refresh();
    });
}

bool Tfrm_daftar_set_mast::eventFilter(QObject* watched, QEvent* event) {
    // Only a left double-click on one of the two watched viewports is handled. Returning true
    // consumes it, so the view does not also act on the click; every other event goes to the base
    // class.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == grid->viewport() || watched == grid->verticalHeader()->viewport())) {
        gridDblClick();
        return true;
    }
    return Tfrm_master::eventFilter(watched, event);
}

void Tfrm_daftar_set_mast::gridDblClick() {
    // Double-click behaves exactly as Ubah, including the closed-day check.
    BrowbtnMAddClick(BrowbtnMChg);
}

void Tfrm_daftar_set_mast::btnCloseClick() {
    close();
}
