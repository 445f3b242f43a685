/*
 * Builds the report's filter dialog in code: a black heading strip over a 2×2 grid of bordered
 * boxes, each a select-all check box above a check list, and the Batal and Oke buttons. fillLists
 * loads the districts and products. Checking a district rereads the villages, and checking a
 * village rereads the groups, whether done by hand or through a list's select-all box.
 * settingChecks_ is raised while code fills or checks a list, so the itemChanged handlers react
 * only to the user. Oke ends the dialog with 1 and Batal with 2, and the caller reads the check
 * marks afterwards.
 */
#include "u_Filter.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "core/ui/guard.h"
#include "filter.h"

using rpt_sisapby::ListItem;

namespace {

// Every panel starts as a Panel-shaped frame at a fixed place; box() later turns the four inner
// ones into plain boxes.
QFrame* panel(QWidget* parent, const char* name, const QRect& geometry, QFrame::Shadow shadow) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(shadow);
    return frame;
}

// One box of the dialog: a select-all box over its check list, inside a bordered panel.
void box(QFrame* frame, QCheckBox*& all, const char* allName, const QString& allText,
         QListWidget*& list, const char* listName, const QString& listName2) {
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    all = new QCheckBox(allText, frame);
    all->setObjectName(allName);
    all->setGeometry(2, 2, frame->width() - 4, 18);
    list = new QListWidget(frame);
    list->setObjectName(listName);
    // The list fills the frame's lower 155 pixels: in a 177-high frame it starts at 22, just under
    // the select-all box at 2 to 20.
    list->setGeometry(0, frame->height() - 155, frame->width(), 155);
    // The last argument becomes the list's accessible name, not its object name.
    list->setAccessibleName(listName2);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
}

QToolButton* flatButton(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setGeometry(at);
    return button;
}

} // namespace

Tfrm_filter::Tfrm_filter(core::db::Transaction& tr, QWidget* parent)
    : Tfrm_master(parent), data_(tr) {
    setObjectName("frm_filter");
    setWindowTitle("Filter Data");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The size is fixed before rect() is read, so Panel1 covers the full 319×415.
    setFixedSize(319, 415);

    Panel1 = panel(this, "Panel1", rect(), QFrame::Raised);
    Label1 = new QLabel(" Filter Data", Panel1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(7, 7, 305, 20);
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet("background: black; color: white;");
    QFont heading("MS Sans Serif", 8);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Columns at 7 and 159 with width 153 share a border pixel (7+153=160); the rows end at 207
    // and 385, which leaves room for the buttons at 388.
    Panel2 = panel(Panel1, "Panel2", {7, 30, 153, 177}, QFrame::Plain);
    Panel3 = panel(Panel1, "Panel3", {159, 30, 153, 177}, QFrame::Plain);
    Panel4 = panel(Panel1, "Panel4", {7, 208, 153, 177}, QFrame::Plain);
    Panel7 = panel(Panel1, "Panel7", {159, 208, 153, 177}, QFrame::Plain);
    box(Panel2, ck_kecamatan, "ck_kecamatan", "Pilih Semua Kecamatan", lis_kecamatan,
        "lis_kecamatan", "Kecamatan");
    box(Panel3, ck_desa, "ck_desa", "Pilih Semua Desa", lis_desa, "lis_desa", "Desa");
    box(Panel4, ck_majelis, "ck_majelis", "Pilih Semua Rembug", lis_majelis, "lis_majelis",
        "Rembug");
    box(Panel7, cb_produk, "cb_produk", "Pilih Semua Produk", lis_produk, "lis_produk", "Produk");

    SpeedButton1 = flatButton(Panel1, "SpeedButton1", "Batal", {159, 388, 75, 22});
    // Oke's right edge, 237+75=312, lines up with the heading's, 7+305.
    sbOk = flatButton(Panel1, "sbOk", "Oke", {237, 388, 75, 22});

    connect(sbOk, &QToolButton::clicked, this, [this] { sbOkClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // clicked comes from the user, not from setChecked. The group and product lists have no
    // itemChanged handler because no list is built from them.
    connect(ck_kecamatan, &QCheckBox::clicked, this, [this] { ck_kecamatanClick(); });
    connect(ck_desa, &QCheckBox::clicked, this, [this] { ck_desaClick(); });
    connect(ck_majelis, &QCheckBox::clicked, this, [this] { ck_majelisClick(); });
    connect(cb_produk, &QCheckBox::clicked, this, [this] { cb_produkClick(); });
    // A check mark the user changes (never one set from code) rebuilds the list below.
    connect(lis_kecamatan, &QListWidget::itemChanged, this, [this] {
        if (!settingChecks_) lis_kecamatanClickCheck();
    });
    connect(lis_desa, &QListWidget::itemChanged, this, [this] {
        if (!settingChecks_) lis_desaClickCheck();
    });
}

void Tfrm_filter::fillLists() {
    // The same district width goes to idsOf in rebuildVillages and in the report, to take the ids
    // back out of the checked texts.
    setItems(lis_kecamatan, data_.districts(), rpt_sisapby::kDistrictIdWidth);
    // Products are listed by their trimmed code: the first three characters of a shorter
    // code carry the blank of the separator.
    std::vector<ListItem> products = data_.products();
    for (ListItem& item : products)
        item.id = item.id.trimmed();
    setItems(lis_produk, products, 0);
}

// Returns display texts, not ids; callers pass them to idsOf with the width the list was filled
// with.
QStringList Tfrm_filter::checkedItems(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) texts << list->item(i)->text();
    return texts;
}

void Tfrm_filter::setItems(QListWidget* list, const std::vector<ListItem>& items, int idWidth) {
    // The flag covers each setCheckState, whose itemChanged would otherwise start a rebuild for a
    // list that is only being filled. Replacing the items drops any earlier checks.
    settingChecks_ = true;
    list->clear();
    for (const ListItem& item : items) {
        auto* entry = new QListWidgetItem(rpt_sisapby::itemText(item.id, idWidth, item.name), list);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        // Every item is 13 high; box() already turned on uniform item sizes.
        entry->setSizeHint({list->width(), 13});
    }
    settingChecks_ = false;
}

void Tfrm_filter::checkAll(QListWidget* list, bool checked) {
    // Without the flag, each item would rebuild the list below once. The select-all handlers
    // rebuild once after the loop instead: checking all of 12 villages costs one group read, not
    // 12.
    settingChecks_ = true;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    settingChecks_ = false;
}

void Tfrm_filter::rebuildVillages() {
    // The checked district texts go back to ids with the width they were padded to.
    const QStringList districts =
        rpt_sisapby::idsOf(checkedItems(lis_kecamatan), rpt_sisapby::kDistrictIdWidth);
    // Read first: a failed read leaves the list as it was.
    setItems(lis_desa, data_.villagesOf(districts), rpt_sisapby::kVillageIdWidth);
}

void Tfrm_filter::rebuildGroups() {
    const QStringList villages =
        rpt_sisapby::idsOf(checkedItems(lis_desa), rpt_sisapby::kVillageIdWidth);
    setItems(lis_majelis, data_.groupsOf(villages), rpt_sisapby::kGroupIdWidth);
}

void Tfrm_filter::sbOkClick() {
    // 1 is the only result the report treats as confirmation.
    done(1);
}
void Tfrm_filter::SpeedButton1Click() {
    done(2);
}

void Tfrm_filter::lis_kecamatanClickCheck() {
    // The rebuilds' database reads run inside ui::guarded; the group and product boxes, which read
    // nothing, call checkAll without it.
    ui::guarded(this, [&] { rebuildVillages(); });
}

void Tfrm_filter::lis_desaClickCheck() {
    ui::guarded(this, [&] { rebuildGroups(); });
}

void Tfrm_filter::ck_kecamatanClick() {
    ui::guarded(this, [&] {
        // With an empty list the box does nothing, not even a reread. Otherwise every item takes
        // the box's state and one rebuild follows: checking it over 5 districts loads the villages
        // of all 5, and clearing it rebuilds from no checked district.
        if (lis_kecamatan->count() == 0) return;
        checkAll(lis_kecamatan, ck_kecamatan->isChecked());
        rebuildVillages();
    });
}

void Tfrm_filter::ck_desaClick() {
    ui::guarded(this, [&] {
        if (lis_desa->count() == 0) return;
        checkAll(lis_desa, ck_desa->isChecked());
        rebuildGroups();
    });
}

void Tfrm_filter::ck_majelisClick() {
    if (lis_majelis->count() > 0) checkAll(lis_majelis, ck_majelis->isChecked());
}

void Tfrm_filter::cb_produkClick() {
    if (lis_produk->count() > 0) checkAll(lis_produk, cb_produk->isChecked());
}
