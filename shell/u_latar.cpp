/*
 * Builds the shell's main window and keeps the signed-in session in the u_latar globals. The
 * constructor builds the tool bar, menu panel, office header and status bar, starts the clock and
 * reads the background picture. The first activation or showing queues FormActivate, which runs
 * the sign-in form once while the tool bar stays hidden, then loads the pictures. The group
 * buttons and the search box refill the menu list from the menu text kept in MemMenu, and a
 * double-click hands the chosen caption to shell::openMenuEntry. The destructor sends the sign-out
 * when a user id is set and then clears the session.
 */
#include "u_latar.h"

#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/answer.h"
#include "core/error.h"
#include "core/ini_file.h"
#include "core/ui/fit_text.h"
#include "core/ui/guard.h"
#include "core/web_client.h"
#include "module_launcher.h"
#include "pictures.h"
#include "shell_clock.h"
#include "u_login.h"

namespace u_latar {
QString userid;
QString paswrd;
QString nokant;
QString nmkant;
QString alamt1;
QString alamt2;
QString nmlemb;
QString notelp;
QString namadb;
// Zero until loadOfficeInfo or refreshSystemDate sets it; clearSession resets neither this nor
// loginPending.
core::DateTimeValue tglsek = 0;
bool loginPending = false;
bool endsUnattended = false;

// Called from FormDestroy after the sign-out, so the sign-out still sees userid and paswrd.
void clearSession() {
    for (QString* value :
         {&userid, &paswrd, &nokant, &nmkant, &alamt1, &alamt2, &nmlemb, &notelp, &namadb})
        value->clear();
    endsUnattended = false;
}
} // namespace u_latar

// Set by the constructor; the destructor clears it only while it still points at that window.
Tfrm_latar* frm_latar = nullptr;

namespace {

const QColor kToolBarBlue(0, 162, 233);
const QColor kMenuBackground(240, 251, 255);
// Room the tool bar takes at the top while it shows; layoutControls puts the menu panel below it.
constexpr int kToolBarHeight = 65;
constexpr int kSplitterWidth = 3;
constexpr int kOfficeLabelWidth = 368;

// The bar between the menu panel and the work area. Dragging it resizes the menu panel
// when the mouse is released.
class SplitterBar : public QWidget {
  public:
    SplitterBar(QWidget* parent, std::function<void(int)> moved)
        : QWidget(parent), moved_(std::move(moved)) {
        setCursor(Qt::SplitHCursor);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressX_ = event->globalPosition().toPoint().x();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || pressX_ < 0) return;
        const int delta = event->globalPosition().toPoint().x() - pressX_;
        pressX_ = -1;
        // The new left edge: a bar at x 227 dragged 50 px right gives 277, which the callback
        // passes to setMenuWidth as the menu width.
        moved_(x() + delta);
    }

  private:
    std::function<void(int)> moved_;
    // -1 means no drag is under way; only a left-button press starts one, so a release without a
    // press does nothing.
    int pressX_ = -1;
};

// Without auto-fill the palette's Window colour is never painted behind the widget.
void fillWith(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Names are relative to the Image folder; a missing file gives a null pixmap, and the tool buttons
// then show their caption text.
QPixmap picture(const QString& name) {
    return shell::programPicture("Image/" + name);
}

// Upper case of the letters a to z only; every other character stays as it is.
QString upperAZ(QString text) {
    for (QChar& c : text)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

// A menu entry's group matches as a value: the number 3 and the text "3" are the same
// group; two texts match only when equal.
bool sameGroup(const core::Answer& kdmodl, const QString& group) {
    if (kdmodl.isNumber()) {
        try {
            // The group comes from a button tag: "3" converts to 3 and matches a numeric KDMODL of
            // 3, while a text that does not convert counts as no match.
            return kdmodl.number() == core::textToFloat(group);
        } catch (const core::ConvertError&) {
            return false;
        }
    }
    return kdmodl.text() == group;
}

} // namespace

// Registers itself in frm_latar before building; FormCreate runs after every part exists and sets
// loginPending, which the first activation or showing then reads.
Tfrm_latar::Tfrm_latar(QWidget* parent) : QWidget(parent) {
    setObjectName("frm_latar");
    frm_latar = this;
    setWindowTitle(QString());
    buildToolBar();
    buildMenuPanel();
    buildOfficeHeader();
    buildStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // The shown text changes once a second; the timer wakes just after each change
    // instead of every 10 ms, so an idle program costs next to nothing.
    Timer1->setSingleShot(true);
    // Precise timing, so each wake lands just after the second turns, as Timer1Timer computes it.
    Timer1->setTimerType(Qt::PreciseTimer);
    // Only the first wake uses 10 ms; Timer1Timer restarts the timer with its own interval each
    // time.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &Tfrm_latar::Timer1Timer);
    Timer1->start();
    FormCreate();
}

Tfrm_latar::~Tfrm_latar() {
    // Runs first, while the widgets and the session values still exist.
    FormDestroy();
    if (frm_latar == this) frm_latar = nullptr;
}

void Tfrm_latar::buildToolBar() {
    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    fillWith(Panel, kToolBarBlue);
    // Hidden until the sign-in form closes; until then layoutControls lets the menu panel start at
    // the very top.
    Panel->hide();

    Image1 = new QLabel(Panel);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(300, 59);

    // Array order sets the tags 1 to 8 and the order from left to right, which differs from the
    // numbers in the member names.
    const struct {
        QToolButton** button;
        const char* name;
        const char* caption;
    } groups[] = {{&RxSpeedButton1, "RxSpeedButton1", "MASTER"},
                  {&RxSpeedButton8, "RxSpeedButton8", "ANGGOTA"},
                  {&RxSpeedButton2, "RxSpeedButton2", "REGISTRASI TRANSAKSI"},
                  {&RxSpeedButton7, "RxSpeedButton7", "POSTING"},
                  {&RxSpeedButton4, "RxSpeedButton4", "LAPORAN"},
                  {&RxSpeedButton3, "RxSpeedButton3", "LAPORAN PEMBIAYAAN"},
                  {&RxSpeedButton9, "RxSpeedButton9", "LEDGER"},
                  {&RxSpeedButton5, "RxSpeedButton5", "PERKAKAS"}};
    auto makeButton = [this](const char* name, const QString& caption, const QString& file, int x) {
        auto* button = new QToolButton(Panel);
        button->setObjectName(name);
        button->setAutoRaise(true);
        // The caption is drawn in the picture; it shows as text only when the picture is missing.
        button->setText(caption);
        button->setAccessibleName(caption);
        button->setProperty("picture", file); // loadPictures()
        button->setIconSize(QSize(70, 58));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(x, 2, 74, 61);
        return button;
    };
    // Buttons sit 74 px apart from x 4, so after the eighth x is 596, the bevel goes to 598 and
    // the exit button to 606.
    int x = 4;
    for (int i = 0; i < 8; ++i) {
        const int tag = i + 1;
        QToolButton* button = makeButton(groups[i].name, QString::fromLatin1(groups[i].caption),
                                         QStringLiteral("group%1.png").arg(tag), x);
        button->setProperty("tag", tag);
        // The tag picks the group: fillMenu receives it as text, so tag 3 gives "3".
        connect(button, &QToolButton::clicked, this, [this, tag] { RxSpeedButton1Click(tag); });
        *groups[i].button = button;
        x += 74;
    }
    Bevel2 = new QFrame(Panel);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel2->setGeometry(x + 2, 4, 4, 57);
    RxSpeedButton6 = makeButton("RxSpeedButton6", QStringLiteral("KELUAR"),
                                QStringLiteral("keluar.png"), x + 10);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &Tfrm_latar::RxSpeedButton6Click);
}

void Tfrm_latar::buildMenuPanel() {
    pnlMenu = new QWidget(this);
    pnlMenu->setObjectName("pnlMenu");
    auto* column = new QVBoxLayout(pnlMenu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new QFrame(pnlMenu);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(30);
    fillWith(Panel2, kToolBarBlue);
    Image2 = new QLabel(Panel2);
    Image2->setObjectName("Image2");
    Image2->setGeometry(6, 4, 215, 22);
    edCariMenu = new QLineEdit(Panel2);
    edCariMenu->setObjectName("edCariMenu");
    edCariMenu->setAccessibleName(QStringLiteral("Cari Menu"));
    edCariMenu->setFrame(false);
    edCariMenu->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    edCariMenu->setGeometry(16, 7, 172, 16);
    connect(edCariMenu, &QLineEdit::textChanged, this, &Tfrm_latar::edCariMenuChange);
    column->addWidget(Panel2);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel3 = new QFrame(pnlMenu);
    Panel3->setObjectName("Panel3");
    Panel3->setFixedWidth(8);
    fillWith(Panel3, kToolBarBlue);
    row->addWidget(Panel3);
    olLaporan = new QListWidget(pnlMenu);
    olLaporan->setObjectName("olLaporan");
    olLaporan->setAccessibleName(QStringLiteral("Menu"));
    olLaporan->setFrameShape(QFrame::NoFrame);
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPointSize(8);
    olLaporan->setFont(listFont);
    QPalette palette = olLaporan->palette();
    palette.setColor(QPalette::Base, kMenuBackground);
    olLaporan->setPalette(palette);
    // Any double-click of the list runs the selected entry, also one below the last entry.
    olLaporan->viewport()->installEventFilter(this);
    row->addWidget(olLaporan);
    column->addLayout(row);

    // Hidden holder of the menu text, which fillMenu parses again on every refill.
    MemMenu = new QPlainTextEdit(this);
    MemMenu->setObjectName("MemMenu");
    MemMenu->setPlainText(QStringLiteral("MemMenu"));
    MemMenu->hide();

    // On release the width is clamped by setMenuWidth, then the office header follows the
    // splitter's new x.
    Splitter = new SplitterBar(this, [this](int left) {
        setMenuWidth(left);
        SplitterMoved();
    });
    Splitter->setObjectName("Splitter");
}

void Tfrm_latar::buildOfficeHeader() {
    const struct {
        QLabel** label;
        const char* name;
        int top;
        int height;
    } labels[] = {{&lb_nmkant, "lb_nmkant", 73, 16},
                  {&lb_alamt1, "lb_alamt1", 89, 18},
                  {&lb_alamt2, "lb_alamt2", 107, 19},
                  {&lb_notelp, "lb_notelp", 126, 19}};
    for (const auto& place : labels) {
        auto* label = new QLabel(this);
        label->setObjectName(place.name);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
        // Built at x 0 and hidden; SplitterMoved places them 20 px to the right of the splitter.
        label->setGeometry(0, place.top, kOfficeLabelWidth, place.height);
        label->hide();
        *place.label = label;
        officeLabels_ << label;
    }
    QFont bold = lb_nmkant->font();
    bold.setBold(true);
    lb_nmkant->setFont(bold);
}

void Tfrm_latar::buildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setAutoFillBackground(true);
    // Panel 0 shows the clock, panel 2 the system date and panel 3 the running module's name.
    const int widths[] = {200, 200, 200, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(i < 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // The clock and the other texts show whole in their fixed panels.
        ui::keepWhole(panel);
        // The last panel reaches to the right edge, as status bars draw their last part,
        // so the running module's name is not cut to its nominal 50 pixels.
        const bool last = i == 3;
        if (last)
            panel->setMinimumWidth(widths[i]);
        else
            panel->setFixedWidth(widths[i]);
        // Stretch 1 on the last panel only, so it alone takes the spare width.
        StatusBar->addWidget(panel, last ? 1 : 0);
        statusPanels_ << panel;
    }
}

QString Tfrm_latar::statusText(int panel) const {
    // Panels are indexed 0 to 3; any other index is outside the list.
    return statusPanels_.at(panel)->text();
}

void Tfrm_latar::setStatusText(int panel, const QString& text) {
    statusPanels_.at(panel)->setText(text);
}

void Tfrm_latar::FormCreate() {
    ui::guarded(this, [&] {
        const QString path = core::programPath(QStringLiteral("\\Image\\latar.bmp"));
        // A null picture becomes an error thrown inside ui::guarded, so construction goes on
        // without a background.
        bgPicture = shell::programPicture(QStringLiteral("\\Image\\latar.bmp"));
        if (bgPicture.isNull())
            throw core::Error(QStringLiteral("Cannot load the background picture %1").arg(path));
    });
    // Set also when the picture failed, so that the program still signs in and works
    // without a background.
    u_latar::loginPending = true;
}

void Tfrm_latar::FormDestroy() {
    Timer1->stop();
    // The sign-out goes only when a user has signed in: signos "T" with an empty office code.
    if (!u_latar::userid.isEmpty()) {
        auto signOut = [&] {
            updateSignOn(u_latar::userid, u_latar::paswrd, QStringLiteral("T"), QString());
        };
        // An attended end goes through ui::guarded; an unattended one only prints the failure to
        // stderr.
        if (!u_latar::endsUnattended) {
            ui::guarded(nullptr, signOut);
        } else {
            // A shutdown or kill must not wait for someone to press OK.
            try {
                signOut();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "wivsar: sign-out at program end failed: %s\n", e.what());
            }
        }
    }
    // Runs whether the sign-out was sent, failed or skipped.
    u_latar::clearSession();
}

bool Tfrm_latar::event(QEvent* event) {
    // The sign-in form is shown after the activation has been handled, not inside it.
    if (event->type() == QEvent::WindowActivate && u_latar::loginPending)
        QTimer::singleShot(0, this, &Tfrm_latar::FormActivate);
    return QWidget::event(event);
}

void Tfrm_latar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutControls();
    // When the window is shown, not when the window system shows it again (after a
    // minimise), so the office header keeps where resizing has put it.
    if (!event->spontaneous()) SplitterMoved();
    // Desktops without a window manager never activate the window; the first showing
    // then counts as the first activation.
    if (u_latar::loginPending) QTimer::singleShot(0, this, &Tfrm_latar::FormActivate);
}

void Tfrm_latar::FormActivate() {
    // Both event() and showEvent() can queue this call: showingLogin_ turns away calls that arrive
    // while the modal form runs its own loop, and loginPending turns away those that come after
    // it.
    if (!u_latar::loginPending || showingLogin_) return;
    showingLogin_ = true;
    ui::guarded(this, [&] { showLogin(); });
    showingLogin_ = false;
    // From here on, later activations no longer open the sign-in form.
    u_latar::loginPending = false;
}

void Tfrm_latar::showLogin() {
    Panel->hide();
    {
        // Scoped, so the form is destroyed before the pictures load and the tool bar reappears.
        Tfrm_login form(this);
        form.exec();
    }
    loadPictures();
    Panel->show();
    // The tool bar now takes its 65 px, which moves the menu panel and splitter down.
    layoutControls();
}

void Tfrm_latar::loadPictures() {
    // Both showLogin and showSignedInParts call this; the flag keeps the files from being read
    // twice.
    if (picturesLoaded_) return;
    picturesLoaded_ = true;
    Image1->setPixmap(picture("banner.jpg"));
    Image2->setPixmap(picture("cari.png"));
    for (QToolButton* button : Panel->findChildren<QToolButton*>())
        button->setIcon(QIcon(picture(button->property("picture").toString())));
}

void Tfrm_latar::showSignedInParts() {
    loadPictures();
    // The cast gives the initializer list a single element type.
    for (QWidget* part : {Splitter, pnlMenu, static_cast<QWidget*>(Panel)})
        part->show();
    for (QLabel* label : officeLabels_)
        label->show();
    layoutControls();
}

bool Tfrm_latar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == olLaporan->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        olLaporanDblClick();
        // Returning true keeps the list from handling this double-click itself; other events and
        // buttons pass on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm_latar::paintEvent(QPaintEvent*) {
    // A null picture has no size, so the plain widget background stays.
    if (bgPicture.width() <= 0 || bgPicture.height() <= 0) return;
    QPainter painter(this);
    // Tiled, so the picture repeats over a window of any size.
    painter.drawTiledPixmap(rect(), bgPicture);
}

void Tfrm_latar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
    // The office header is anchored to the right edge: it keeps its distance to it until
    // the splitter places it again, but never slides under the menu panel.
    if (event->oldSize().isValid()) {
        // Growing from 800 to 1000 px moves each label 200 px right; shrinking moves it left, but
        // never closer than 20 px to the splitter.
        const int shift = event->size().width() - event->oldSize().width();
        for (QLabel* label : officeLabels_)
            label->move(qMax(Splitter->x() + 20, label->x() + shift), label->y());
    }
}

// Places the docked parts: tool bar on top, status bar at the bottom, menu panel and
// splitter on the left. Hidden parts keep their place and take no room.
void Tfrm_latar::layoutControls() {
    const int top = Panel->isHidden() ? 0 : kToolBarHeight;
    Panel->setGeometry(0, 0, width(), kToolBarHeight);
    Image1->move(qMax(0, Panel->width() - Image1->width() - 4), 2);
    const int statusHeight = StatusBar->sizeHint().height();
    StatusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    // qMax stops the height from going negative when the window is shorter than the status bar and
    // tool bar together.
    const int clientHeight = qMax(0, height() - statusHeight - top);
    if (!pnlMenu->isHidden()) pnlMenu->setGeometry(0, top, menuWidth_, clientHeight);
    // With the menu panel hidden the splitter sits at the left edge.
    if (!Splitter->isHidden())
        Splitter->setGeometry(pnlMenu->isHidden() ? 0 : menuWidth_, top, kSplitterWidth,
                              clientHeight);
}

void Tfrm_latar::setMenuWidth(int width) {
    // Kept between 30 and 40 px short of the window width: at 800 px a request of 900 gives 760;
    // in a 50 px window the upper bound falls back to 30.
    menuWidth_ = qBound(30, width, qMax(30, this->width() - 40));
    layoutControls();
}

void Tfrm_latar::SplitterMoved() {
    for (QLabel* label : officeLabels_)
        label->move(Splitter->x() + 20, label->y());
}

void Tfrm_latar::Timer1Timer() {
    const QDateTime now = shell::now();
    const QString text = QStringLiteral("Sys : ") +
                         core::formatDateTime(QStringLiteral("ddd dd mmm yyyy (hh:mm:ss)"), now);
    // Repaint only when the shown text changes.
    if (text != statusText(0)) setStatusText(0, text);
    // Wakes 2 ms after the next second begins: at 250 ms past the second it waits 752 ms; at 999
    // ms the 3 ms result is raised to 10.
    Timer1->start(qMax(10, 1000 - now.time().msec() + 2));
}

void Tfrm_latar::RxSpeedButton1Click(int tag) {
    // The tag as text with no search: fillMenu keeps only the entries of that group.
    ui::guarded(this, [&] { fillMenu(QString::number(tag), QString()); });
}

void Tfrm_latar::edCariMenuChange() {
    // An empty search box gives neither group nor search, so the list empties.
    ui::guarded(this, [&] { fillMenu(QString(), edCariMenu->text()); });
}

void Tfrm_latar::RxSpeedButton6Click() {
    // Ends the event loop directly instead of closing the window.
    QCoreApplication::exit(0);
}

void Tfrm_latar::olLaporanDblClick() {
    // With entries but none current, an empty caption still goes on to openMenuEntry.
    if (olLaporan->count() == 0) return;
    const QListWidgetItem* item = olLaporan->currentItem();
    const QString caption = item ? item->text() : QString();
    ui::guarded(this, [&] { shell::openMenuEntry(*this, caption); });
}

void Tfrm_latar::fillMenu(const QString& group, const QString& search) {
    // Cleared before parsing, so an error from the parse leaves an empty list.
    olLaporan->clear();
    const core::Answer menu = core::Answer::parse(MemMenu->toPlainText().toUtf8().toStdString(),
                                                  QStringLiteral("/login/lis_menu.php"));
    const QString wanted = upperAZ(search);
    for (int i = 0; i < menu.count(); ++i) {
        const core::Answer entry = menu.child(i);
        QString caption;
        // A group wins over the search text when both are given.
        if (!group.isEmpty()) {
            if (!sameGroup(entry.field(QStringLiteral("KDMODL")), group)) continue;
            caption = entry.field(QStringLiteral("NMFUNG")).text();
        } else if (!search.isEmpty()) {
            caption = entry.field(QStringLiteral("NMFUNG")).text();
            // Case is folded for a to z only, so "kas" finds "Kas", but other letters must match
            // exactly.
            if (!upperAZ(caption).contains(wanted)) continue;
        } else {
            continue;
        }
        auto* item = new QListWidgetItem(caption, olLaporan);
        // Rows are a fixed 20 px high.
        item->setSizeHint(QSize(0, 20));
    }
}

void Tfrm_latar::showSystemDate() {
    // Status panel 2 shows tglsek as dd/mm/yyyy in brackets.
    setStatusText(2, QStringLiteral("Tgl SYSTEM (") +
                         core::formatDateTime(QStringLiteral("dd/mm/yyyy"), u_latar::tglsek) +
                         QStringLiteral(")"));
}

void Tfrm_latar::loadOfficeInfo(const QString& namadb) {
    const core::Answer answer = core::fetchJson(QStringLiteral("/login/datakantorcabang.php"),
                                                {{QStringLiteral("namadb"), namadb}}, false);
    // Only the first row of the answer is used.
    const core::Answer office = answer.child(0);
    // One value after the other: a member that is missing leaves the later ones as they were.
    u_latar::nmkant = office.field(QStringLiteral("NMKANT")).text();
    u_latar::alamt1 = office.field(QStringLiteral("ALAMT1")).text();
    u_latar::alamt2 = office.field(QStringLiteral("ALAMT2")).text();
    u_latar::nmlemb = office.field(QStringLiteral("NMLEMB")).text();
    u_latar::notelp = office.field(QStringLiteral("NOTELP")).text();
    u_latar::tglsek = office.field(QStringLiteral("TGLSEK")).date();
    showSystemDate();
    // The institution name followed by the office name in brackets, with no blank between them.
    setWindowTitle(u_latar::nmlemb + QStringLiteral("(") + u_latar::nmkant + QStringLiteral(")"));
    lb_nmkant->setText(u_latar::nmkant);
    lb_alamt1->setText(u_latar::alamt1);
    lb_alamt2->setText(u_latar::alamt2);
    lb_notelp->setText(u_latar::notelp);
    // Word-wrapped texts grow downwards instead of being cut off.
    for (QLabel* label : officeLabels_)
        label->resize(label->width(), qMax(label->height(), label->heightForWidth(label->width())));
}

void Tfrm_latar::updateSignOn(const QString& userid, const QString& paswrd, const QString& signos,
                              const QString& nokant) {
    // The values go as named parameters; the answer text is not read.
    core::fetchText(QStringLiteral("/login/upd_signos.php"),
                    {{QStringLiteral("userid"), userid},
                     {QStringLiteral("paswrd"), paswrd},
                     {QStringLiteral("signos"), signos},
                     {QStringLiteral("nokant"), nokant}},
                    false);
}

void Tfrm_latar::updateUserBranch(const QString& namadb, const QString& userid,
                                  const QString& nmuser) {
    // Every value is percent-encoded on the way, so the blanks of the name travel as "%20".
    core::fetchText(QStringLiteral("/login/upd_usercabang.php"),
                    {{QStringLiteral("namadb"), namadb},
                     {QStringLiteral("userid"), userid},
                     {QStringLiteral("nmuser"), nmuser}},
                    false);
}

void Tfrm_latar::refreshSystemDate() {
    // Read as a single object holding TGLSEK, whereas loadOfficeInfo takes the first element of an
    // array.
    const core::Answer answer = core::fetchJson(QStringLiteral("/login/set_tanggal.php"), {}, true);
    u_latar::tglsek = answer.field(QStringLiteral("TGLSEK")).date();
    showSystemDate();
}
