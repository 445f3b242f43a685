#pragma once
// The sign-in form: book year and office choice, user id and password, the checks
// against the web service, and "Reset Sign In". It cannot be closed before a
// successful sign-in; Cancel ends the program.
#include <initializer_list>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class Tfrm_latar;

namespace ui {
class LookupCombo;
class MemTable;
} // namespace ui

class Tfrm_login : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_login(Tfrm_latar* latar);

    QLabel* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Panel1 = nullptr;
    QRadioButton* rb_tahun1 = nullptr;
    QRadioButton* rb_tahun2 = nullptr;
    ui::LookupCombo* lk_tahun = nullptr;
    QLabel* Label2 = nullptr;
    ui::LookupCombo* lk_nokant = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ed_login = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* ed_passwrd = nullptr;
    QToolButton* sp_go = nullptr;
    QToolButton* sp_cancel = nullptr;
    QLabel* Label3 = nullptr;
    ui::MemTable* RxMemKantor = nullptr;
    ui::MemTable* RxMemTahun = nullptr;

    bool signedIn = false;
    // The answer of the latest checkUser.
    bool ada = false;
    QString signos;
    QString nmuser;
    QString stuser;
    QString akskantor;

    // Handlers
    void sp_goClick();
    void sp_cancelClick();
    void rb_tahun1Click();
    void Label3Click();

    // Web operations; each raises a core::Error on failure.
    void loadOffices();
    void loadYears();
    void checkUser(const QString& userid, const QString& paswrd, const QString& nokant);
    void loadMenu(const QString& userid);

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void buildControls();
    // Offices, closed years and the presets of both combos.
    void loadLists();
    // Runs the numbered checks in the given order; the first that fails shows its
    // message, takes the focus to its control and makes this return false.
    bool passes(std::initializer_list<int> checks);
    void signIn();

    Tfrm_latar* latar_;
    bool partsShown_ = false;
    bool listsLoaded_ = false;
    // Go reloaded the lists and the office box now shows another office than when it
    // was pressed.
    bool officeUnconfirmed_ = false;
};
