/*
 * Factories that create a child of `parent`, give it an object name and fixed geometry, and style
 * it, plus the steps of a direct print: fill the printer list with nothing chosen, ask whether to
 * go on, insist on a printer, and for the PDF entry ask for a file.
 */
#include "form_controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "core/ui/dialogs.h"
#include "core/ui/direct_print.h"
#include "core/ui/keyboard.h"

namespace modbase {

QLabel* titlePanel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   const QColor& background) {
    auto* panel = new QLabel(text, parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    // background.name() gives the colour as "#rrggbb", which the style sheet accepts; the text is
    // always white and bold.
    panel->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; }")
            .arg(background.name()));
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setGeometry(geometry);
    ui::installDragHandle(panel);
    return panel;
}

QLabel* displayPanel(QWidget* parent, const char* name, const QRect& geometry,
                     Qt::Alignment alignment) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(alignment);
    // Plain text, so a shown value is never read as rich text.
    panel->setTextFormat(Qt::PlainText);
    panel->setGeometry(geometry);
    return panel;
}

QLabel* labelFor(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                 QWidget* control) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (control) {
        label->setBuddy(control);
        // The trimmed label text becomes the control's accessible name: "Nama " names it "Nama".
        // Without a control the label only shows its text.
        control->setAccessibleName(text.trimmed());
    }
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setGeometry(geometry);
    return b;
}

QFrame* groupPanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    return panel;
}

void fillPrinters(QComboBox* combo) {
    combo->clear();
    combo->addItems(ui::installedPrinters());
    // Index -1 leaves nothing chosen, so printerChosen fails until the user picks a printer.
    combo->setCurrentIndex(-1);
}

bool confirmPrint(QWidget* parent) {
    return ui::messageBox(parent, QStringLiteral("Lanjutkan Cetak ?"), QStringLiteral("Pertanyaan"),
                          ui::Icon::Question, ui::Yes | ui::No) == ui::Yes;
}

bool printerChosen(QWidget* parent, QComboBox* combo) {
    if (!combo->currentText().isEmpty()) return true;
    ui::messageBox(parent, QStringLiteral("Tentukan Jenis Printer ..!!"),
                   QStringLiteral("Peringatan"), ui::Icon::Exclamation);
    combo->setFocus();
    return false;
}

bool chooseTarget(QWidget* parent, const QString& printer, QString* pdfFile) {
    // Cleared first, so choosing a printer never carries an old file name.
    pdfFile->clear();
    if (printer != ui::kPdfPrinter) return true;
    *pdfFile = ui::choosePdfFile(parent);
    // An empty result means the user cancelled the file choice.
    return !pdfFile->isEmpty();
}

} // namespace modbase
