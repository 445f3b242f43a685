// The remark dialog of the member entry grid: its controls, upper case and length, Enter
// and Escape. Opening it from a row and keeping the remark only on "&Tutup": the entry
// window's tests.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "test_classes.h"
#include "u_ketera.h"

class KeteraTest : public QObject {
    Q_OBJECT
  private slots:
    void controls() {
        Tfrm_ketera dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("frm_ketera"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Keterangan"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.size(), QSize(271, 131));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("  Keterangan"));
        QCOMPARE(dialog.Label2->size(), QSize(258, 20));
        QCOMPARE(dialog.Image1->size(), QSize(258, 40));
        QVERIFY(!dialog.Image1->pixmap().isNull());
        QCOMPARE(dialog.ed_ketera->typingLimit(), 40);
        QCOMPARE(dialog.ed_ketera->accessibleName(), QStringLiteral("Keterangan"));
        QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("&Tutup"));
        for (const char* name : {"Panel1", "Label2", "Image1", "ed_ketera", "Bevel1", "BitBtn1"})
            QVERIFY2(dialog.findChild<QWidget*>(name), name);
        // no cancel button: "&Tutup" is the only one
        QCOMPARE(dialog.findChildren<QPushButton*>().size(), 1);
    }

    void typing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower case") << "ambil tabungan"
                                    << "AMBIL TABUNGAN";
        QTest::newRow("signs stay") << "titip 5.000 & lain-lain"
                                    << "TITIP 5.000 & LAIN-LAIN";
        QTest::newRow("stops at 40") << QString(45, 'a') << QString(40, 'A');
    }
    void typing() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Tfrm_ketera dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ed_ketera->setFocus();
        QTest::keyClicks(dialog.ed_ketera, typed);
        QCOMPARE(dialog.ed_ketera->text(), shown);
    }

    // A remark of 41 to 50 characters (the service keeps 50) stays whole when the dialog
    // is opened and closed; typing more is refused, deleting is not.
    void aLongerStoredRemarkStaysWhole() {
        const QString stored = QStringLiteral("TITIP SETORAN UNTUK IBU SITI, DIBAYAR MINGGU DEPAN");
        QCOMPARE(stored.size(), 50);
        QString remark = stored;
        bool kept = false;
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<Tfrm_ketera*>(QApplication::activeModalWidget());
            if (!dialog) return;
            kept = dialog->ed_ketera->text() == stored;
            dialog->ed_ketera->setFocus();
            dialog->ed_ketera->end(false);
            QTest::keyClicks(dialog->ed_ketera, "X");
            kept = kept && dialog->ed_ketera->text() == stored;
            dialog->BitBtn1->click();
        });
        QVERIFY(ent::editRemark(remark));
        QVERIFY(kept);
        QCOMPARE(remark, stored);
    }

    void enterMovesToTheButton() {
        Tfrm_ketera dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), dialog.ed_ketera); // first in the tab order
        QTest::keyClick(dialog.ed_ketera, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.BitBtn1);
        QVERIFY(dialog.isVisible()); // Enter in the remark does not close it
        QTest::keyClick(dialog.ed_ketera, Qt::Key_Escape);
        QVERIFY(dialog.isVisible()); // nor does Escape
    }
};

REGISTER_TEST(KeteraTest);

#include "test_ketera.moc"
