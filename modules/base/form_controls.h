#pragma once
// Controls the module windows build again and again: the black title panel that drags
// its window, read-only display panels, labels that name their control, buttons with
// hints, and the printer list.
#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace modbase {

// Black (or `background`) panel with white bold text; dragging it with the left button
// moves its window.
QLabel* titlePanel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   const QColor& background = Qt::black);

// A sunken read-only panel that shows a value.
QLabel* displayPanel(QWidget* parent, const char* name, const QRect& geometry,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A label naming `control`: its buddy, and the control's accessible name.
QLabel* labelFor(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                 QWidget* control = nullptr);

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    const QRect& geometry);

// A plain group panel (no frame of its own).
QFrame* groupPanel(QWidget* parent, const char* name, const QRect& geometry);

// The printer drop-down: filled with the installed printers, nothing chosen.
void fillPrinters(QComboBox* combo);

// Steps every direct print takes. "Lanjutkan Cetak ?": true when answered Yes.
bool confirmPrint(QWidget* parent);
// A printer is chosen in `combo`; otherwise "Tentukan Jenis Printer ..!!" and the focus
// goes to the combo.
bool printerChosen(QWidget* parent, QComboBox* combo);
// Where the job goes: `pdfFile` stays empty for a printer; for the PDF entry it is the file
// the user chooses. False when the user cancels that choice.
bool chooseTarget(QWidget* parent, const QString& printer, QString* pdfFile);

} // namespace modbase
