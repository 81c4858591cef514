#include "logqevent.h"
#include "qthookfixture.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>

using namespace Wexel::QtWrapper;

using EventMaker = std::function<QEvent *()>;
Q_DECLARE_METATYPE(EventMaker)

// The debug line of each logged Qt event.
class tst_LogQEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<bool>("password");
        QTest::addColumn<EventMaker>("make");
        QTest::addColumn<QString>("line");
        const auto key = [](int code, const QString &text) {
            return EventMaker([=] { return new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text); });
        };
        QTest::newRow("nameless widget")
            << "" << false << EventMaker([] { return new QEvent(QEvent::Show); })
            << "receiver{ className:QLineEdit } event{ type:Show spontaneous:0 isAccepted:1 }";
        QTest::newRow("named widget")
            << "edit" << false << EventMaker([] { return new QEvent(QEvent::Hide); })
            << "receiver{ objectName:\"edit\" className:QLineEdit } event{ type:Hide spontaneous:0 isAccepted:1 }";
        QTest::newRow("key A") << "" << false << key(Qt::Key_A, QStringLiteral("A"))
                               << "receiver{ className:QLineEdit } event{ type:KeyPress spontaneous:0 isAccepted:1 "
                                  "modifiers:0x0 timestamp:0 key:0x41 text:\"A\"/0x41 autorep:0 count:1 }";
        QTest::newRow("shift") << "" << false << key(Qt::Key_Shift, QString())
                               << "receiver{ className:QLineEdit } event{ type:KeyPress spontaneous:0 isAccepted:1 "
                                  "modifiers:0x0 timestamp:0 key:0x1000020 text:\"\" autorep:0 count:1 }";
        QTest::newRow("password field") << "" << true << key(Qt::Key_B, QStringLiteral("b"))
                                        << "receiver{ className:QLineEdit } event{ type:KeyPress spontaneous:0 "
                                           "isAccepted:1 modifiers:0x0 timestamp:0 key:0x2a text:\"*\"/0x2a "
                                           "autorep:0 count:1 }";
        QTest::newRow("mouse press")
            << "" << false << EventMaker([] {
                   return new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), QPointF(13, 14),
                                          Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
               })
            << "receiver{ className:QLineEdit } event{ type:MouseButtonPress spontaneous:0 isAccepted:1 "
               "modifiers:0x2000000 timestamp:0 button:0x2 buttons:0x2 p:3/4 gp:13/14 }";
        QTest::newRow("wheel") << "" << false << EventMaker([] {
            return new QWheelEvent(QPointF(1.3, 2), QPointF(1, 2), QPoint(), QPoint(0, 120), Qt::NoButton,
                                   Qt::NoModifier, Qt::NoScrollPhase, false);
        }) << "receiver{ className:QLineEdit } event{ type:Wheel spontaneous:0 isAccepted:1 modifiers:0x0 "
              "timestamp:0 angleDelta:0/120 buttons:0x0 position:1.3/2.0 }";
        QTest::newRow("touch without target")
            << "" << false << EventMaker([] {
                   return new QTouchEvent(QEvent::TouchBegin, QPointingDevice::primaryPointingDevice());
               })
            << "receiver{ className:QLineEdit } event{ type:TouchBegin spontaneous:0 isAccepted:1 modifiers:0x0 "
               "timestamp:0 device{ className:QPointingDevice } target:NULL "
               "touchPoints{ } }";
        QTest::newRow("drag move") << "" << false << EventMaker([] {
            return new QDragMoveEvent(QPoint(1, 1), Qt::CopyAction, nullptr, Qt::NoButton, Qt::NoModifier);
        }) << "";
        QTest::newRow("paint") << "" << false << EventMaker([] { return new QPaintEvent(QRect(0, 0, 1, 1)); })
                               << "";
    }

    void lines()
    {
        QFETCH(QString, objectName);
        QFETCH(bool, password);
        QFETCH(EventMaker, make);
        QFETCH(QString, line);
        QLineEdit edit;
        edit.setObjectName(objectName);
        if (password)
            edit.setEchoMode(QLineEdit::Password);
        const std::unique_ptr<QEvent> event(make());
        QCOMPARE(qEventLogLine(&edit, event.get()), line);
    }

    void loggedWithPrefixOrAlone()
    {
        QtHookFixture fixture;
        QLineEdit edit;
        QEvent show(QEvent::Show);
        QEvent timer(QEvent::Timer);
        logQEvent(&edit, &show, "notify");
        logQEvent(&edit, &show, "");
        logQEvent(&edit, &timer, "notify");
        logQEvent(&edit, &show, "filtered", {int(QEvent::Hide)});
        const QString line = qEventLogLine(&edit, &show);
        const QByteArray log = fixture.takeLog();
        QCOMPARE(log.count(line.toUtf8()), 2);
        QCOMPARE(log.count(("notify: " + line + "\n").toUtf8()), 1);
        QVERIFY(!log.contains("filtered"));
    }
};

QTEST_MAIN(tst_LogQEvent)
#include "tst_logqevent.moc"
