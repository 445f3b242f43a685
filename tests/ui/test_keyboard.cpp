// Queued focus moves in tab order.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/dialogs.h"
#include "core/ui/keyboard.h"
#include "test_classes.h"

namespace {

// Controls in tab order; "hidden", "disabled" and the unchecked radio button "lalu" must
// be passed over.
struct Form {
    // The window is declared first, so it exists when the member initialisers below create the
    // controls with it as parent.
    QWidget window;
    QRadioButton* berjalan = new QRadioButton("Berjalan", &window);
    QRadioButton* lalu = new QRadioButton("Lalu", &window);
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* hidden = new QLineEdit(&window);
    QLineEdit* disabled = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QPushButton* last = new QPushButton("Go", &window);
    Form() {
        berjalan->setObjectName("berjalan");
        lalu->setObjectName("lalu");
        // Only berjalan is checked, so within the radio pair only it is a focus stop.
        berjalan->setChecked(true);
        first->setObjectName("first");
        hidden->setObjectName("hidden");
        disabled->setObjectName("disabled");
        second->setObjectName("second");
        last->setObjectName("last");
        // StrongFocus makes the button take focus by Tab, so it can be the last stop and the point
        // the order wraps from.
        last->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {(QWidget*)berjalan, (QWidget*)lalu, (QWidget*)first, (QWidget*)hidden,
                           (QWidget*)disabled, (QWidget*)second, (QWidget*)last})
            layout->addWidget(w);
        // Hidden and disabled after being added, so they sit in the tab order but must be passed
        // over.
        hidden->hide();
        disabled->setEnabled(false);
        window.show();
        // The window is shown and activated so that setFocus calls take effect and focusWidget()
        // reports them.
        window.activateWindow();
    }
    // Returns nullptr when no child has the name.
    QWidget* byName(const QString& name) { return window.findChild<QWidget*>(name); }
};

// Calls focusNextQueued from inside the control's own key handling of Enter.
class EnterMovesOn : public QObject {
  public:
    // Direction passed to focusNextQueued: true moves backwards.
    bool previous = false;
    // Records the focus right after focusNextQueued returns, inside the key handling, to show the
    // move has not happened yet.
    QWidget* focusInHandler = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            auto* widget = static_cast<QWidget*>(watched);
            ui::focusNextQueued(widget, previous);
            focusInHandler = widget->window()->focusWidget();
        }
        // Returning false lets the key event go on to the control as usual.
        return false;
    }
};

// Counts only the presses that reach the widget's own handler; presses taken before it are not
// counted.
class PressRecorder : public QWidget {
  public:
    using QWidget::QWidget;
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
  private slots:
    // Rows give the control the move starts from, the direction and the control expected to have
    // focus after it. Moves skip hidden, disabled and unchecked radio controls, and wrap at both
    // ends.
    void focusMovesAfterTheHandlerInTabOrder_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next skips hidden and disabled") << "first" << false << "second";
        QTest::newRow("previous skips them too") << "second" << true << "first";
        QTest::newRow("next wraps round") << "last" << false << "berjalan";
        QTest::newRow("previous wraps round") << "berjalan" << true << "last";
        QTest::newRow("only the checked radio button") << "berjalan" << false << "first";
        QTest::newRow("back to the checked radio button") << "first" << true << "berjalan";
    }
    void focusMovesAfterTheHandlerInTabOrder() {
        QFETCH(QString, from);
        QFETCH(bool, previous);
        QFETCH(QString, expected);
        Form form;
        QWidget* start = form.byName(from);
        start->setFocus();
        EnterMovesOn handler;
        handler.previous = previous;
        start->installEventFilter(&handler);

        QTest::keyClick(start, Qt::Key_Return);
        // Inside the handler the focus is still on the start control, so the move is queued rather
        // than done at once.
        QCOMPARE(handler.focusInHandler, start);
        QCOMPARE(form.window.focusWidget(), start); // not before the event loop runs

        // Running the posted events carries out the queued move.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form.window.focusWidget()->objectName(), expected);
    }

    // The move starts from wherever the focus is when it runs.
    void focusMovesFromTheControlFocusedWhenItRuns() {
        Form form;
        form.first->setFocus();
        // The move is queued from first, but the focus is changed to second before it runs, so it
        // goes on from second to last.
        ui::focusNextQueued(form.first);
        form.second->setFocus();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form.window.focusWidget(), form.last);
    }

    // A handler that moves on, then shows a message and puts the focus on the field at
    // fault: the box runs the queued move, so the focus ends on the field, as in a real run.
    void messageBoxRunsTheQueuedMoveFirst() {
        // The responder answers every message box with Ok, so messageBox returns without waiting
        // for a user.
        ui::setResponder([](const ui::MessageRequest&) { return int(ui::Ok); });
        Form form;
        form.second->setFocus();
        ui::focusNextQueued(form.second);
        // Showing the box runs the pending move from second to last before it returns.
        ui::messageBox(&form.window, "Isi UserID", "Peringatan!!!", ui::Icon::Exclamation);
        QCOMPARE(form.window.focusWidget(), form.last);
        form.first->setFocus();
        // The move already ran inside the box, so running posted events now leaves the focus on
        // first and does not move it again.
        QCoreApplication::sendPostedEvents();
        // The responder is cleared so it does not answer boxes in later tests.
        ui::setResponder({});
        QCOMPARE(form.window.focusWidget(), form.first);
    }

    void windowClosedBeforeTheMoveIsHarmless() {
        Form other;
        other.second->setFocus();
        auto* form = new Form;
        ui::focusNextQueued(form->first);
        // The form is deleted while its move is still queued.
        delete form;
        QCoreApplication::sendPostedEvents();
        // Running the queued move afterwards does nothing to another window's focus.
        QCOMPARE(other.window.focusWidget(), other.second);
    }

    // The left button starts the system move (a no-op offscreen) and is taken; other
    // buttons reach the panel as before.
    void dragHandleTakesTheLeftButton_data() {
        // The left button is taken by the drag handle, so 0 presses reach the panel; the right
        // button reaches it once.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("reachesPanel");
        QTest::newRow("left") << int(Qt::LeftButton) << 0;
        QTest::newRow("right") << int(Qt::RightButton) << 1;
    }
    void dragHandleTakesTheLeftButton() {
        QFETCH(int, button);
        QFETCH(int, reachesPanel);
        // A frameless window, so the title widget is the only thing to drag it by.
        QWidget window(nullptr, Qt::FramelessWindowHint);
        auto* title = new PressRecorder(&window);
        title->resize(200, 22);
        ui::installDragHandle(title);
        window.show();
        QTest::mousePress(title, Qt::MouseButton(button), {}, QPoint(10, 10));
        QCOMPARE(title->presses, reachesPanel);
        // The release matches the press, so no button is left held for later tests.
        QTest::mouseRelease(title, Qt::MouseButton(button), {}, QPoint(10, 10));
    }
};

REGISTER_TEST(KeyboardTest);
#include "test_keyboard.moc"
