#pragma once
// Every message box of the system goes through here, so that tests can answer them.
// A test installs a responder that records each box and returns the pressed button;
// without one the box is shown modally.
#include <functional>

#include <QString>

class QWidget;

namespace ui {

enum class Icon { None, Information, Exclamation, Error, Question };

enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };

struct MessageRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    Icon icon = Icon::None;
    int buttons = Ok;      // Button flags
    int defaultButton = 0; // 0: the first of the buttons
};

using Responder = std::function<int(const MessageRequest&)>;

// Shows the box and returns the pressed Button.
int messageBox(QWidget* parent, const QString& text, const QString& caption, Icon icon,
               int buttons = Ok, int defaultButton = 0);

// The toolkit's standard error box: application title as caption, error icon, OK.
void showError(QWidget* parent, const QString& message);

// A plain message box: application title as caption, no icon, OK.
void showPlain(QWidget* parent, const QString& message);

// The caption of the standard and plain boxes ("KOPERASI DELFUS" in the shell).
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Tests: answer every box with `responder`; an empty responder shows boxes again.
// As a shown box would, an answered box first delivers the events already queued.
void setResponder(Responder responder);

} // namespace ui
