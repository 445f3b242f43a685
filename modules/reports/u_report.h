#pragma once
// The report window the four report modules share: a tool bar (Panel2) with the
// module's choices, the run button, the ten preview buttons and, at its right edge,
// Panel4 with the close button; the preview frPreview1 below; the report frReport.
//
// A module derives from it, passes its names, fills frReport.layout and its data, and
// implements the run's data step:
//
//   class Tfrm_rpt_pbyguna : public Tfrm_report {
//     public:
//       Tfrm_rpt_pbyguna() : Tfrm_report({"Laporan Rekap Outstanding Tujuan Pembiayaan",
//                                         "sbPreview", "frSpeedButton1", 29}) {
//           frReport.layout = rekapLayout();
//           frReport.setMasterData(source);
//       }
//     protected:
//       void readData() override { ... }                          // run step 3
//       void frReportGetValue(const QString& name, QVariant& value) override { ... }
//   };
#include <functional>

#include <QFrame>
#include <QString>
#include <QToolButton>

#include "core/report/report.h"
#include "u_master.h"

class QButtonGroup;
class QHBoxLayout;
class QPrinter;
class QSpacerItem;

struct ReportWindowSetup {
    QString caption;
    QString runButton = QStringLiteral("frSpeedButton12");
    QString closeButton = QStringLiteral("frSpeedButton1");
    int toolbarHeight = 27;
};

// The file and print dialogs of the preview buttons; tests replace them.
struct ReportDialogs {
    // Returns the chosen file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& fileTypes)> openFile;
    // Returns the chosen file and sets the chosen file type, empty when cancelled.
    std::function<QString(QWidget* parent, const QStringList& fileTypes, QString& chosenType)>
        saveFile;
    // Printer, copies and page range; false when cancelled.
    std::function<bool(QWidget* parent, QPrinter& printer, int pageCount)> print;
};
ReportDialogs& reportDialogs();

class Tfrm_report : public Tfrm_master {
    Q_OBJECT
  public:
    explicit Tfrm_report(const ReportWindowSetup& setup, QWidget* parent = nullptr);
    ~Tfrm_report() override;

    QFrame* Panel2;
    QFrame* Panel4;
    QToolButton* runButton;   // named as the setup says ("frSpeedButton12", "sbPreview")
    QToolButton* closeButton; // ("frSpeedButton1", "sbTutup")
    QToolButton* sbzoom1;
    QToolButton* sbzoom2;
    QToolButton* sbzoom3;
    QToolButton* sbprev1;
    QToolButton* sbprev2;
    QToolButton* sbprev3;
    QToolButton* sbprev4;
    QToolButton* sbopen;
    QToolButton* sbsave;
    QToolButton* sbprint;
    report::PreviewWidget* frPreview1;
    report::Report frReport;

    // Places a module control in Panel2, left of the run button, in call order (a
    // filter button, labels, boxes); `gap` pixels before it.
    void addToolbarControl(QWidget* control, int gap = 0);

    // Enables the ten preview buttons; nothing disables them again.
    void swowbtn();
    // The handler of the ten preview buttons, dispatching on the sender's name.
    void sbzoom1Click(QObject* sender);
    // A run: module check, hour-glass, swowbtn, data, build and show, cursor back,
    // module step after showing. Errors are shown in the standard error box.
    void runReport();

  protected:
    // Before the hour-glass; false stops the run (e.g. no account chosen).
    virtual bool checkRun() { return true; }
    // Reads the module's data (run step 3).
    virtual void readData() = 0;
    // The report's value callback; leave `value` invalid for a name the module does not
    // know. Names are compared without regard to case.
    virtual void frReportGetValue(const QString& name, QVariant& value);
    // After the cursor is back (e.g. clicking sbzoom3).
    virtual void afterRun() {}

    bool FormKeyDown(QKeyEvent* event) override;

  private:
    QToolButton* makeButton(const QString& name, const QString& hint, int icon);
    void saveOrExport();
    void printBuilt();
    void openBuilt();
    QHBoxLayout* moduleControls_;
    QSpacerItem* moduleGap_;
    QButtonGroup* zoomGroup_;
};
