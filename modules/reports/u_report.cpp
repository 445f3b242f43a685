/*
 * Builds the shared report window and runs its buttons. The constructor lays out a fixed-height
 * tool bar above the preview and places the drawn picture buttons in groups. It wires the run
 * button to runReport and every preview button to sbzoom1Click, which picks the action by the
 * button's object name. A run asks checkRun, enables the preview buttons, calls readData, builds
 * frReport, gives the result to frPreview1 and then calls afterRun. Open, save and print go
 * through reportDialogs() and act on whatever report the preview holds at that moment.
 */
#include "u_report.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ui/guard.h"
#include "core/ui/keyboard.h"

namespace {

constexpr int kGroupGap = 8; // between the tool bar's groups of buttons

enum Picture {
    Run,
    Close,
    Zoom100,
    ZoomFit,
    ZoomWidth,
    First,
    Prev,
    Next,
    Last,
    Open,
    Save,
    Print
};

// Small drawn pictures for the flat buttons.
QIcon picture(int kind) {
    // Each icon is drawn on a 16 by 16 transparent pixmap, and a kind that matches no case stays
    // blank. Coordinates ending in .5 put the 1-pixel pen on whole pixels under antialiasing.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // Fills a navy triangle 6 wide and 10 high that starts at x, and `right` picks the side of the
    // tip. For x = 5, a right-pointing one spans 5 to 11 with its tip at (11, 8).
    auto triangle = [&](double x, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 6, 8);
            path.lineTo(x, 13);
        } else {
            path.moveTo(x + 6, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 6, 13);
        }
        path.closeSubpath();
        p.fillPath(path, QColor(0, 0, 128));
    };
    auto page = [&](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    };
    switch (kind) {
    case Run:
        page(QRectF(2.5, 1.5, 9, 12));
        for (int y = 4; y < 12; y += 2)
            p.drawLine(4, y, 10, y);
        p.setBrush(QColor(0, 128, 0));
        p.drawEllipse(QRectF(8.5, 8.5, 6, 6));
        break;
    case Close:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    // The three zoom pictures share the lens and handle and differ only in the mark inside the
    // lens: a 1, a small page or a line.
    case Zoom100:
    case ZoomFit:
    case ZoomWidth:
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(10, 10, 14, 14);
        p.setPen(QPen(Qt::black, 1));
        if (kind == Zoom100) p.drawText(QRectF(1.5, 1.5, 9, 9), Qt::AlignCenter, "1");
        if (kind == ZoomFit) p.drawRect(QRectF(4.5, 3.5, 3, 5));
        if (kind == ZoomWidth) p.drawLine(3, 6, 9, 6);
        break;
    case First:
        p.fillRect(QRectF(3, 3, 2, 10), QColor(0, 0, 128));
        triangle(6, false);
        break;
    case Prev:
        triangle(5, false);
        break;
    case Next:
        triangle(5, true);
        break;
    case Last:
        triangle(4, true);
        p.fillRect(QRectF(11, 3, 2, 10), QColor(0, 0, 128));
        break;
    case Open:
        p.setBrush(QColor(230, 200, 80));
        p.drawRect(QRectF(1.5, 5.5, 13, 8));
        p.drawLine(2, 5, 6, 3);
        break;
    case Save:
        p.setBrush(QColor(60, 60, 150));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.fillRect(QRectF(5, 3, 6, 4), Qt::white);
        break;
    case Print:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        page(QRectF(4.5, 1.5, 7, 5));
        page(QRectF(4.5, 10.5, 7, 4));
        break;
    }
    return QIcon(pm);
}

QString defaultOpen(QWidget* parent, const QString& fileTypes) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), fileTypes);
}

// Qt separates filters with ";;". `chosen` is passed as the selected filter, so it preselects the
// caller's type and comes back holding the type that was picked.
QString defaultSave(QWidget* parent, const QStringList& fileTypes, QString& chosen) {
    return QFileDialog::getSaveFileName(parent, QString(), QString(), fileTypes.join(";;"),
                                        &chosen);
}

bool defaultPrint(QWidget* parent, QPrinter& printer, int pageCount) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

QString builtReportType() {
    return QStringLiteral("Built report (*.%1)").arg(report::kReportFileExtension);
}

// "CSV file (*.csv)" -> "csv"
QString extensionOf(const QString& fileType) {
    // Takes the letters and digits after the first "*.". For example, "Text (*.txt;*.log)" gives
    // "txt", stopping at the semicolon, and a type without "*." gives an empty string.
    const int star = fileType.indexOf("*.");
    if (star < 0) return {};
    int end = star + 2;
    while (end < fileType.size() && fileType[end].isLetterOrNumber())
        ++end;
    return fileType.mid(star + 2, end - star - 2);
}

} // namespace

// One instance, created on the first call and shared by every report window; tests assign its
// members to replace the dialogs.
ReportDialogs& reportDialogs() {
    static ReportDialogs dialogs{defaultOpen, defaultSave, defaultPrint};
    return dialogs;
}

Tfrm_report::Tfrm_report(const ReportWindowSetup& setup, QWidget* parent) : Tfrm_master(parent) {
    // A main window: system menu, minimise and maximise, opens maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(1000, 700);
    CentreOnScreen = false;
    setWindowState(Qt::WindowMaximized);
    setWindowTitle(setup.caption);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Panel2 holds the whole tool bar, in order: module controls, the gap, the run button, three
    // groups of picture buttons kGroupGap apart, a stretch, and Panel4 at the right edge.
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->setFixedHeight(setup.toolbarHeight);
    root->addWidget(Panel2);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(2, 0, 0, 0);
    bar->setSpacing(0);
    // Module controls go into this nested layout, so addToolbarControl always puts them before the
    // run button, whenever it is called.
    moduleControls_ = new QHBoxLayout;
    moduleControls_->setSpacing(4);
    moduleControls_->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(moduleControls_);

    // makeButton leaves every button disabled. Only the run button is enabled here; the preview
    // buttons wait for swowbtn.
    runButton = makeButton(setup.runButton, "Preview", Run);
    runButton->setEnabled(true);
    sbzoom1 = makeButton("sbzoom1", "Zoom to 100%", Zoom100);
    sbzoom2 = makeButton("sbzoom2", "Zoom to fit", ZoomFit);
    sbzoom3 = makeButton("sbzoom3", "Zoom to page width", ZoomWidth);
    sbprev1 = makeButton("sbprev1", "First page", First);
    sbprev2 = makeButton("sbprev2", "Previous page", Prev);
    sbprev3 = makeButton("sbprev3", "Next page", Next);
    sbprev4 = makeButton("sbprev4", "Last page", Last);
    sbopen = makeButton("sbopen", "Load report", Open);
    sbsave = makeButton("sbsave", "Save report", Save);
    sbprint = makeButton("sbprint", "Print report", Print);
    // Grows to a gap once a module control stands before the run button.
    moduleGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    bar->addItem(moduleGap_);
    bar->addWidget(runButton);
    bar->addSpacing(kGroupGap);
    for (QToolButton* b : {sbzoom1, sbzoom2, sbzoom3})
        bar->addWidget(b);
    bar->addSpacing(kGroupGap);
    for (QToolButton* b : {sbprev1, sbprev2, sbprev3, sbprev4})
        bar->addWidget(b);
    bar->addSpacing(kGroupGap);
    for (QToolButton* b : {sbopen, sbsave, sbprint})
        bar->addWidget(b);
    bar->addStretch(1);

    // In an exclusive group, checking one zoom button unchecks the others, so the checked button
    // always shows the current zoom mode. 100% is checked at the start.
    zoomGroup_ = new QButtonGroup(this);
    zoomGroup_->setExclusive(true);
    for (QToolButton* b : {sbzoom1, sbzoom2, sbzoom3}) {
        b->setCheckable(true);
        zoomGroup_->addButton(b);
    }
    sbzoom1->setChecked(true);

    Panel4 = new QFrame(Panel2);
    Panel4->setObjectName("Panel4");
    Panel4->setFrameShape(QFrame::NoFrame);
    Panel4->setFixedWidth(30);
    bar->addWidget(Panel4);
    auto* right = new QHBoxLayout(Panel4);
    right->setContentsMargins(3, 0, 3, 0);
    closeButton = new QToolButton(Panel4);
    closeButton->setObjectName(setup.closeButton);
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setFixedSize(24, 24);
    closeButton->setToolTip("Preview");
    closeButton->setIcon(picture(Close));
    closeButton->setAccessibleName("Close");
    right->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, [this] { done(0); });

    frPreview1 = new report::PreviewWidget(this);
    frPreview1->setObjectName("frPreview1");
    // Out of the tab order too (a click still gives it the keys for scrolling), so that
    // Enter in the last choice goes back to the first.
    frPreview1->setFocusPolicy(Qt::ClickFocus);
    root->addWidget(frPreview1, 1);

    // The report asks for variable values through the virtual frReportGetValue, so a module's
    // override answers them.
    frReport.setVariables(
        [this](const QString& name, QVariant& value) { frReportGetValue(name, value); });
    connect(runButton, &QToolButton::clicked, this, [this] { runReport(); });
    // Each lambda captures its own button and passes it as the sender, because the dispatch goes
    // by object name.
    for (QToolButton* b :
         {sbzoom1, sbzoom2, sbzoom3, sbprev1, sbprev2, sbprev3, sbprev4, sbopen, sbsave, sbprint})
        connect(b, &QToolButton::clicked, this, [this, b] { sbzoom1Click(b); });
}

Tfrm_report::~Tfrm_report() = default;

QToolButton* Tfrm_report::makeButton(const QString& name, const QString& hint, int icon) {
    auto* b = new QToolButton(Panel2);
    b->setObjectName(name);
    b->setAutoRaise(true);
    // Picture buttons never take the focus: Enter and Tab walk only the module's choices.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 24);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(picture(icon));
    b->setEnabled(false);
    return b;
}

// `control` is reparented to Panel2 and appended to moduleControls_, 4 pixels from the previous
// control plus `gap`. The first call widens moduleGap_ from 0 to kGroupGap and invalidates the
// bar's layout so the new width takes effect. Later calls find the gap already 8 wide and leave it
// as it is.
void Tfrm_report::addToolbarControl(QWidget* control, int gap) {
    control->setParent(Panel2);
    if (gap > 0) moduleControls_->addSpacing(gap);
    moduleControls_->addWidget(control);
    if (moduleGap_->sizeHint().width() == 0) {
        moduleGap_->changeSize(kGroupGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        Panel2->layout()->invalidate();
    }
}

// Called at the start of every run, before readData, so the buttons stay enabled even when the
// data step fails.
void Tfrm_report::swowbtn() {
    for (QToolButton* b :
         {sbzoom1, sbzoom2, sbzoom3, sbprev1, sbprev2, sbprev3, sbprev4, sbopen, sbsave, sbprint})
        b->setEnabled(true);
}

void Tfrm_report::frReportGetValue(const QString&, QVariant&) {}

bool Tfrm_report::FormKeyDown(QKeyEvent* event) {
    // Return or Enter queues a move to the next control. The picture buttons and the preview take
    // no tab focus, so this cycles through the module's choices.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ui::focusNextQueued(this);
    return false;
}

void Tfrm_report::runReport() {
    // A false checkRun returns before the busy cursor and before swowbtn. The inner scope ends the
    // BusyCursor before afterRun. An exception from readData or build skips setReport, so the
    // preview keeps the report it had.
    ui::guarded(this, [&] {
        if (!checkRun()) return;
        {
            ui::BusyCursor busy;
            swowbtn();
            readData();
            frPreview1->setReport(frReport.build());
        }
        afterRun();
    });
}

void Tfrm_report::sbzoom1Click(QObject* sender) {
    ui::guarded(this, [&] {
        // A null sender gives an empty name, which matches no branch. The zoom branches also check
        // their own button, so a call that does not come from a click still updates the group.
        const QString name = sender ? sender->objectName() : QString();
        if (name == "sbzoom1") {
            sbzoom1->setChecked(true);
            frPreview1->setZoomMode(report::ZoomMode::Percent100);
        } else if (name == "sbzoom2") {
            sbzoom2->setChecked(true);
            frPreview1->setZoomMode(report::ZoomMode::WholePage);
        } else if (name == "sbzoom3") {
            sbzoom3->setChecked(true);
            frPreview1->setZoomMode(report::ZoomMode::PageWidth);
        } else if (name == "sbprev1") {
            frPreview1->firstPage();
        } else if (name == "sbprev2") {
            frPreview1->previousPage();
        } else if (name == "sbprev3") {
            frPreview1->nextPage();
        } else if (name == "sbprev4") {
            frPreview1->lastPage();
        } else if (name == "sbopen") {
            openBuilt();
        } else if (name == "sbsave") {
            saveOrExport();
        } else if (name == "sbprint") {
            printBuilt();
        }
    });
}

void Tfrm_report::openBuilt() {
    const QString file = reportDialogs().openFile(this, builtReportType());
    if (file.isEmpty()) return;
    // A file that cannot be loaded leaves the shown report as it is.
    auto loaded = std::make_shared<const report::BuiltReport>(report::loadReport(file));
    frPreview1->setReport(std::move(loaded));
}

void Tfrm_report::saveOrExport() {
    // Nothing built yet (a run that failed before its report) or a report without pages:
    // nothing to write.
    if (!frPreview1->hasReport()) return;
    // The built-report type always comes first and is the default; each exporter adds its file
    // type after it.
    QStringList types{builtReportType()};
    for (const auto& e : report::exporters())
        types << e->fileType();
    QString chosen = types.front();
    QString file = reportDialogs().saveFile(this, types, chosen);
    if (file.isEmpty()) return;
    // The picked type's extension is added only when the file name has none. For example, "out"
    // with "CSV file (*.csv)" becomes "out.csv", while "out.txt" stays as it is.
    const QString ext = extensionOf(chosen);
    if (QFileInfo(file).suffix().isEmpty() && !ext.isEmpty()) file += "." + ext;
    ui::BusyCursor busy;
    // Types are matched by their exact text, and the built-report type is tested first. A type
    // that no exporter returns writes nothing.
    if (chosen == types.front()) {
        report::saveReport(*frPreview1->report(), file);
        return;
    }
    for (const auto& e : report::exporters())
        if (e->fileType() == chosen) {
            e->write(*frPreview1->report(), file);
            return;
        }
}

void Tfrm_report::printBuilt() {
    const report::BuiltReportPtr built = frPreview1->report();
    // With no report or no pages, this returns before the dialog, whose page range would otherwise
    // run from 1 to 0.
    if (!built || built->pageCount() == 0) return;
    // The same printer object is prepared from the report, edited by the dialog and then used by
    // printReport.
    QPrinter printer(QPrinter::HighResolution);
    report::preparePrinter(*built, printer);
    if (!reportDialogs().print(this, printer, built->pageCount())) return;
    ui::BusyCursor busy;
    report::printReport(*built, printer);
}
