/*
 * Builds, fills and colours the member rows of the entry window. load reads every member into a
 * RowContent first and computes the row places with layoutRows. It then builds only the rows not
 * built yet and refills the others under a Filling guard, so the cells' signals stay quiet. Each
 * cell is registered in where_ under row × ColCount + column, and the event filter and rowOf turn
 * that number back into a row and a column. Colours always go through fill, which restingColour,
 * paintRow, highlight and setCellEnabled share, so a cell's enabled state must be set before its
 * colour is chosen.
 */
#include "entry_grid.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QProgressBar>

#include "core/error.h"
#include "core/formats.h"
#include "core/ui/accessible.h"
#include "core/ui/amount_edit.h"
#include "core/ui/fit_text.h"
#include "core/ui/lookup_combo.h"
#include "window_parts.h"

namespace ent {
namespace {

// Indexed by Col, so the order must follow the enum; fillRow appends the row's index text, giving
// for example "crepkk" + "07" = "crepkk07".
const char* const kNames[ColCount] = {
    "nomor",  "idangg", "nama",   "spdroping", "ckdroping", "crepkk", "conang", "totang",
    "creskr", "cre4pr", "crekbj", "credpp",    "crebuk",    "crebrc", "debskr", "debmgo",
    "deb4pr", "debpkk", "debbrc", "debmqs",    "totset",    "absens", "sbkete", "lissbkete"};

QString text(const core::Answer& member, const char* key) {
    return member.field(QLatin1String(key)).text();
}

// Throws on a null field. Because load reads every member before touching a cell, this leaves the
// grid as it was.
double number(const core::Answer& member, const char* key) {
    const core::Answer value = member.field(QLatin1String(key));
    if (value.isNull())
        throw core::AnswerError(QStringLiteral("%1: %2 of a member is empty, not a number")
                                    .arg(value.source(), QLatin1String(key)));
    return value.number();
}

} // namespace

const char* colName(Col col) {
    return kNames[col];
}

const std::vector<Col>& tabColumns() {
    static const std::vector<Col> order = {ckdroping, crepkk, conang, creskr, cre4pr,
                                           crekbj,    credpp, crebuk, debskr, debmgo,
                                           deb4pr,    debpkk, debmqs, totset, absens};
    return order;
}

// Field width 2 padded with '0': 7 gives "07", while 100 keeps its three digits.
QString indexText(int row) {
    return QStringLiteral("%1").arg(row, 2, 10, QChar('0'));
}

// Example: sub-groups {1, 1, 2, 2, 3} give baselines 0, 19, 39, 58, 78 and alignments left, left,
// right, right, left. Each change adds one pixel on top of 19 per row.
std::vector<RowPlace> layoutRows(const std::vector<double>& subGroups) {
    std::vector<RowPlace> places;
    places.reserve(subGroups.size());
    double running = 1;
    int changes = 0;
    bool right = false;
    for (size_t i = 0; i < subGroups.size(); ++i) {
        if (subGroups[i] != running) {
            ++changes;
            running = std::trunc(subGroups[i]);
            right = !right;
        }
        places.push_back({int(19 * i) + changes, right});
    }
    return places;
}

QColor faceColour() {
    return QApplication::palette().color(QPalette::Button);
}

QColor windowColour() {
    return QApplication::palette().color(QPalette::Base);
}

// Columns without a spoken name (lissbkete) give an empty string.
QString spokenColumn(Col col) {
    switch (col) {
    case nomor:
        return QStringLiteral("No");
    case idangg:
        return QStringLiteral("ID.Anggota");
    case nama:
        return QStringLiteral("Nama");
    case spdroping:
    case ckdroping:
        return QStringLiteral("Droping");
    case crepkk:
        return QStringLiteral("S.Pkk setor");
    case conang:
        return QStringLiteral("Jumlah angsuran");
    case totang:
        return QStringLiteral("Angsuran");
    case creskr:
        return QStringLiteral("Tab.Skr setor");
    case cre4pr:
        return QStringLiteral("4 % setor");
    case crekbj:
        return QStringLiteral("Kebajikan setor");
    case credpp:
        return QStringLiteral("Asuransi setor");
    case crebuk:
        return QStringLiteral("Buku setor");
    case crebrc:
        return QStringLiteral("Tab.BRC setor");
    case debskr:
        return QStringLiteral("Tab.Skr tarik");
    case debmgo:
        return QStringLiteral("Minggon tarik");
    case deb4pr:
        return QStringLiteral("4% tarik");
    case debpkk:
        return QStringLiteral("S.Pkk tarik");
    case debbrc:
        return QStringLiteral("Tab.BRC tarik");
    case debmqs:
        return QStringLiteral("Muqasah");
    case totset:
        return QStringLiteral("TOTAL");
    case absens:
        return QStringLiteral("Absen");
    case sbkete:
        return QStringLiteral("Keterangan");
    case lissbkete:
    case ColCount:
        break;
    }
    return {};
}

// Each cast matches the widget buildRow puts in that column; the column passed in is not checked.
ui::AmountEdit* RowCells::amount(Col col) const {
    return static_cast<ui::AmountEdit*>(cell[col]);
}
QCheckBox* RowCells::droping() const {
    return static_cast<QCheckBox*>(cell[ckdroping]);
}
ui::LookupCombo* RowCells::attendance() const {
    return static_cast<ui::LookupCombo*>(cell[absens]);
}
QLabel* RowCells::label(Col col) const {
    return static_cast<QLabel*>(cell[col]);
}

// Every value of a member's row, read before any cell changes.
struct RowContent {
    QString id, name, plafon, vins, absens;
    bool shown = false, ticked = false;
    double subGroup = 0;
    // Only the amount columns of these two arrays are filled; the other slots stay 0 and false.
    std::array<double, ColCount> value{}; // the amount cells' values
    std::array<bool, ColCount> enabled{}; // the amount cells' enabled state
};

namespace {

// Where a cell stands: left, top from the row's baseline, width, height.
struct Place {
    int left, top, width, height;
};
// Indexed by Col; top is added to the row's baseline. With baseline 39, the droping box {243, 1,
// 66, 16} lands at (243, 40). On screen deb4pr stands left of debmgo, unlike their order in the
// enum.
const Place kPlaces[ColCount] = {
    {-1, -1, 25, 20},   {23, -1, 72, 20},   {95, -1, 146, 20}, {241, -1, 70, 20}, {243, 1, 66, 16},
    {310, -1, 45, 20},  {354, -1, 30, 20},  {383, -1, 58, 20}, {440, -1, 50, 20}, {489, -1, 50, 20},
    {539, -1, 50, 20},  {589, -1, 50, 20},  {639, -1, 50, 20}, {688, -1, 50, 20}, {737, -1, 50, 20},
    {834, -1, 50, 20},  {786, -1, 50, 20},  {884, -1, 50, 20}, {933, -1, 50, 20}, {982, -1, 50, 20},
    {1031, -1, 64, 20}, {1095, -1, 40, 20}, {1134, 0, 20, 19}, {1180, -1, 19, 20}};

// The amount cells, with the member's key each shows.
struct AmountKey {
    Col col;
    const char* key;
};
// The keys do not always match the column names: crepkk shows CRELWK and debpkk shows DEBLWK.
const AmountKey kAmountKeys[] = {{crepkk, "CRELWK"}, {totang, "TOTANG"}, {creskr, "CRESKR"},
                                 {cre4pr, "CRE4PR"}, {crekbj, "CREKBJ"}, {credpp, "CREDPP"},
                                 {crebuk, "CREBUK"}, {crebrc, "CREBRC"}, {debskr, "DEBSKR"},
                                 {deb4pr, "DEB4PR"}, {debmgo, "DEBMGO"}, {debpkk, "DEBLWK"},
                                 {debbrc, "DEBBRC"}, {debmqs, "DEBMQS"}};

// conang plus the 14 keyed columns: 15 amount cells per row.
bool isAmount(Col col) {
    return col == conang || std::any_of(std::begin(kAmountKeys), std::end(kAmountKeys),
                                        [col](const AmountKey& a) { return a.col == col; });
}

RowContent readContent(const core::Answer& member) {
    RowContent c;
    c.subGroup = number(member, "KELOMP");
    c.id = text(member, "IDANGGOTA");
    c.name = text(member, "NAMA").trimmed();
    // A box that is not shown is never ticked, whatever FLDROP holds.
    c.shown = text(member, "FLVISB") == QStringLiteral("Y");
    c.ticked = c.shown && text(member, "FLDROP") == QStringLiteral("Y");
    c.plafon = core::formatFloat(QStringLiteral(",0.##"), number(member, "PLAFON"));
    for (const AmountKey& a : kAmountKeys) {
        c.value[a.col] = number(member, a.key);
        // Every keyed amount starts enabled except totang; the lines below narrow crepkk, the two
        // BRC columns and debmqs.
        c.enabled[a.col] = a.col != totang;
    }
    const double count = number(member, "CONBYR");
    // The cell shows the truncated count, while the debmqs test below compares the count as read.
    c.value[conang] = std::trunc(count);
    c.enabled[conang] = true; // until the pass after the load
    c.enabled[crepkk] = text(member, "STSANGGOTA") == QStringLiteral("0");
    const bool brc = text(member, "FLTABRC").trimmed() == QStringLiteral("Y");
    c.enabled[crebrc] = c.enabled[debbrc] = brc;
    // Example: CONBYR 10, SALCNT 10 and STSPYD "1" enable debmqs; CONBYR 9 leaves it disabled.
    c.enabled[debmqs] =
        count >= number(member, "SALCNT") && text(member, "STSPYD") == QStringLiteral("1");
    c.absens = text(member, "ABSENS").trimmed();
    c.vins = text(member, "VINS");
    return c;
}

// Signals of the cells are not passed on while the grid fills them.
class Filling {
  public:
    // Sets the flag for the guard's lifetime. The destructor clears it also when an exception
    // leaves load.
    explicit Filling(bool& flag) : flag_(flag) { flag_ = true; }
    ~Filling() { flag_ = false; }

  private:
    bool& flag_;
};

} // namespace

EntryGrid::EntryGrid(QWidget* content, ui::MemTable* attendanceCodes, QObject* parent)
    : QObject(parent), content_(content), attendanceCodes_(attendanceCodes) {}

EntryGrid::~EntryGrid() = default;

void EntryGrid::load(const core::Answer& rows, QProgressBar* progress) {
    // Checked before anything is read, so a wrong answer changes nothing.
    if (!rows.isArray())
        throw core::AnswerError(
            QStringLiteral("The answer of %1 is not a list of members").arg(rows.source()));
    const int count = rows.count();
    std::vector<RowContent> contents;
    contents.reserve(size_t(count));
    std::vector<double> subGroups;
    subGroups.reserve(size_t(count));
    // Every row is read into contents before the first cell changes.
    for (int i = 0; i < count; ++i) {
        contents.push_back(readContent(rows.child(i)));
        subGroups.push_back(contents.back().subGroup);
    }
    const std::vector<RowPlace> places = layoutRows(subGroups);

    // From here until load returns, live() is false, so setValue, setChecked and setKeyValue emit
    // no handler signal.
    const Filling filling(filling_);
    parts::ProgressSteps steps(progress, count);
    rows_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const bool built = i < builtRows();
        if (!built) buildRow(i);
        // wasHidden is true for a row that exists but that the previous load left hidden because
        // its group was smaller.
        fillRow(i, contents[size_t(i)], places[size_t(i)], built && i >= unhidden_);
        steps.reach(i + 1);
    }
    // The rows of a larger group before wait hidden and nameless.
    for (int i = count; i < std::max(count_, unhidden_); ++i)
        for (QWidget* cell : rows_[size_t(i)].cell) {
            cell->setObjectName(QString());
            cell->hide();
        }
    count_ = count;
    unhidden_ = count;
    // Example: a last baseline of 78 gives a height of 97.
    height_ = count > 0 ? places.back().baseline + 19 : 0;
    highlighted_ = -1;
}

void EntryGrid::clear(QProgressBar* progress) {
    progress->setRange(0, qMax(0, count_ - 1));
    progress->setValue(0);
    // The cells keep their visibility. unhidden_ stays as it was, so the next load knows which
    // rows it must hide or need not show again.
    for (int i = 0; i < count_; ++i)
        for (QWidget* cell : rows_[size_t(i)].cell)
            cell->setObjectName(QString());
    count_ = 0;
    height_ = 0;
    highlighted_ = -1;
}

void EntryGrid::buildRow(int index) {
    RowCells cells;
    auto panel = [&](Col col) {
        auto* p = new ui::ClickPanel(QString(), content_);
        p->setFrameShape(QFrame::Box);
        p->setAutoFillBackground(true);
        cells.cell[col] = p;
        return p;
    };
    // Together with the frame, box, amount edits, combo and remark panel below, these fill all 24
    // slots. The loops over cell rely on that.
    for (Col col : {nomor, idangg, nama, totset, lissbkete})
        panel(col);
    cells.label(totset)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (Col col : {nomor, idangg, nama, totset})
        ui::keepWhole(cells.cell[col]);

    auto* frame = new QFrame(content_);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    cells.cell[spdroping] = frame;

    auto* box = new QCheckBox(content_);
    box->setLayoutDirection(Qt::RightToLeft); // caption to the left of the box
    box->setAutoFillBackground(true);
    ui::keepWhole(box);
    cells.cell[ckdroping] = box;

    // Fills the 15 columns isAmount accepts.
    for (int c = 0; c < ColCount; ++c)
        if (isAmount(Col(c))) cells.cell[c] = new ui::AmountEdit(content_);
    // The instalment count takes at most three characters.
    cells.amount(conang)->setMaxLength(3);

    auto* code = new ui::LookupCombo(content_);
    code->setTable(attendanceCodes_);
    code->setKeyField(QStringLiteral("kode"));
    code->setDisplayFields({QStringLiteral("kode"), QStringLiteral("ketera")});
    code->setDropDownCount(4);
    code->setDropDownWidth(80);
    code->setFocusPolicy(Qt::StrongFocus); // the wheel scrolls past it, never into it
    cells.cell[absens] = code;

    ui::ClickPanel* remark = panel(sbkete);
    remark->setText(QStringLiteral("..."));
    QFont bold = remark->font();
    bold.setBold(true);
    remark->setFont(bold);
    remark->setFrameShadow(QFrame::Raised);
    remark->setFrameShape(QFrame::Panel);
    remark->setCursor(Qt::PointingHandCursor);

    // The number, member id, name and remark button take the focus by a click only; the
    // row total, the instalment amount and the hidden panel never.
    for (Col col : {nomor, idangg, nama, sbkete})
        cells.cell[col]->setFocusPolicy(Qt::ClickFocus);
    for (Col col : {totang, totset, lissbkete})
        cells.cell[col]->setFocusPolicy(Qt::NoFocus);
    // Example: row 3, column crepkk (5) is stored as 3 × 24 + 5 = 77; 77 / 24 gives row 3 and 77 %
    // 24 gives column 5.
    for (int c = 0; c < ColCount; ++c)
        where_.insert(cells.cell[c], index * ColCount + c);
    rows_.push_back(cells);
    // Runs after push_back, because connectRow reads rows_[index].
    connectRow(index);
}

void EntryGrid::fillRow(int index, const RowContent& content, const RowPlace& place,
                        bool wasHidden) {
    const RowCells& cells = rows_[size_t(index)];
    const QString nn = indexText(index);
    for (int c = 0; c < ColCount; ++c) {
        const Place& at = kPlaces[c];
        cells.cell[c]->setObjectName(QLatin1String(kNames[c]) + nn);
        cells.cell[c]->setGeometry(at.left, place.baseline + at.top, at.width, at.height);
    }
    cells.label(nomor)->setText(nn);
    cells.label(idangg)->setText(content.id);
    // Padded with a space on each side so the text clears the frame whichever side it is aligned
    // to.
    cells.label(nama)->setText(' ' + content.name + ' ');
    cells.label(nama)->setAlignment((place.rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                                    Qt::AlignVCenter);
    cells.label(totset)->setText(core::formatFloat(QStringLiteral(",0.##"), 0) + ' ');
    cells.label(lissbkete)->setText(content.vins);

    // The caption is set before nameRow, which copies it into the box's accessible description.
    cells.droping()->setText(content.plafon);
    cells.droping()->setChecked(content.ticked);
    for (int c = 0; c < ColCount; ++c) {
        if (!isAmount(Col(c))) continue;
        cells.amount(Col(c))->setValue(content.value[c]);
        cells.cell[c]->setEnabled(content.enabled[c]);
    }
    cells.attendance()->setKeyValue(content.absens);

    nameRow(index, content.name);
    // Runs after the enabled states are set, because restingColour reads isEnabled for five
    // columns.
    for (int c = 0; c < ColCount; ++c)
        fill(cells.cell[c], restingColour(index, Col(c)));
    // Rows below unhidden_ that were not hidden are already shown and are left as they are.
    if (wasHidden || index >= unhidden_)
        for (QWidget* cell : cells.cell)
            cell->show();
    // Comes after the show loop, which would otherwise reveal a box the member should not see.
    cells.droping()->setVisible(content.shown);
}

void EntryGrid::connectRow(int index) {
    const RowCells& cells = rows_[size_t(index)];
    // totang is left out: it never takes the focus and sends no amountChanged.
    for (Col col : {crepkk, conang, creskr, cre4pr, crekbj, credpp, crebuk, crebrc, debskr, deb4pr,
                    debmgo, debpkk, debbrc, debmqs})
        connect(cells.amount(col), &ui::AmountEdit::valueChanged, this, [this, index, col] {
            if (live(index)) emit amountChanged(index, col);
        });
    connect(cells.droping(), &QCheckBox::toggled, this, [this, index] {
        if (live(index)) emit dropingClicked(index);
    });
    for (Col col : {nomor, idangg, nama})
        connect(static_cast<ui::ClickPanel*>(cells.cell[col]), &ui::ClickPanel::clicked, this,
                [this, index, col] {
                    if (live(index)) emit cellEntered(index, rows_[size_t(index)].cell[col]);
                });
    connect(static_cast<ui::ClickPanel*>(cells.cell[sbkete]), &ui::ClickPanel::clicked, this,
            [this, index] {
                if (live(index)) emit remarkClicked(index);
            });
    // These cells report focus through the filter; among them, only the attendance box's wheel
    // events are intercepted.
    for (Col col : {ckdroping, crepkk, conang, creskr, cre4pr, crekbj, credpp, crebuk, crebrc,
                    debskr, deb4pr, debmgo, debpkk, debbrc, debmqs, absens})
        cells.cell[col]->installEventFilter(this);
}

void EntryGrid::fill(QWidget* cell, const QColor& colour) {
    if (cell->testAttribute(Qt::WA_SetPalette) && cell->palette().color(QPalette::Window) == colour)
        return;
    parts::setFill(cell, colour);
}

bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    // The wheel scrolls the grid, also over an attendance box: the box would otherwise
    // step the code of every member the pointer passes.
    const int at = where_.value(watched, -1);
    // An unregistered object gives -1, and -1 % ColCount is -1, which matches no column.
    if (event->type() == QEvent::Wheel && at % ColCount == absens) {
        // Returning true keeps the box from stepping its code. Ignoring the event lets the
        // application pass the wheel on to the parents, up to the scroll box.
        event->ignore();
        return true;
    }
    // Only the cells connectRow filtered arrive here; the click panels report through their
    // clicked signal instead.
    if (event->type() == QEvent::FocusIn && at >= 0 && live(at / ColCount))
        emit cellEntered(at / ColCount, static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

int EntryGrid::rowOf(const QWidget* cell) const {
    const int at = where_.value(cell, -1);
    // A built row that is waiting beyond count_ gives -1, the same as a foreign widget.
    return at >= 0 && at / ColCount < count_ ? at / ColCount : -1;
}

QColor EntryGrid::restingColour(int row, Col col) const {
    // The five columns whose enabled state readContent or a later pass decides per member follow
    // that state; the others keep a fixed colour.
    switch (col) {
    case crepkk:
    case conang:
    case crebrc:
    case debbrc:
    case debmqs:
        return cell(row, col)->isEnabled() ? windowColour() : faceColour();
    case creskr:
    case cre4pr:
    case crekbj:
    case credpp:
    case crebuk:
    case debskr:
    case debmgo:
    case deb4pr:
    case debpkk:
    case absens:
        return windowColour();
    case totset:
        return totalColour;
    default:
        return faceColour();
    }
}

void EntryGrid::paintRow(int row, bool highlighted) {
    // The range check lets highlight repaint the previous row when it is -1, or a row that has
    // since gone, without effect.
    if (row < 0 || row >= rowCount()) return;
    for (int c = 0; c < ColCount; ++c)
        fill(cell(row, Col(c)), highlighted ? highlightColour : restingColour(row, Col(c)));
}

void EntryGrid::highlight(int row) {
    // When the same row is highlighted again, only the highlight is repainted.
    if (highlighted_ != row) paintRow(highlighted_, false);
    highlighted_ = row;
    paintRow(row, true);
}

void EntryGrid::nameRow(int row, const QString& member) {
    const RowCells& cells = rows_.at(size_t(row));
    auto named = [&](Col col) { return spokenColumn(col) + QStringLiteral(", ") + member; };
    for (Col col : {ckdroping, crepkk, conang, totang, creskr, cre4pr, crekbj, credpp, crebuk,
                    crebrc, debskr, debmgo, deb4pr, debpkk, debbrc, debmqs, absens})
        cells.cell[col]->setAccessibleName(named(col));
    // The droping box's caption is the financing amount: read after its name.
    cells.droping()->setAccessibleDescription(cells.droping()->text());
    ui::showsValue(cells.label(totset), named(totset));
    static_cast<ui::ClickPanel*>(cells.cell[sbkete])->setActsAsButton(named(sbkete));
}

void EntryGrid::setCellEnabled(int row, Col col, bool enabled) {
    QWidget* w = cell(row, col);
    w->setEnabled(enabled);
    // A row that is highlighted keeps its highlight; otherwise the cell takes its colour for the
    // new state.
    fill(w, highlighted_ == row ? highlightColour : restingColour(row, col));
}

} // namespace ent
