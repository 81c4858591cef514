#include "stdoutcapture.h"
#include "testclasses.h"

#include "eventdata.h"
#include "eventnotifydelegate.h"
#include "sendeventdelegate.h"

#include <QtTest/QtTest>

#include <cstdio>

using namespace Wexel;
using TestModel::TestClass;

namespace {

// Delegates register for the process's life, so the tests keep theirs.
class AnsweringDelegate : public SendEventDelegate
{
public:
    explicit AnsweringDelegate(bool answer) : answer(answer) {}
    bool sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments) override
    {
        ++asked;
        lastEvent = event;
        lastReceiver = receiver;
        lastArguments = arguments.size();
        return answer;
    }
    bool answer;
    int asked = 0;
    const Event *lastEvent = nullptr;
    SharedPtr<Object> lastReceiver;
    int lastArguments = -1;
};

class RecordingNotify : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &data) override { numbers.append(data.sequenceNumber()); }
    QList<int> numbers;
};

QByteArray pointerText(const char *format, const void *a, const void *b)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return QByteArray(text);
}

Inspector *inspector()
{
    return Inspector::self();
}

SharedPtr<Object> objectOf(const Class *cls, void *data)
{
    return cls->wrap(data, ObjectAttribute::Value());
}

} // namespace

class tst_EventHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init() { inspector()->clearEventHandlers(); }
    void classHandlers_data();
    void classHandlers();
    void lateClass();
    void uninstall_data();
    void uninstall();
    void firstInstalledWins();
    void objectHandlers();
    void sendEvent();
    void recordEvent();
};

void tst_EventHandlers::classHandlers_data()
{
    QTest::addColumn<QString>("installedFor");
    QTest::addColumn<QString>("queried");
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<bool>("found");

    QTest::newRow("subclass") << "Widget" << "Button" << "MousePress" << true;
    QTest::newRow("same class") << "Button" << "Button" << "MousePress" << true;
    QTest::newRow("base of the handler's class") << "Button" << "Widget" << "MousePress" << false;
    QTest::newRow("sibling class") << "Button" << "Label" << "MousePress" << false;
    QTest::newRow("other event") << "Widget" << "Button" << "MouseRelease" << false;
    QTest::newRow("event names are case-sensitive") << "Widget" << "Button" << "mousepress" << false;
}

void tst_EventHandlers::classHandlers()
{
    QFETCH(QString, installedFor);
    QFETCH(QString, queried);
    QFETCH(QString, eventName);
    QFETCH(bool, found);
    static const Class *widget = new TestClass("Widget");
    static const Class *button = new TestClass("Button", widget);
    static const Class *label = new TestClass("Label", widget);
    Q_UNUSED(button);
    Q_UNUSED(label);

    QVERIFY(inspector()->installClassEventHandler(installedFor, QStringLiteral("MousePress"), QStringLiteral("h")));
    QVERIFY(inspector()->mightHaveEventHandler(QStringLiteral("MousePress")));
    QVERIFY(!inspector()->mightHaveEventHandler(QStringLiteral("MouseRelease")));
    QCOMPARE(inspector()->eventHandler(inspector()->type(queried), eventName),
             found ? QStringLiteral("h") : QString());
    // Class handlers serve class lookups only.
    QCOMPARE(inspector()->eventHandler(eventName), QString());
}

void tst_EventHandlers::lateClass()
{
    QVERIFY(inspector()->installClassEventHandler(QStringLiteral("LateBase"), QStringLiteral("Show"),
                                                  QStringLiteral("onShow")));
    static TestClass *early = new TestClass("EarlyClass");
    QCOMPARE(inspector()->eventHandler(early, QStringLiteral("Show")), QString());
    static TestClass *late = new TestClass("LateBase");
    static TestClass *derived = new TestClass("LateDerived", late);
    QCOMPARE(inspector()->eventHandler(derived, QStringLiteral("Show")), QStringLiteral("onShow"));
    QCOMPARE(inspector()->eventHandler(static_cast<const Class *>(nullptr), QStringLiteral("Show")), QString());
}

void tst_EventHandlers::uninstall_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("uninstalledHandler");
    QTest::addColumn<bool>("left");

    for (int kind = 0; kind < 3; ++kind) {
        const QByteArray name = QByteArray("kind ") + QByteArray::number(kind);
        QTest::newRow(name + ", same handler") << kind << QStringLiteral("h") << false;
        QTest::newRow(name + ", other handler name") << kind << QStringLiteral("other") << true;
    }
}

// Installed twice, uninstalled once: none left, yet the name stays handled
// until the handlers are cleared.
void tst_EventHandlers::uninstall()
{
    QFETCH(int, kind);
    QFETCH(QString, uninstalledHandler);
    QFETCH(bool, left);
    static TestClass *cls = new TestClass("Uninstalled");
    static int data;
    SharedPtr<Object> object = objectOf(cls, &data);
    const QString event = QStringLiteral("KeyPress");
    auto lookup = [&] {
        switch (kind) {
        case 0: return inspector()->eventHandler(object, event);
        case 1: return inspector()->eventHandler(cls, event);
        default: return inspector()->eventHandler(event);
        }
    };
    for (int twice = 0; twice < 2; ++twice) {
        switch (kind) {
        case 0: QVERIFY(inspector()->installObjectEventHandler(object, event, QStringLiteral("h"))); break;
        case 1: QVERIFY(inspector()->installClassEventHandler(QStringLiteral("Uninstalled"), event, QStringLiteral("h"))); break;
        default: QVERIFY(inspector()->installGlobalEventHandler(event, QStringLiteral("h"))); break;
        }
    }
    switch (kind) {
    case 0: QVERIFY(inspector()->uninstallObjectEventHandler(objectOf(cls, &data), event, uninstalledHandler)); break;
    case 1: QVERIFY(inspector()->uninstallClassEventHandler(QStringLiteral("Uninstalled"), event, uninstalledHandler)); break;
    default: QVERIFY(inspector()->uninstallGlobalEventHandler(event, uninstalledHandler)); break;
    }
    QCOMPARE(lookup(), left ? QStringLiteral("h") : QString());
    QVERIFY(inspector()->mightHaveEventHandler(event));
    inspector()->clearEventHandlers();
    QVERIFY(!inspector()->mightHaveEventHandler(event));
    QCOMPARE(lookup(), QString());
}

void tst_EventHandlers::firstInstalledWins()
{
    QVERIFY(inspector()->installGlobalEventHandler(QStringLiteral("Close"), QStringLiteral("first")));
    QVERIFY(inspector()->installGlobalEventHandler(QStringLiteral("Close"), QStringLiteral("second")));
    QCOMPARE(inspector()->eventHandler(QStringLiteral("Close")), QStringLiteral("first"));

    // Not the most specific: the base class's handler came first.
    static TestClass *base = new TestClass("WinBase");
    static TestClass *derived = new TestClass("WinDerived", base);
    QVERIFY(inspector()->installClassEventHandler(QStringLiteral("WinBase"), QStringLiteral("Close"),
                                                  QStringLiteral("base")));
    QVERIFY(inspector()->installClassEventHandler(QStringLiteral("WinDerived"), QStringLiteral("Close"),
                                                  QStringLiteral("derived")));
    QCOMPARE(inspector()->eventHandler(derived, QStringLiteral("Close")), QStringLiteral("base"));
}

void tst_EventHandlers::objectHandlers()
{
    static TestClass *cls = new TestClass("Pressable");
    static int one, two;
    SharedPtr<Object> first = objectOf(cls, &one);
    QVERIFY(inspector()->installObjectEventHandler(first, QStringLiteral("Press"), QStringLiteral("mine")));
    QVERIFY(inspector()->installClassEventHandler(QStringLiteral("Pressable"), QStringLiteral("Press"),
                                                  QStringLiteral("theirs")));
    // Another handle on the same native object is the same object.
    QCOMPARE(inspector()->eventHandler(objectOf(cls, &one), QStringLiteral("Press")), QStringLiteral("mine"));
    SharedPtr<Object> second = objectOf(cls, &two);
    QCOMPARE(inspector()->eventHandler(second, QStringLiteral("Press")), QString());
    QCOMPARE(inspector()->eventHandler(second->type(), QStringLiteral("Press")), QStringLiteral("theirs"));

    // A handler for a null object is kept and never matches.
    QVERIFY(inspector()->installObjectEventHandler(cls->createNull(), QStringLiteral("Drop"), QStringLiteral("x")));
    QVERIFY(inspector()->installObjectEventHandler(SharedPtr<Object>(), QStringLiteral("Drop"), QStringLiteral("x")));
    QVERIFY(inspector()->mightHaveEventHandler(QStringLiteral("Drop")));
    QCOMPARE(inspector()->eventHandler(cls->createNull(), QStringLiteral("Drop")), QString());
    QCOMPARE(inspector()->eventHandler(SharedPtr<Object>(), QStringLiteral("Drop")), QString());
}

void tst_EventHandlers::sendEvent()
{
    static TestClass *cls = new TestClass("Receiver");
    static int data;
    const Event event(cls, QStringLiteral("poke"), Signature(), false, 0);
    SharedPtr<Object> receiver = objectOf(cls, &data);

    // Without delegates the event is dropped quietly.
    QVERIFY(!inspector()->sendEventDelegates());
    QCOMPARE(TestSupport::captureStderr([&] { event.sendEvent(receiver, ObjectList()); }), QByteArray());

    static AnsweringDelegate *declining = new AnsweringDelegate(false);
    static AnsweringDelegate *taking = new AnsweringDelegate(true);
    static AnsweringDelegate *never = new AnsweringDelegate(true);
    event.sendEvent(receiver, ObjectList{inspector()->createPrimitive(1)});
    QCOMPARE(declining->asked, 1);
    QCOMPARE(taking->asked, 1);
    QCOMPARE(taking->lastEvent, &event);
    QCOMPARE(taking->lastReceiver.data(), receiver.data());
    QCOMPARE(taking->lastArguments, 1);
    QCOMPARE(never->asked, 0);

    // A null event or receiver reaches no delegate.
    const QByteArray noReceiver = TestSupport::captureStderr(
        [&] { inspector()->sendEvent(&event, SharedPtr<Object>(), ObjectList()); });
    const QByteArray noEvent = TestSupport::captureStderr(
        [&] { inspector()->sendEvent(nullptr, receiver, ObjectList()); });
    QCOMPARE(noReceiver, pointerText("Inspector::sendEvent failed because object or event are null "
                                     "(event: %p, object: %p)", &event, nullptr));
    QCOMPARE(noEvent, pointerText("Inspector::sendEvent failed because object or event are null "
                                  "(event: %p, object: %p)", nullptr, receiver.data()));
    QCOMPARE(declining->asked, 1);
}

void tst_EventHandlers::recordEvent()
{
    // Without a notify delegate nothing happens.
    QVERIFY(!inspector()->eventNotifyDelegate());
    inspector()->recordEvent(EventData::applicationStarted());
    inspector()->setEventRecordingEnabled(true);
    QVERIFY(!inspector()->isEventRecordingEnabled());

    static RecordingNotify *older = new RecordingNotify;
    static RecordingNotify *newer = new RecordingNotify;
    QVERIFY(inspector()->isEventRecordingEnabled());
    const EventData data = EventData::fromComment(QStringLiteral("c"));
    inspector()->recordEvent(data);
    QCOMPARE(newer->numbers, QList<int>{data.sequenceNumber()});
    QVERIFY(older->numbers.isEmpty());
}

QTEST_GUILESS_MAIN(tst_EventHandlers)

#include "tst_eventhandlers.moc"
