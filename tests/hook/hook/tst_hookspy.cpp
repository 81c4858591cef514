#include "event.h"
#include "eventdata.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "objectservicesfixture.h"
#include "signature.h"
#include "spyobject.h"

#include <QtTest/QtTest>

#include <functional>

using namespace Wexel;
using ServicesModel::Node;
using TestSupport::HookTestSeam;

namespace {

Node leftNode{QStringLiteral("left"), QStringLiteral("left"), QStringLiteral("L"), {}};
Node rightNode{QStringLiteral("right"), QStringLiteral("right"), QString(), {}};
Node windowNode{QStringLiteral("window"), QStringLiteral("window"), QStringLiteral("W"), {&leftNode, &rightNode}};
Node strayNode{QStringLiteral("stray"), QStringLiteral("stray"), QStringLiteral("S"), {}};

EventData scriptEvent(const char *name)
{
    const Event event(ServicesModel::widgetClass(), QLatin1String(name), Signature(), false, 0);
    return EventData(&event, QStringLiteral("window"), ObjectList());
}

EventData methodCall(const char *name)
{
    return EventData(QLatin1String(name), QStringLiteral("window"), ObjectList());
}

// What the hook wrote: "peer name arguments", a byte array shown as "<bytes>".
QStringList written(const QList<HookTestSeam::Message> &messages)
{
    QStringList lines;
    for (const HookTestSeam::Message &message : messages) {
        QStringList line{QString::number(qint32(message.peer)), message.name};
        for (const QVariant &argument : message.arguments)
            line << (argument.userType() == QMetaType::QByteArray ? QStringLiteral("<bytes>") : argument.toString());
        lines << line.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

class tst_HookSpy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ServicesModel::install();
        ServicesModel::tops() = {&windowNode, &strayNode};
    }

    // Runner 1, own id 2: where each message goes for the peers set.
    void messages_data()
    {
        QTest::addColumn<int>("spy");
        QTest::addColumn<int>("recorder");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("record to the runner") << -1 << -1 << "recordEvent" << QStringList{"1 recordEvent <bytes>"};
        QTest::newRow("record, recorder is the runner") << -1 << 1 << "recordEvent" << QStringList{"1 recordEvent <bytes>"};
        QTest::newRow("record to the recorder") << -1 << 7 << "recordEvent" << QStringList{"7 recordEvent <bytes>"};
        QTest::newRow("keys and clicks are recorded") << -1 << 7 << "recordClick" << QStringList{"7 recordEvent <bytes>"};
        QTest::newRow("log, recorder is the runner") << -1 << 1 << "logMethod" << QStringList{"1 log clicked"};
        QTest::newRow("log to the recorder") << -1 << 7 << "logMethod" << QStringList{"7 log clicked"};
        QTest::newRow("log without recorder") << -1 << -1 << "logMethod" << QStringList{"1 log clicked"};
        QTest::newRow("every other equal text") << -1 << 7 << "logThrice"
                                                << QStringList{"7 log clicked", "7 log clicked"};
        QTest::newRow("other texts break the run") << -1 << 7 << "logAlternating"
                                                   << QStringList{"7 log a", "7 log b", "7 log a"};
        QTest::newRow("script events by name") << -1 << 7 << "logEvent" << QStringList{"7 log Activated"};
        QTest::newRow("no log of clicks") << -1 << 7 << "logClick" << QStringList();
        QTest::newRow("no log of keys") << -1 << 7 << "logKey" << QStringList();
        QTest::newRow("no log of comments") << -1 << 7 << "logComment" << QStringList();
        QTest::newRow("picked, no spy") << -1 << -1 << "objectPicked" << QStringList{"1 objectPicked main.ok"};
        QTest::newRow("picked to the spy") << 5 << -1 << "objectPicked" << QStringList{"5 objectPicked main.ok"};
        QTest::newRow("picked to peer -2") << -2 << -1 << "objectPicked" << QStringList{"-2 objectPicked main.ok"};
        QTest::newRow("submitted to the runner") << -1 << 1 << "stopRecord"
                                                 << QStringList{"1 recordingSubmitted 2"};
        QTest::newRow("submitted to the recorder") << -1 << 7 << "stopRecord"
                                                   << QStringList{"7 recordingSubmitted 2"};
        QTest::newRow("exit to spy, recorder, runner, once")
            << 5 << 7 << "writeEventQueueTwice"
            << QStringList{"5 appAboutToExit 2", "7 appAboutToExit 2", "1 appAboutToExit 2"};
        QTest::newRow("exit, peers that are the runner") << 1 << 1 << "writeEventQueueTwice"
                                                         << QStringList{"1 appAboutToExit 2"};
        QTest::newRow("exit in attach mode") << 5 << -1 << "endRecordAndExitAttached"
                                             << QStringList{"5 appAboutToExit 2", "1 appAboutToExit 2"};
        QTest::newRow("results to the runner") << 5 << 7 << "logResult" << QStringList{"1 logResult 3 passed"};
        QTest::newRow("coverage to the runner") << 5 << 7 << "uiCoverageData"
                                                << QStringList{"1 uiCoverageData 1 2 3 <bytes>"};
    }
    void messages()
    {
        QFETCH(int, spy);
        QFETCH(int, recorder);
        QFETCH(QString, operation);
        QFETCH(QStringList, sent);
        ServicesModel::Wrapper wrapper;
        HookTestSeam seam(&wrapper);
        Hook *hook = seam.hook();
        seam.send("setSpyId", {spy});
        seam.send("setRecorderId", {recorder});
        seam.clearMessages();
        const QHash<QString, std::function<void()>> operations = {
            {"recordEvent", [&] { hook->recordEvent(methodCall("clicked")); }},
            {"recordClick", [&] { hook->recordEvent(scriptEvent("QMouseEvent")); }},
            {"logMethod", [&] { hook->logEvent(methodCall("clicked")); }},
            {"logThrice", [&] { for (int i = 0; i < 3; ++i) hook->logEvent(methodCall("clicked")); }},
            {"logAlternating",
             [&] {
                 hook->logEvent(methodCall("a"));
                 hook->logEvent(methodCall("b"));
                 hook->logEvent(methodCall("a"));
             }},
            {"logEvent", [&] { hook->logEvent(scriptEvent("Activated")); }},
            {"logClick", [&] { hook->logEvent(scriptEvent("QMouseEvent")); }},
            {"logKey", [&] { hook->logEvent(scriptEvent("QKeyEvent")); }},
            {"logComment", [&] { hook->logEvent(EventData::fromComment(QStringLiteral("note"))); }},
            {"objectPicked", [&] { QVERIFY(hook->objectPicked(QStringLiteral("main.ok"))); }},
            {"stopRecord", [&] { seam.send("stopRecord"); }},
            {"writeEventQueueTwice",
             [&] {
                 hook->writeEventQueue();
                 hook->writeEventQueue();
             }},
            {"endRecordAndExitAttached",
             [&] {
                 hook->setAttached(true);
                 seam.send("endRecordAndExit");
             }},
            {"logResult", [&] { hook->logResult(3, QStringLiteral("passed")); }},
            {"uiCoverageData", [&] { hook->sendUiCoverageData(1, 2, 3, QByteArray("data")); }},
        };
        QVERIFY(operations.contains(operation));
        operations.value(operation)();
        QCOMPARE(written(seam.messages()), sent);
    }

    // The record goes out as the inspector's record stream writes it.
    void recordedEventBytes()
    {
        HookTestSeam seam;
        seam.clearMessages();
        const EventData record = methodCall("clicked");
        seam.hook()->recordEvent(record);
        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        stream.setVersion(3);
        record.writeObject(stream);
        QCOMPARE(seam.messagesNamed("recordEvent").first().arguments, ArgumentList{expected});
    }

    void stopRecordFlushesEveryWrapperFirst()
    {
        ServicesModel::Wrapper first;
        ServicesModel::Wrapper second;
        second.label = QStringLiteral("second");
        HookTestSeam seam(&first);
        seam.hook()->addWrapper(&second);
        // What the hook had sent when each wrapper flushed.
        QList<int> sentBefore;
        first.onFlush = [&] { sentBefore << int(seam.messagesNamed("recordingSubmitted").size()); };
        second.onFlush = first.onFlush;
        seam.clearMessages();
        seam.send("stopRecord");
        QCOMPARE(first.calls, QStringList{"flush Qt"});
        QCOMPARE(second.calls, QStringList{"flush second"});
        QCOMPARE(sentBefore, (QList<int>{0, 0}));
        QCOMPARE(written(seam.messages()), QStringList{"1 recordingSubmitted 2"});
    }

    // In connect mode the first wrapper ends the application; the runner's
    // objects are released either way.
    void endRecordAndExit_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("announced");
        QTest::newRow("connect mode") << false << QStringList{"exit 0"} << 0;
        QTest::newRow("attach mode") << true << QStringList() << 1;
    }
    void endRecordAndExit()
    {
        QFETCH(bool, attached);
        QFETCH(QStringList, calls);
        QFETCH(int, announced);
        ServicesModel::Wrapper wrapper;
        HookTestSeam seam(&wrapper);
        seam.hook()->setAttached(attached);
        const int id = ServicesModel::idOf(seam.hook()->objectToVariant(ServicesModel::wrap(&leftNode)));
        QVERIFY(seam.hook()->objectById(id));
        QSignalSpy exit(seam.hook(), &Hook::exitReceived);
        seam.send("endRecordAndExit");
        QCOMPARE(exit.size(), 1);
        QVERIFY(!seam.hook()->objectById(id));
        QCOMPARE(wrapper.calls, calls);
        QCOMPARE(seam.messagesNamed("appAboutToExit").size(), announced);
    }

    void spyObjects()
    {
        ServicesModel::Wrapper wrapper;
        wrapper.unclaimed = {&strayNode};
        HookTestSeam seam(&wrapper);
        const auto listed = [&](const QString &name) {
            const FunctionCallResult<ArgumentList> reply = seam.call("spyObjects", {name});
            std::list<SpyObject> list;
            if (reply.isError() || !SpyObject::listFromVariant(reply.value().value(0), &list))
                return QStringList{QStringLiteral("<none>")};
            QStringList lines;
            for (const SpyObject &object : list)
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(object.name(), object.className())
                             .arg(object.isReported())
                             .arg(object.supportsHighlight());
            return lines;
        };
        // The stray object has no wrapper, so nobody can highlight it.
        QCOMPARE(listed(QString()), (QStringList{"window SvWidget 1 1", "stray SvWidget 1 0"}));
        QCOMPARE(listed("window"), (QStringList{"left SvWidget 1 1", "right SvWidget 1 0"}));
        QCOMPARE(listed("stray"), QStringList{"<none>"});
        QCOMPARE(listed("nowhere"), QStringList{"<none>"});
        Inspector::self()->setError(QString());

        seam.hook()->setExitWaitMs(10);
        seam.hook()->notifyApplicationExit();
        QVERIFY(seam.hook());
        QCOMPARE(listed(QString()), QStringList{"<none>"});
    }

    void spyGuiSetsEveryWrappersPickingMode()
    {
        ServicesModel::Wrapper wrapper;
        HookTestSeam seam(&wrapper);
        seam.setSpyGui(true);
        QVERIFY(seam.hook()->spyGui());
        seam.setSpyGui(false);
        QCOMPARE(wrapper.calls, (QStringList{"picking 1", "picking 0"}));
    }
};

QTEST_GUILESS_MAIN(tst_HookSpy)

#include "tst_hookspy.moc"
