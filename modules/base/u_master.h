#pragma once
// Base window of the module windows: fixed border, no caption-bar buttons, 630 x 416
// client area, keys seen by the window before its controls, centred on the screen.
#include <QDialog>

class QKeyEvent;

// The module library's own short date format ("dd/mm/yyyy" once a module window has been
// created). Every module library has its own copy, separate from the shell's.
QString& ShortDateFormat();

class Tfrm_master : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_master(QWidget* parent = nullptr);
    ~Tfrm_master() override;

  protected:
    // Key preview: called for every key pressed in any control of this window before the
    // control itself sees it (FormKeyPress only for keys that type a character). Return
    // true to swallow the key.
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual bool FormKeyPress(QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Keys as on a plain window, not a dialog: Escape does not close it, and Enter presses
    // the focused button, else a button made default with setDefault(true), else nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void setVisible(bool visible) override;

    // A window that places itself turns this off.
    bool CentreOnScreen = true;

  private:
    void FormCreate();
};
