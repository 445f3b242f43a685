#include "entry_grid.h"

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

const char* const kNames[ColCount] = {
    "nomor",  "idangg", "nama",   "spdroping", "ckdroping", "crepkk", "conang", "totang",
    "creskr", "cre4pr", "crekbj", "credpp",    "crebuk",    "crebrc", "debskr", "debmgo",
    "deb4pr", "debpkk", "debbrc", "debmqs",    "totset",    "absens", "sbkete", "lissbkete"};

const char* const kRowProperty = "entRow";
const char* const kColProperty = "entCol";

QString text(const core::Answer& member, const char* key) {
    return member.field(QLatin1String(key)).text();
}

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

QString indexText(int row) {
    return QStringLiteral("%1").arg(row, 2, 10, QChar('0'));
}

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

EntryGrid::EntryGrid(QWidget* content, ui::MemTable* attendanceCodes, QObject* parent)
    : QObject(parent), content_(content), attendanceCodes_(attendanceCodes) {}

EntryGrid::~EntryGrid() = default;

void EntryGrid::build(const core::Answer& rows, QProgressBar* progress) {
    if (!rows.isArray())
        throw core::AnswerError(
            QStringLiteral("The answer of %1 is not a list of members").arg(rows.source()));
    const int count = rows.count();
    std::vector<double> subGroups;
    subGroups.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        subGroups.push_back(number(rows.child(i), "KELOMP"));
    const std::vector<RowPlace> places = layoutRows(subGroups);
    progress->setMaximum(count);
    rows_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        buildRow(i, rows.child(i), places[size_t(i)]);
        progress->setValue(i + 1);
    }
}

void EntryGrid::buildRow(int index, const core::Answer& member, const RowPlace& place) {
    // A row stopped by an unreadable value leaves none of its cells behind.
    const QList<QObject*> before = content_->children();
    try {
        buildCells(index, member, place);
    } catch (...) {
        for (QObject* child : content_->children())
            if (!before.contains(child)) delete child;
        throw;
    }
}

void EntryGrid::clear(QProgressBar* progress) {
    progress->setRange(0, qMax(0, rowCount() - 1));
    for (int i = rowCount() - 1; i >= 0; --i) {
        for (QWidget* cell : rows_[size_t(i)].cell)
            delete cell;
        rows_.pop_back();
        progress->setValue(i);
    }
    highlighted_ = -1;
}

void EntryGrid::buildCells(int index, const core::Answer& member, const RowPlace& place) {
    RowCells cells;
    const QString nn = indexText(index);
    const int y = place.baseline;
    const QColor face = faceColour();
    const QColor window = windowColour();

    auto name = [&](QWidget* w, Col col) {
        w->setObjectName(QLatin1String(kNames[col]) + nn);
        w->setProperty(kRowProperty, index);
        w->setProperty(kColProperty, int(col));
        cells.cell[col] = w;
    };
    auto panel = [&](Col col, const QString& caption, int left, int top, int width, int height,
                     const QColor& colour, Qt::Alignment align = Qt::AlignCenter) {
        auto* p = new ui::ClickPanel(caption, content_);
        name(p, col);
        p->setFrameShape(QFrame::Box);
        p->setAlignment(align);
        p->setGeometry(left, top, width, height);
        ent::parts::setFill(p, colour);
        p->setAutoFillBackground(true);
        return p;
    };
    auto amount = [&](Col col, int left, int width, double value, bool enabled) {
        auto* e = new ui::AmountEdit(content_);
        name(e, col);
        e->setGeometry(left, y - 1, width, 20);
        e->setValue(value);
        e->setEnabled(enabled);
        ent::parts::setFill(e, enabled ? window : face);
        return e;
    };

    panel(nomor, nn, -1, y - 1, 25, 20, face);
    panel(idangg, text(member, "IDANGGOTA"), 23, y - 1, 72, 20, face);
    panel(nama, ' ' + text(member, "NAMA").trimmed() + ' ', 95, y - 1, 146, 20, face,
          (place.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);

    auto* frame = new QFrame(content_);
    name(frame, spdroping);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(241, y - 1, 70, 20);
    ent::parts::setFill(frame, face);
    frame->setAutoFillBackground(true);

    const bool shown = text(member, "FLVISB") == QStringLiteral("Y");
    auto* box = new QCheckBox(content_);
    name(box, ckdroping);
    box->setLayoutDirection(Qt::RightToLeft); // caption to the left of the box
    box->setText(core::formatFloat(QStringLiteral(",0.##"), number(member, "PLAFON")));
    box->setGeometry(243, y + 1, 66, 16);
    box->setChecked(shown && text(member, "FLDROP") == QStringLiteral("Y"));
    box->setVisible(shown);
    ui::keepWhole(box);
    ent::parts::setFill(box, face);
    box->setAutoFillBackground(true);

    amount(crepkk, 310, 45, number(member, "CRELWK"),
           text(member, "STSANGGOTA") == QStringLiteral("0"));
    ui::AmountEdit* count = amount(conang, 354, 30, std::trunc(number(member, "CONBYR")), true);
    count->setMaxLength(3);
    amount(totang, 383, 58, number(member, "TOTANG"), false);
    struct Plain {
        Col col;
        int left, width;
        const char* key;
    };
    // The amount cells every member may use: deposits, then withdrawals.
    static const Plain plain[] = {
        {creskr, 440, 50, "CRESKR"}, {cre4pr, 489, 50, "CRE4PR"}, {crekbj, 539, 50, "CREKBJ"},
        {credpp, 589, 50, "CREDPP"}, {crebuk, 639, 50, "CREBUK"}, {debskr, 737, 50, "DEBSKR"},
        {deb4pr, 786, 50, "DEB4PR"}, {debmgo, 834, 50, "DEBMGO"}, {debpkk, 884, 50, "DEBLWK"}};
    for (const Plain& cell : plain)
        amount(cell.col, cell.left, cell.width, number(member, cell.key), true);
    const bool brc = text(member, "FLTABRC").trimmed() == QStringLiteral("Y");
    amount(crebrc, 688, 50, number(member, "CREBRC"), brc);
    amount(debbrc, 933, 50, number(member, "DEBBRC"), brc);
    amount(debmqs, 982, 50, number(member, "DEBMQS"),
           number(member, "CONBYR") >= number(member, "SALCNT") &&
               text(member, "STSPYD") == QStringLiteral("1"));
    panel(totset, core::formatFloat(QStringLiteral(",0.##"), 0) + ' ', 1031, y - 1, 64, 20,
          totalColour, Qt::AlignRight | Qt::AlignVCenter);

    auto* code = new ui::LookupCombo(content_);
    name(code, absens);
    code->setTable(attendanceCodes_);
    code->setKeyField(QStringLiteral("kode"));
    code->setDisplayFields({QStringLiteral("kode"), QStringLiteral("ketera")});
    code->setDropDownCount(4);
    code->setDropDownWidth(80);
    code->setGeometry(1095, y - 1, 40, 20);
    code->setKeyValue(text(member, "ABSENS").trimmed());
    code->setFocusPolicy(Qt::StrongFocus); // the wheel scrolls past it, never into it
    ent::parts::setFill(code, window);

    ui::ClickPanel* remark = panel(sbkete, QStringLiteral("..."), 1134, y, 20, 19, face);
    QFont bold = remark->font();
    bold.setBold(true);
    remark->setFont(bold);
    remark->setFrameShadow(QFrame::Raised);
    remark->setFrameShape(QFrame::Panel);
    remark->setCursor(Qt::PointingHandCursor);
    panel(lissbkete, text(member, "VINS"), 1180, y - 1, 19, 20, face);

    for (Col col : {nomor, idangg, nama, totset})
        ui::keepWhole(cells.cell[col]);

    rows_.push_back(cells);
    nameRow(index, text(member, "NAMA").trimmed());
    for (QWidget* cell : cells.cell)
        cell->show();
    cells.cell[ckdroping]->setVisible(shown);
    connectRow(index);
}

void EntryGrid::connectRow(int index) {
    const RowCells& cells = rows_[size_t(index)];
    for (Col col : {crepkk, conang, creskr, cre4pr, crekbj, credpp, crebuk, crebrc, debskr, deb4pr,
                    debmgo, debpkk, debbrc, debmqs})
        connect(cells.amount(col), &ui::AmountEdit::valueChanged, this,
                [this, index, col] { emit amountChanged(index, col); });
    connect(cells.droping(), &QCheckBox::toggled, this,
            [this, index] { emit dropingClicked(index); });
    for (Col col : {nomor, idangg, nama})
        connect(static_cast<ui::ClickPanel*>(cells.cell[col]), &ui::ClickPanel::clicked, this,
                [this, index, col] { emit cellEntered(index, rows_[size_t(index)].cell[col]); });
    connect(static_cast<ui::ClickPanel*>(cells.cell[sbkete]), &ui::ClickPanel::clicked, this,
            [this, index] { emit remarkClicked(index); });
    for (Col col : {ckdroping, crepkk, conang, creskr, cre4pr, crekbj, credpp, crebuk, crebrc,
                    debskr, deb4pr, debmgo, debpkk, debbrc, debmqs, absens})
        cells.cell[col]->installEventFilter(this);
}

bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    // The wheel scrolls the grid, also over an attendance box: the box would otherwise
    // step the code of every member the pointer passes.
    if (event->type() == QEvent::Wheel && watched->property(kColProperty) == int(absens)) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        const QVariant row = watched->property(kRowProperty);
        if (row.isValid()) emit cellEntered(row.toInt(), static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

QColor EntryGrid::restingColour(int row, Col col) const {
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
    if (row < 0 || row >= rowCount()) return;
    for (int c = 0; c < ColCount; ++c)
        ent::parts::setFill(cell(row, Col(c)),
                            highlighted ? highlightColour : restingColour(row, Col(c)));
}

void EntryGrid::highlight(int row) {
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
    ent::parts::setFill(w, highlighted_ == row ? highlightColour : restingColour(row, col));
}

} // namespace ent
