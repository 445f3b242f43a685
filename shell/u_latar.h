#pragma once
// The shell's main window: session values, tool bar with the menu groups, menu list
// and search, office header, clock, background, sign-in at first activation and
// sign-out at the end of the program.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "core/formats.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolButton;

// Session values of the signed-in user, kept for the whole run.
namespace u_latar {
extern QString userid; // upper case, at most 10 characters
extern QString paswrd; // sent again with the sign-out
extern QString nokant; // office code
extern QString nmkant; // office name
extern QString alamt1; // office address lines
extern QString alamt2;
extern QString nmlemb;             // institution name
extern QString notelp;             // office telephone
extern QString namadb;             // "Cabang/<db>" or "Cabanglalu/<year>/<db>"
extern core::DateTimeValue tglsek; // the branch's system date
extern bool loginPending;          // the sign-in form is still to be shown
extern bool endsUnattended;        // ended by a signal: no message box on the way out

// Empties the nine texts and the unattended end (at program end; tests between cases).
void clearSession();
} // namespace u_latar

class Tfrm_latar : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_latar(QWidget* parent = nullptr);
    ~Tfrm_latar() override;

    // Tool bar
    QFrame* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* RxSpeedButton1 = nullptr; // tag 1 MASTER
    QToolButton* RxSpeedButton8 = nullptr; // tag 2 ANGGOTA
    QToolButton* RxSpeedButton2 = nullptr; // tag 3 REGISTRASI TRANSAKSI
    QToolButton* RxSpeedButton7 = nullptr; // tag 4 POSTING
    QToolButton* RxSpeedButton4 = nullptr; // tag 5 LAPORAN
    QToolButton* RxSpeedButton3 = nullptr; // tag 6 LAPORAN PEMBIAYAAN
    QToolButton* RxSpeedButton9 = nullptr; // tag 7 LEDGER
    QToolButton* RxSpeedButton5 = nullptr; // tag 8 PERKAKAS
    QFrame* Bevel2 = nullptr;
    QToolButton* RxSpeedButton6 = nullptr; // exit
    // Menu panel
    QWidget* pnlMenu = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Image2 = nullptr;
    QLineEdit* edCariMenu = nullptr;
    QFrame* Panel3 = nullptr;
    QListWidget* olLaporan = nullptr;
    QPlainTextEdit* MemMenu = nullptr;
    QWidget* Splitter = nullptr;
    // Office header
    QLabel* lb_nmkant = nullptr;
    QLabel* lb_alamt1 = nullptr;
    QLabel* lb_alamt2 = nullptr;
    QLabel* lb_notelp = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* Timer1 = nullptr;

    QPixmap bgPicture;
    // Database values handed to the modules, read at every module run.
    QString dbname;
    QString dbuser;
    QString dbpass;

    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // Handlers
    void FormActivate();
    void Timer1Timer();
    void RxSpeedButton1Click(int tag);
    void edCariMenuChange();
    void SplitterMoved();
    void RxSpeedButton6Click();
    void olLaporanDblClick();

    // Shows the sign-in form modally and frees it when the showing ends.
    void showLogin();
    // Fills the menu list with one group (by number) or with the captions holding a
    // search text; with neither the list stays empty.
    void fillMenu(const QString& group, const QString& search);

    // Web operations; each raises a core::Error on failure.
    void loadOfficeInfo(const QString& namadb);
    void updateSignOn(const QString& userid, const QString& paswrd, const QString& signos,
                      const QString& nokant);
    void updateUserBranch(const QString& namadb, const QString& userid, const QString& nmuser);
    void refreshSystemDate();

    // Shows the parts that stay hidden while the sign-in form is open.
    void showSignedInParts();
    void setMenuWidth(int width);

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormCreate();
    void FormDestroy();
    void buildToolBar();
    void buildMenuPanel();
    void buildOfficeHeader();
    void buildStatusBar();
    void layoutControls();
    void showSystemDate();
    // The pictures of the tool bar and the menu panel, which stay hidden until the
    // sign-in form closes: read then, not at the start.
    void loadPictures();

    QList<QLabel*> statusPanels_;
    QList<QLabel*> officeLabels_;
    int menuWidth_ = 227;
    bool showingLogin_ = false;
    bool picturesLoaded_ = false;
};

// The program's main window while it exists.
extern Tfrm_latar* frm_latar;
