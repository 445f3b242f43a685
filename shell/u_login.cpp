/*
 * Runs the modal sign-in dialog. It builds its controls by hand, fills the office and year lists
 * from the web service each time it is shown, and on Go asks the service about the user, runs
 * numbered checks and, if they pass, stores the session in the u_latar globals, the main window
 * and the ini file. Control runs showEvent → FormShow → loadLists, then sp_goClick → checkUser →
 * passes → signIn → close → done. The dialog refuses to close until signedIn is true, and done
 * shows the main window's signed-in parts only once.
 */
#include "u_login.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "core/answer.h"
#include "core/ini_file.h"
#include "core/ui/answer_table.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "core/ui/keyboard.h"
#include "core/ui/lookup_combo.h"
#include "core/ui/mem_table.h"
#include "core/ui/upper_case.h"
#include "core/web_client.h"
#include "pictures.h"
#include "shell_clock.h"
#include "u_latar.h"

namespace {

// Caption of every message box the form raises.
const QString kWarning = QStringLiteral("Peringatan!!!");

// Orange banner label. The lookup helper uses its text as the combo's accessible name.
QLabel* heading(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgb(255, 128, 0); }"));
    label->setGeometry(geometry);
    return label;
}

QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(geometry);
    return label;
}

// A lookup combo over an in-memory table, 8 rows dropped down, named by its heading.
ui::LookupCombo* lookup(QWidget* parent, const char* name, QLabel* heading, ui::MemTable* table,
                        const QString& keyField, const QRect& geometry) {
    auto* combo = new ui::LookupCombo(parent);
    combo->setObjectName(name);
    // The heading becomes the combo's buddy, so a shortcut on the heading moves focus to the
    // combo.
    heading->setBuddy(combo);
    combo->setAccessibleName(heading->text());
    combo->setTable(table);
    combo->setKeyField(keyField);
    combo->setDropDownCount(8);
    combo->setGeometry(geometry);
    return combo;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& hint,
                           const QString& file, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setText(hint); // shown only when the picture is missing
    button->setIcon(QIcon(shell::programPicture("Image/" + file)));
    // The icon is 4 pixels smaller than the button each way, so a 124x38 button gets a 120x34 icon
    // inside its border.
    button->setIconSize(geometry.size() - QSize(4, 4));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The buttons take no keyboard focus, so Tab moves only among the input controls and the tab
    // order below leaves the buttons out.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

} // namespace

Tfrm_login::Tfrm_login(Tfrm_latar* latar)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), latar_(latar) {
    setObjectName("frm_login");
    setModal(true);
    setFixedSize(650, 408);
    buildControls();
    // Centred on the main window (on the screen while that is not shown).
    const QRect over = latar_ && latar_->isVisible()
                           ? latar_->frameGeometry()
                           : (screen() ? screen()->availableGeometry() : QRect());
    // With no main window or screen, `over` is invalid and the dialog keeps Qt's default position.
    // Otherwise the centres meet: an area centred at (960,540) and a dialog centred at (324,203)
    // put the top-left at (636,337).
    if (over.isValid()) move(over.center() - rect().center());
}

void Tfrm_login::buildControls() {
    // Created first, so the later siblings paint above this full-size background picture.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 650, 408);
    Image1->setPixmap(shell::programPicture(QStringLiteral("Image/login.jpg")));

    // Rows come from the service. nokant is the key, nmkant is shown beside it, and namadb is read
    // by signIn to build the database path.
    RxMemKantor = new ui::MemTable({{QStringLiteral("nokant"), ui::FieldType::Text, 4},
                                    {QStringLiteral("nmkant"), ui::FieldType::Text, 50},
                                    {QStringLiteral("namadb"), ui::FieldType::Text, 50}},
                                   this);
    RxMemKantor->setObjectName("RxMemKantor");
    RxMemTahun = new ui::MemTable({{QStringLiteral("tahun"), ui::FieldType::Text, 4}}, this);
    RxMemTahun->setObjectName("RxMemTahun");

    Label5 = heading(this, "Label5", QStringLiteral("Tahun"), QRect(375, 42, 240, 20));
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(375, 64, 240, 30);
    rb_tahun1 = new QRadioButton(QStringLiteral("Berjalan"), Panel1);
    rb_tahun1->setObjectName("rb_tahun1");
    rb_tahun1->setGeometry(4, 5, 86, 20);
    // The running year is the default, so the year combo starts hidden and is shown only for
    // "Lalu".
    rb_tahun1->setChecked(true);
    rb_tahun2 = new QRadioButton(QStringLiteral("Lalu"), Panel1);
    rb_tahun2->setObjectName("rb_tahun2");
    rb_tahun2->setGeometry(92, 5, 56, 20);
    lk_tahun = lookup(Panel1, "lk_tahun", Label5, RxMemTahun, QStringLiteral("tahun"),
                      QRect(150, 3, 86, 24));
    lk_tahun->setDisplayFields({QStringLiteral("tahun")});
    lk_tahun->hide();
    connect(rb_tahun1, &QRadioButton::clicked, this, &Tfrm_login::rb_tahun1Click);
    // Both buttons share one slot, which reads rb_tahun2's state, so either click leaves the
    // combo's visibility matching the checked button.
    connect(rb_tahun2, &QRadioButton::clicked, this, &Tfrm_login::rb_tahun1Click);

    Label2 = heading(this, "Label2", QStringLiteral("Kantor"), QRect(375, 104, 240, 20));
    lk_nokant = lookup(this, "lk_nokant", Label2, RxMemKantor, QStringLiteral("nokant"),
                       QRect(375, 128, 240, 26));
    lk_nokant->setDisplayFields({QStringLiteral("nokant"), QStringLiteral("nmkant")},
                                QStringLiteral("-"));
    lk_nokant->setDisplayIndex(1);

    Label1 = boldLabel(this, "Label1", QStringLiteral("Login"), QRect(375, 166, 240, 18));
    ed_login = new QLineEdit(this);
    ed_login->setObjectName("ed_login");
    ed_login->setMaxLength(10);
    ed_login->setGeometry(375, 186, 240, 26);
    Label1->setBuddy(ed_login);
    ed_login->setAccessibleName(Label1->text());
    ui::keepUpperCase(ed_login);

    Label4 = boldLabel(this, "Label4", QStringLiteral("Password"), QRect(375, 220, 240, 18));
    ed_passwrd = new QLineEdit(this);
    ed_passwrd->setObjectName("ed_passwrd");
    ed_passwrd->setMaxLength(10);
    ed_passwrd->setEchoMode(QLineEdit::Password);
    ed_passwrd->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    ed_passwrd->setGeometry(375, 240, 240, 26);
    Label4->setBuddy(ed_passwrd);
    ed_passwrd->setAccessibleName(Label4->text());

    sp_go = pictureButton(this, "sp_go", QStringLiteral("Go"), QStringLiteral("go.png"),
                          QRect(373, 284, 124, 38));
    sp_cancel = pictureButton(this, "sp_cancel", QStringLiteral("Cancel"),
                              QStringLiteral("cancel.png"), QRect(493, 284, 124, 38));
    connect(sp_go, &QToolButton::clicked, this, &Tfrm_login::sp_goClick);
    connect(sp_cancel, &QToolButton::clicked, this, &Tfrm_login::sp_cancelClick);

    Label3 = boldLabel(this, "Label3", QStringLiteral("Reset Sign In"), QRect(375, 338, 240, 18));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); }"));
    // Turns this label into a link: eventFilter catches its left-button release and runs
    // Label3Click.
    Label3->installEventFilter(this);

    setTabOrder(rb_tahun1, rb_tahun2);
    setTabOrder(rb_tahun2, lk_tahun);
    setTabOrder(lk_tahun, lk_nokant);
    setTabOrder(lk_nokant, ed_login);
    setTabOrder(ed_login, ed_passwrd);

    // Key preview: the form sees the keys of its input controls first.
    for (QWidget* control : std::initializer_list<QWidget*>{rb_tahun1, rb_tahun2, lk_tahun,
                                                            lk_nokant, ed_login, ed_passwrd})
        control->installEventFilter(this);
}

void Tfrm_login::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restore. Only a
    // programmatic show clears the fields and reloads the lists.
    if (!event->spontaneous()) FormShow();
}

void Tfrm_login::FormShow() {
    ed_login->clear();
    ed_passwrd->clear();
    if (latar_) {
        latar_->pnlMenu->hide();
        latar_->Panel->hide();
        latar_->Splitter->hide();
    }
    // Reset on every show, so a shown-again dialog is unclosable until a new sign-in.
    signedIn = false;
    // A failing call skips the remaining steps; the form opens all the same.
    listsLoaded_ = false;
    // listsLoaded_ stays false when loadLists throws before its last line, and that tells
    // sp_goClick to retry.
    ui::guarded(this, [&] { loadLists(); });
}

void Tfrm_login::loadLists() {
    loadOffices();
    loadYears();
    // Presets the past-year combo to the year before the clock's current year.
    lk_tahun->setKeyValue(QString::number(shell::now().date().year() - 1));
    lk_nokant->setKeyValue(
        core::IniFile().readString(QStringLiteral("serverjson"), QStringLiteral("nokant")));
    listsLoaded_ = true;
}

void Tfrm_login::closeEvent(QCloseEvent* event) {
    // Blocks window-manager closes (Alt+F4 and the like) until signIn has set signedIn.
    if (!signedIn) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Every way of closing ends here: before the sign-in nothing closes the form.
void Tfrm_login::done(int result) {
    // accept, reject and Esc all pass through here. Returning early keeps the dialog open, and
    // partsShown_ lets showSignedInParts run once even if done is reached again.
    if (!signedIn) return;
    if (!partsShown_ && latar_) {
        partsShown_ = true;
        latar_->showSignedInParts();
    }
    QDialog::done(result);
}

bool Tfrm_login::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label3Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The event is handed on to the base class afterwards, so the control still receives
        // Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The move takes effect after this key has been handled; the key goes on.
            ui::focusNextQueued(focusWidget() ? focusWidget() : this);
            // Enter in the password box both moves the focus and presses Go.
            if (watched == ed_passwrd) sp_goClick();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_login::rb_tahun1Click() {
    lk_tahun->setVisible(rb_tahun2->isChecked());
}

void Tfrm_login::sp_cancelClick() {
    // Ends the application's event loop with code 0. Closing the dialog instead would be refused
    // by closeEvent and done before sign-in.
    QCoreApplication::exit(0);
}

bool Tfrm_login::passes(std::initializer_list<int> checks) {
    struct Check {
        bool failed;
        const char* message;
        QWidget* focus;
    };
    // Indexed by check number. Every condition is evaluated up front from the controls and the
    // fields of the latest checkUser. Entry 0 is value-initialised with failed false, so it is
    // always skipped.
    const Check table[] = {
        {},
        {lk_nokant->keyValue().isEmpty() || officeUnconfirmed_, "Tentukan Kantor Layanan...",
         lk_nokant},
        {ed_login->text().isEmpty(), "Isi UserID", ed_login},
        {ed_passwrd->text().isEmpty(), "Password Tidak Boleh Kosong...", ed_passwrd},
        {!ada, "UserID atau Password Belum Terdaftar ...", ed_login},
        {stuser != QLatin1String("1"), "User ID Sudah Tidak Aktif ...", ed_login},
        {signos == QLatin1String("Y"), "User ID Sedang Login ...", ed_login},
        {akskantor == QLatin1String("T"), "UserID Tidak ada akses kantor ...", lk_nokant},
    };
    for (int number : checks) {
        const Check& check = table[number];
        // Checks run in the order given, so the first failing one decides the message.
        if (!check.failed) continue;
        ui::messageBox(this, QString::fromLatin1(check.message), kWarning, ui::Icon::Exclamation,
                       ui::Ok);
        // Focus goes to the control the user must change, for example the office box for an office
        // without access.
        check.focus->setFocus();
        return false;
    }
    return true;
}

void Tfrm_login::sp_goClick() {
    ui::guarded(this, [&] {
        ui::BusyCursor busy;
        // Lists that failed to load when the form opened are loaded now, so that the
        // form works once the service is back. The office the reload presets was not on
        // screen when Go was pressed: the user sees it first and confirms with Go again.
        const QString shownOffice = lk_nokant->keyValue();
        officeUnconfirmed_ = false;
        if (!listsLoaded_) {
            loadLists();
            // An empty office box that the reload fills with the saved office differs from
            // shownOffice. Check 1 then fails, and the user sees the office before pressing Go
            // again.
            officeUnconfirmed_ = lk_nokant->keyValue() != shownOffice;
        }
        // Asks about the office that was on screen, not the one the reload may have preset.
        checkUser(ed_login->text(), ed_passwrd->text(), shownOffice);
        // All seven checks run, in order: office, login, password, registered, active, not already
        // signed in, and office access.
        if (passes({1, 2, 3, 4, 5, 6, 7})) signIn();
    });
}

void Tfrm_login::signIn() {
    u_latar::userid = ed_login->text();
    u_latar::paswrd = ed_passwrd->text();
    // Loads the menu before the office globals are set; it needs only the user id.
    loadMenu(u_latar::userid);
    u_latar::nokant = lk_nokant->keyValue();
    // Moves the table to the chosen office's row, so that text("namadb") reads that office's
    // database name.
    RxMemKantor->locate(QStringLiteral("nokant"), u_latar::nokant);
    const QString database = RxMemKantor->text(QStringLiteral("namadb")).trimmed();
    // For a database name d, the running year gives "Cabang/d" and past year Y gives
    // "Cabanglalu/Y/d".
    u_latar::namadb =
        rb_tahun1->isChecked()
            ? QStringLiteral("Cabang/") + database
            : QStringLiteral("Cabanglalu/") + lk_tahun->keyValue() + QStringLiteral("/") + database;
    // Writes signos "Y". Check 6 refuses later sign-ins while it stands, and Label3Click writes
    // "T" to clear it.
    latar_->updateSignOn(ed_login->text(), ed_passwrd->text(), QStringLiteral("Y"),
                         u_latar::nokant);
    latar_->loadOfficeInfo(u_latar::namadb);
    latar_->updateUserBranch(u_latar::namadb, ed_login->text(), nmuser);
    latar_->setStatusText(1, QStringLiteral("User LogIn :") + nmuser);
    // Must be set before close(), or closeEvent and done would refuse.
    signedIn = true;
    core::IniFile ini;
    ini.writeString(QStringLiteral("serverjson"), QStringLiteral("namadb"), u_latar::namadb);
    ini.writeString(QStringLiteral("serverjson"), QStringLiteral("nokant"), u_latar::nokant);
    // QDialog's closeEvent rejects a visible dialog, so this ends in done, which shows the main
    // window's signed-in parts.
    close();
}

void Tfrm_login::Label3Click() {
    ui::guarded(this, [&] {
        ui::BusyCursor busy;
        checkUser(ed_login->text(), ed_passwrd->text(), lk_nokant->keyValue());
        // Reset skips checks 1, 6 and 7, so it can clear the signos flag that check 6 would
        // otherwise block on.
        if (!passes({2, 3, 4, 5})) return;
        if (ui::messageBox(this, QStringLiteral("Lanjutkan proses Reset User Login? ..."), kWarning,
                           ui::Icon::Exclamation, ui::Yes | ui::No) == ui::Yes)
            latar_->updateSignOn(ed_login->text(), ed_passwrd->text(), QStringLiteral("T"),
                                 QString());
    });
}

void Tfrm_login::loadOffices() {
    ui::fillFromAnswer(*RxMemKantor,
                       core::fetchJson(QStringLiteral("/login/lis_kantor.php"), {}, false));
}

void Tfrm_login::loadYears() {
    ui::fillFromAnswer(*RxMemTahun,
                       core::fetchJson(QStringLiteral("/login/lis_tahun.php"), {}, false));
}

void Tfrm_login::checkUser(const QString& userid, const QString& paswrd, const QString& nokant) {
    const core::Answer answer = core::fetchJson(QStringLiteral("/login/cek_user.php"),
                                                {{QStringLiteral("userid"), userid},
                                                 {QStringLiteral("paswrd"), paswrd},
                                                 {QStringLiteral("nokant"), nokant}},
                                                false);
    // Every field is read into a local first, and the members are stored together after the last
    // read.
    const bool known = answer.field(QStringLiteral("ada")).boolean();
    const QString flag = answer.field(QStringLiteral("signos")).text();
    const QString name = answer.field(QStringLiteral("nmuser")).text();
    const QString status = answer.field(QStringLiteral("stuser")).text();
    const QString access = answer.field(QStringLiteral("akskantor")).text();
    ada = known;
    signos = flag;
    nmuser = name;
    stuser = status;
    akskantor = access;
}

void Tfrm_login::loadMenu(const QString& userid) {
    const std::string body = core::fetchText(QStringLiteral("/login/lis_menu.php"),
                                             {{QStringLiteral("userid"), userid}}, false);
    // The user's menu list becomes the text of the main window's MemMenu.
    latar_->MemMenu->setPlainText(QString::fromStdString(core::streamToString(body)));
}
