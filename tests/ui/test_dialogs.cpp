// The dialogs layer, the event-handler guard and the busy cursor.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/answer.h"
#include "core/error.h"
#include "core/ui/dialogs.h"
#include "core/ui/guard.h"
#include "test_classes.h"

namespace {

// Records every box and answers it with a fixed button.
struct Recorder {
    // Each request passed to the responder, in call order; the tests check its size to prove
    // exactly one box was raised.
    QList<ui::MessageRequest> boxes;
    // Button code returned to every request; tests that need another answer set it before
    // triggering the box.
    int answer = ui::Ok;
    Recorder() {
        // Installs a responder so the dialogs layer hands the request here instead of showing a
        // window; the lambda captures this, so the responder must be removed before the Recorder
        // dies.
        ui::setResponder([this](const ui::MessageRequest& box) {
            boxes.append(box);
            return answer;
        });
    }
    // Clearing the responder lets later tests reach the real message box, which
    // shownBoxReturnsThePressedButton depends on.
    ~Recorder() { ui::setResponder({}); }
};

// Throws from its event handler on QEvent::User and handles every other event normally, so an
// exception can be sent through notify without any widget involved.
class ThrowingObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw core::Error(QString("broken handler"));
        return QObject::event(event);
    }
};

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init before each test function, so the title is reset even after
    // applicationTitleLeavesWindowTitlesAlone changes it.
    void init() { ui::setApplicationTitle("KOPERASI DELFUS"); }

    void responderSeesTheBoxAndAnswers_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        // A default button of 0 passes through as 0; the request must carry the values unchanged,
        // whatever they are.
        QTest::newRow("exclamation ok")
            << int(ui::Icon::Exclamation) << int(ui::Ok) << 0 << int(ui::Ok);
        QTest::newRow("question yes/no, no")
            << int(ui::Icon::Question) << (ui::Yes | ui::No) << int(ui::No) << int(ui::No);
        QTest::newRow("information ok/cancel")
            << int(ui::Icon::Information) << (ui::Ok | ui::Cancel) << 0 << int(ui::Cancel);
    }
    void responderSeesTheBoxAndAnswers() {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        // With the recorder installed, messageBox returns the recorder's answer instead of
        // blocking on a window.
        Recorder recorder;
        recorder.answer = answer;
        QWidget parent;
        int pressed = ui::messageBox(&parent, "Lanjutkan Proses ?", "Pertanyaan", ui::Icon(icon),
                                     buttons, defaultButton);
        QCOMPARE(pressed, answer);
        QCOMPARE(recorder.boxes.size(), 1);
        const ui::MessageRequest& box = recorder.boxes.first();
        // The parent pointer is forwarded as given, not replaced by a top-level window.
        QCOMPARE(box.parent, &parent);
        QCOMPARE(box.text, QString("Lanjutkan Proses ?"));
        QCOMPARE(box.caption, QString("Pertanyaan"));
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.defaultButton, defaultButton);
    }

    void standardBoxesUseTheApplicationTitle_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("icon");
        QTest::newRow("error") << true << int(ui::Icon::Error);
        QTest::newRow("plain") << false << int(ui::Icon::None);
    }
    void standardBoxesUseTheApplicationTitle() {
        QFETCH(bool, error);
        QFETCH(int, icon);
        Recorder recorder;
        // Both helpers use a null parent here; the row decides between the error and the plain
        // box.
        if (error)
            ui::showError(nullptr, "Koneksi gagal");
        else
            ui::showPlain(nullptr, "Koneksi gagal");
        QCOMPARE(recorder.boxes.size(), 1);
        // The caption comes from the title set in init, not from a caption argument.
        QCOMPARE(recorder.boxes[0].caption, QString("KOPERASI DELFUS"));
        QCOMPARE(recorder.boxes[0].text, QString("Koneksi gagal"));
        QCOMPARE(int(recorder.boxes[0].icon), icon);
        // Both standard boxes offer only the Ok button.
        QCOMPARE(recorder.boxes[0].buttons, int(ui::Ok));
    }

    // The title is the boxes' caption only; window titles must not change with it.
    void applicationTitleLeavesWindowTitlesAlone() {
        QString displayName = QGuiApplication::applicationDisplayName();
        ui::setApplicationTitle("KOPERASI LAIN");
        QCOMPARE(ui::applicationTitle(), QString("KOPERASI LAIN"));
        // Setting the box title must not alter the application display name.
        QCOMPARE(QGuiApplication::applicationDisplayName(), displayName);
    }

    // Without a responder the real box is shown; it is answered from a queued callback.
    void shownBoxReturnsThePressedButton_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Return with no default picks the first button (Yes); with default No it picks No.
        QTest::newRow("enter takes the first")
            << (ui::Yes | ui::No) << 0 << int(Qt::Key_Return) << int(ui::Yes);
        QTest::newRow("enter takes the default")
            << (ui::Yes | ui::No) << int(ui::No) << int(Qt::Key_Return) << int(ui::No);
        QTest::newRow("escape cancels")
            << (ui::Ok | ui::Cancel) << 0 << int(Qt::Key_Escape) << int(ui::Cancel);
        // Escape on Yes/No answers No, and on an Ok-only box it answers Ok.
        QTest::newRow("escape on yes/no")
            << (ui::Yes | ui::No) << 0 << int(Qt::Key_Escape) << int(ui::No);
        QTest::newRow("escape on ok") << int(ui::Ok) << 0 << int(Qt::Key_Escape) << int(ui::Ok);
    }
    void shownBoxReturnsThePressedButton() {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(int, expected);
        QString caption;
        // The zero-delay timer fires once messageBox is running its modal loop, so the lambda can
        // find the box and press a key; it captures caption by reference, which is still alive
        // because messageBox returns before the function ends.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no modal QMessageBox is active, caption stays empty and the comparison below
            // fails.
            if (!box) return;
            // The real box's window title is the caption argument, not the application title.
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key(key));
        });
        int pressed = ui::messageBox(nullptr, "Hapus Data ???", "Pertanyaan", ui::Icon::Question,
                                     buttons, defaultButton);
        QCOMPARE(caption, QString("Pertanyaan"));
        QCOMPARE(pressed, expected);
    }

    void guardedHandlerShowsTheErrorAndTheWindowStays_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Kind selects what the handler throws: 0 a core::Error, 1 a std::runtime_error, 2 an int,
        // 3 whatever Answer::parse throws on a non-JSON body.
        QTest::newRow("core error") << 0 << "Field 'nokant' not found";
        QTest::newRow("standard error") << 1 << "Connection refused";
        QTest::newRow("anything else") << 2
                                       << "Terjadi kesalahan yang tidak dikenal; ulangi, bila "
                                          "tetap gagal hubungi pengelola sistem.";
        // The expected text joins a fixed sentence with the detail naming the path and the raw
        // body.
        QTest::newRow("unreadable answer")
            << 3
            << "Jawaban layanan web tidak dapat dibaca; ulangi, bila tetap gagal hubungi pengelola "
               "sistem. (the answer of /x.php is not valid JSON: <html>)";
    }
    void guardedHandlerShowsTheErrorAndTheWindowStays() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Recorder recorder;
        QWidget window;
        auto* button = new QPushButton("Go", &window);
        bool finished = false;
        // The window is the connection's context, so the lambda runs only while the window exists.
        QObject::connect(button, &QPushButton::clicked, &window, [&] {
            // guarded catches the exception and shows it in an error box parented to the window.
            ui::guarded(&window, [&] {
                if (kind == 0) throw core::Error(message);
                if (kind == 1) throw std::runtime_error(message.toStdString());
                // Parsing "<html>" is expected to throw; if it returned, the int below would be
                // thrown and the text would not match.
                if (kind == 3) core::Answer::parse("<html>", "/x.php");
                throw 42;
            });
            // Reaching this line proves guarded swallowed the exception instead of rethrowing.
            finished = true;
        });
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(finished);
        // The failing handler must not close the window.
        QVERIFY(window.isVisible());
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].parent, &window);
        QCOMPARE(recorder.boxes[0].caption, QString("KOPERASI DELFUS"));
        QCOMPARE(int(recorder.boxes[0].icon), int(ui::Icon::Error));
        QCOMPARE(recorder.boxes[0].text, message);
    }

    void guardedReportsSuccess() {
        Recorder recorder;
        // guarded returns true when the action finishes, false when it caught something, and only
        // the failure raises a box.
        QVERIFY(ui::guarded(nullptr, [] {}));
        QVERIFY(!ui::guarded(nullptr, [] { throw core::Error(QString("x")); }));
        QCOMPARE(recorder.boxes.size(), 1);
    }

    // The last resort: an exception that left an event handler unguarded. Delivered to a
    // plain object, it passes no toolkit frame that would have anything to clean up.
    void applicationCatchesAnEscapingException() {
        // The cast yields null unless the running application is a GuardedApplication, and QVERIFY
        // then stops the test.
        auto* app = dynamic_cast<ui::GuardedApplication*>(qApp);
        QVERIFY(app);
        Recorder recorder;
        ThrowingObject target;
        QEvent event(QEvent::User);
        // notify catches the handler's exception, shows it as an error box and returns false
        // instead of propagating.
        QVERIFY(!app->notify(&target, &event));
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QString("broken handler"));
        QCOMPARE(int(recorder.boxes[0].icon), int(ui::Icon::Error));
    }

    void busyCursorIsRestoredHoweverTheActionEnds_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("outerCursor");
        QTest::newRow("normal end") << false << false;
        QTest::newRow("exception") << true << false;
        QTest::newRow("exception inside another override") << true << true;
    }
    void busyCursorIsRestoredHoweverTheActionEnds() {
        QFETCH(bool, throws);
        QFETCH(bool, outerCursor);
        // The outer override is pushed first, so BusyCursor must pop only its own entry from Qt's
        // override-cursor stack.
        if (outerCursor) QApplication::setOverrideCursor(Qt::PointingHandCursor);
        try {
            // Scoped inside try so its destructor runs both on normal exit and during unwinding
            // from the throw below.
            ui::BusyCursor busy;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            if (throws) throw core::Error(QString("failed"));
        } catch (const core::Error&) {
        }
        // After BusyCursor is gone the outer cursor must be on top again; it is then removed by
        // hand.
        if (outerCursor) {
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
            QApplication::restoreOverrideCursor();
        }
        // In every row the override stack ends empty, so no cursor leaks into later tests.
        QVERIFY(!QApplication::overrideCursor());
    }
};

REGISTER_TEST(DialogsTest);
#include "test_dialogs.moc"
