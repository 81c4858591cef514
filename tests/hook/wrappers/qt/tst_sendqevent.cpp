#include "qguiprivateheaders.h"
#include "selfchild.h"
#include "sendqevent.h"
#include "temporaryfiles.h"
#include "xvfbfixture.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>
#include <QtTest/QtTest>

using namespace Wexel::QtWrapper;

namespace {

const char ChildVariable[] = "TAVLO_SENDQEVENT_CHILD";
const char AtOnceVariable[] = "TAVLO_SENDQEVENT_AT_ONCE";
const QByteArray HackLine = "WEXEL_EVENT_HACK is set. Activating unsupported QEvent kludge mode to work around a "
                            "bug in Qt's event reordering code. Might have side effects.";

bool inChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

const QEvent::Type PlainType = QEvent::Type(QEvent::User + 1);

// Keeps what it gets as "type spontaneous|sent", and the input events'
// time stamps.
class Receiver : public QObject
{
public:
    QStringList events;
    QList<quint64> stamps;

    bool event(QEvent *event) override
    {
        QString name = QString::number(int(event->type()));
        if (event->type() == QEvent::KeyPress)
            name += QLatin1Char(' ') + static_cast<QKeyEvent *>(event)->text();
        events << name + (event->spontaneous() ? QStringLiteral(" spontaneous") : QStringLiteral(" sent"));
        if (auto *input = dynamic_cast<QInputEvent *>(event))
            stamps << input->timestamp();
        return true;
    }
};

QKeyEvent *key(const QString &text)
{
    return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
}

QMouseEvent *mouse()
{
    return new QMouseEvent(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
}

quint64 xTime(QScreen *screen)
{
    return quint64(quintptr(
        QGuiApplication::platformNativeInterface()->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), screen)));
}
} // namespace

// Synthesized input delivered as the window system's own.
class tst_SendQEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Posted input arrives spontaneous, later, and in posting order with
    // the other posted events.
    void postedInOrder()
    {
        if (inChild())
            QSKIP("The parent's own run");
        Receiver receiver;
        postInputEvent(&receiver, key("a"));
        QCoreApplication::postEvent(&receiver, new QEvent(PlainType));
        postInputEvent(&receiver, key("b"));
        postSpontaneousEvent(&receiver, new QEvent(PlainType));
        postInputEvent(&receiver, mouse());
        QCOMPARE(receiver.events, QStringList());
        QCoreApplication::sendPostedEvents();
        const QString plain = QString::number(int(PlainType));
        QCOMPARE(receiver.events, (QStringList{"6 a spontaneous", plain + " sent", "6 b spontaneous",
                                               plain + " spontaneous", "5 spontaneous"}));
    }

    void receiverGoneMeanwhile()
    {
        if (inChild())
            QSKIP("The parent's own run");
        auto *receiver = new Receiver;
        Receiver witness;
        postInputEvent(receiver, key("a"));
        postInputEvent(&witness, key("b"));
        delete receiver;
        QCoreApplication::sendPostedEvents();
        QCOMPARE(witness.events, QStringList{"6 b spontaneous"});
    }

    void sentAtOnce()
    {
        if (inChild())
            QSKIP("The parent's own run");
        Receiver receiver;
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const quint64 before = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        sendInputEvent(&receiver, &event);
        const quint64 after = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        QCOMPARE(receiver.events, QStringList{"6 a spontaneous"});
        QVERIFY(receiver.stamps.first() >= before && receiver.stamps.first() <= after);
        QEvent plain(PlainType);
        sendSpontaneousEvent(&receiver, &plain);
        QCOMPARE(receiver.events.last(), QString::number(int(PlainType)) + " spontaneous");
    }

    // Off X the stamp is the GUI event clock's.
    void stampedByTheEventClock()
    {
        if (inChild())
            QSKIP("The parent's own run");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        Receiver receiver;
        QWindow window;
        const quint64 before = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        postInputEvent(&receiver, key("a"));
        postInputEvent(&window, mouse());
        const quint64 after = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        QCOMPARE(inputEventTime(&window) >= after, true);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(receiver.stamps.size(), 1);
        QVERIFY(receiver.stamps.first() >= before && receiver.stamps.first() <= after);
    }

    void eventHack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("0") << "0" << false;
    }

    // The switch is read once per process, so each value gets a child.
    void eventHack()
    {
        QFETCH(QString, value);
        QFETCH(bool, atOnce);
        if (inChild())
            QSKIP("The parent's own run");
        TemporaryFiles files;
        const QString log = files.filePath(QStringLiteral("wrapper.log"));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("WEXEL_EVENT_HACK"), value);
        environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), log);
        environment.insert(QString::fromLatin1(AtOnceVariable), atOnce ? QStringLiteral("1") : QStringLiteral("0"));
        const QByteArray output = TestSupport::runSelfChild(ChildVariable, {QStringLiteral("hackMode")}, environment);
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
        QFile file(log);
        const QByteArray said = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QCOMPARE(said.count(HackLine), atOnce ? 1 : 0);
    }

    void hackMode()
    {
        if (!inChild())
            QSKIP("Runs in a child with WEXEL_EVENT_HACK set");
        const bool atOnce = qEnvironmentVariable(AtOnceVariable) == QLatin1String("1");
        Receiver receiver;
        postInputEvent(&receiver, key("a"));
        postSpontaneousEvent(&receiver, new QEvent(PlainType));
        postInputEvent(&receiver, key("b"));
        const QString plain = QString::number(int(PlainType));
        const QStringList all{"6 a spontaneous", plain + " spontaneous", "6 b spontaneous"};
        QCOMPARE(receiver.events, atOnce ? all : QStringList());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(receiver.events, all);
    }

    void onX()
    {
        if (inChild())
            QSKIP("The parent's own run");
        XvfbFixture xvfb;
        QString error;
        if (!xvfb.start(&error))
            QSKIP(qPrintable(error));
        QProcessEnvironment environment = xvfb.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const QByteArray output =
            TestSupport::runSelfChild(ChildVariable, {QStringLiteral("stampedByTheXServer")}, environment);
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
    }

    // On xcb the stamp is the X server's time, for windows and for other
    // receivers alike.
    void stampedByTheXServer()
    {
        if (!inChild())
            QSKIP("Runs on a private X server");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QWindow window;
        window.setGeometry(10, 10, 50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Receiver receiver;
        const quint64 before = xTime(window.screen());
        QVERIFY(before > 0);
        QKeyEvent pressed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        sendInputEvent(&receiver, &pressed);
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        sendInputEvent(&window, &event);
        const quint64 after = xTime(window.screen());
        QCOMPARE(receiver.stamps.size(), 1);
        QVERIFY(receiver.stamps.first() >= before && receiver.stamps.first() <= after);
        QVERIFY(event.timestamp() >= before && event.timestamp() <= after);
    }
};

QTEST_MAIN(tst_SendQEvent)

#include "tst_sendqevent.moc"
