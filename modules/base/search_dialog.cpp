/*
 * A frameless, fixed-size search dialog: three black title panels taken from `heads`, a grey
 * panel, two upper-case search boxes, a search button, a read-only grid that selects one whole
 * row, and Yes/Cancel. Yes ends the dialog with result 1; Cancel rejects it. Each time it is shown
 * it is moved to the centre of the primary screen.
 */
#include "search_dialog.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include "form_controls.h"

namespace modbase {
namespace {

QLineEdit* upperBox(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // At most 30 characters.
    edit->setMaxLength(30);
    edit->setGeometry(geometry);
    // What is typed is kept in upper case.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // setText emits textChanged again; on that second call the text is already upper case, so
        // the check ends the recursion. The cursor is put back because setText moves it to the
        // end, so typing "a" in the middle stays in the middle.
        if (upper != text) {
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
    return edit;
}

} // namespace

SearchDialog::SearchDialog(const QString& caption, const QStringList& heads, const char* nameEdit,
                           const char* groupEdit)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(caption);
    // A narrow face, so that the grid's fixed column widths hold whole account numbers.
    setFont(QFont("Arial", 8));
    setFixedSize(712, 339);
    // heads.value gives an empty string when fewer than three heads are passed, so a short list
    // leaves titles and accessible names blank.
    Panel2 = titlePanel(this, "Panel2", heads.value(0), QRect(8, 8, 82, 22));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel3 = titlePanel(this, "Panel3", heads.value(1), QRect(90, 8, 290, 22));
    Panel5 = titlePanel(this, "Panel5", heads.value(2), QRect(380, 8, 290, 22));
    Panel4 = displayPanel(this, "Panel4", QRect(8, 30, 82, 24));
    Panel4->setStyleSheet(QStringLiteral("QLabel { background: rgb(192, 192, 192); }"));
    nameBox = upperBox(this, nameEdit, QRect(90, 30, 290, 24));
    nameBox->setAccessibleName(heads.value(1).trimmed());
    groupBox = upperBox(this, groupEdit, QRect(380, 30, 290, 24));
    groupBox->setAccessibleName(heads.value(2).trimmed());
    sbCari = new QToolButton(this);
    sbCari->setObjectName("sbCari");
    sbCari->setAutoRaise(true);
    sbCari->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    sbCari->setToolTip(QStringLiteral("Cari"));
    sbCari->setAccessibleName(QStringLiteral("Cari"));
    sbCari->setGeometry(674, 30, 30, 24);

    SMDBGridMultiSelect = new QTableView(this);
    SMDBGridMultiSelect->setObjectName("SMDBGridMultiSelect");
    SMDBGridMultiSelect->setAccessibleName(caption);
    SMDBGridMultiSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGridMultiSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGridMultiSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGridMultiSelect->setTextElideMode(Qt::ElideNone);
    // Fixed 20-pixel rows and a 12-pixel row header keep the grid's layout to the pixel geometry.
    SMDBGridMultiSelect->verticalHeader()->setDefaultSectionSize(20);
    SMDBGridMultiSelect->verticalHeader()->setFixedWidth(12);
    SMDBGridMultiSelect->setGeometry(8, 60, 696, 236);

    btnOke = button(this, "btnOke", QStringLiteral("&Yes"), QString(), QRect(540, 304, 78, 27));
    // Not auto-default, so Enter typed in a search box presses neither Yes nor Cancel.
    btnOke->setAutoDefault(false);
    btnBatal =
        button(this, "btnBatal", QStringLiteral("Cancel"), QString(), QRect(626, 304, 78, 27));
    btnBatal->setAutoDefault(false);
    // Result 1 equals QDialog::Accepted, so exec() reports Yes as accepted.
    connect(btnOke, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);
}

void SearchDialog::showEvent(QShowEvent* event) {
    // With no primary screen the dialog is shown where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace modbase
