#include "argument.h"
#include "autprocess.h"
#include "class.h"
#include "classregistrar.h"
#include "globalclass.h"
#include "hook.h"
#include "hookfixture.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "ipc.h"
#include "namespace.h"
#include "recordingnativeinterface.h"
#include "runnerstandin.h"
#include "signature.h"

#include <QtCore/QDataStream>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;
using TestSupport::HookTestSeam;

namespace {

QByteArray classRecords(int first, int end)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    for (int i = first; i < end; ++i)
        Inspector::self()->type(i)->writeObject(stream);
    return bytes;
}

void writeNamespaces(Namespace *ns, QDataStream &stream)
{
    ns->writeObject(stream);
    for (int i = 0; i < ns->numNamespaces(); ++i)
        writeNamespaces(ns->getNamespace(i), stream);
}

QByteArray namespaceRecords()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(3);
    writeNamespaces(Inspector::self()->globalNamespace(), stream);
    return bytes;
}

// Names stay alive as long as the classes, which is the process.
const char *uniqueName(const QString &stem)
{
    static QList<QByteArray> names;
    names.append(stem.toLatin1() + QByteArray::number(names.size()));
    return names.last().constData();
}

Class *newClass(const QString &stem = QStringLiteral("RegistrationTest"))
{
    return new Class(uniqueName(stem), true);
}

int classCount()
{
    return Inspector::self()->numClasses();
}

// A class that makes another one the first time it is written, as a class
// whose description needs a new type would.
class GrowingClass : public Class
{
public:
    GrowingClass() : Class(uniqueName(QStringLiteral("Growing")), true) {}
    void writeObject(QDataStream &stream) const override
    {
        Class::writeObject(stream);
        if (!grown) {
            grown = true;
            made = newClass(QStringLiteral("MadeWhileWriting"));
        }
    }
    mutable bool grown = false;
    mutable Class *made = nullptr;
};

} // namespace

class tst_ClassRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneScopeOneMessage()
    {
        HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        const int first = classCount();
        {
            ClassRegistrar scope;
            newClass();
            {
                ClassRegistrar inner;
                newClass();
            }
            newClass();
            QVERIFY(seam.messages().isEmpty());
        }
        const QList<HookTestSeam::Message> pushed = seam.messagesNamed(QStringLiteral("registerClasses"));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().peer, HookTestSeam::RunnerId);
        QCOMPARE(pushed.first().arguments, (ArgumentList{2, classRecords(first, first + 3)}));
        QCOMPARE(ClassRegistrar::firstId[ClassRegistrar::Runner], first + 3);
    }

    void nothingBeforeAllClasses()
    {
        HookTestSeam seam;
        seam.clearMessages();
        {
            ClassRegistrar scope;
            newClass();
        }
        QVERIFY(seam.messages().isEmpty());
    }

    // Classes made outside a scope wait for the next one to close.
    void withoutScope()
    {
        HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        const int first = classCount();
        newClass();
        QVERIFY(seam.messages().isEmpty());
        // A second "allClasses" keeps the runner's counter where it was.
        seam.call(QStringLiteral("allClasses"));
        QCOMPARE(ClassRegistrar::firstId[ClassRegistrar::Runner], first);
        seam.clearMessages();
        { ClassRegistrar scope; }
        const QList<HookTestSeam::Message> pushed = seam.messagesNamed(QStringLiteral("registerClasses"));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().arguments.value(1).toByteArray(), classRecords(first, first + 1));
    }

    void madeWhileSerialising()
    {
        HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        const int first = classCount();
        GrowingClass *growing = nullptr;
        {
            ClassRegistrar scope;
            growing = new GrowingClass;
        }
        QVERIFY(growing->made);
        const QList<HookTestSeam::Message> pushed = seam.messagesNamed(QStringLiteral("registerClasses"));
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(1).arguments, (ArgumentList{2, classRecords(first + 1, first + 2)}));
        QCOMPARE(ClassRegistrar::firstId[ClassRegistrar::Runner], first + 2);
    }

    // A spy whose counter lags gets everything from its own counter on.
    void laggingSpy()
    {
        HookTestSeam seam;
        seam.call(QStringLiteral("allClasses"));
        seam.send(QStringLiteral("stopSpying"), {5});
        QCOMPARE(ClassRegistrar::firstId[ClassRegistrar::Spy], 0);
        seam.clearMessages();
        const int first = classCount();
        {
            ClassRegistrar scope;
            newClass();
        }
        const QList<HookTestSeam::Message> pushed = seam.messagesNamed(QStringLiteral("registerClasses"));
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(0).peer, 1u);
        QCOMPARE(pushed.at(0).arguments, (ArgumentList{2, classRecords(first, first + 1)}));
        QCOMPARE(pushed.at(1).peer, 5u);
        QCOMPARE(pushed.at(1).arguments, (ArgumentList{2, classRecords(0, first + 1)}));
        QCOMPARE(ClassRegistrar::firstId[ClassRegistrar::Spy], first + 1);
    }

    void spyInStep()
    {
        HookTestSeam seam;
        seam.send(QStringLiteral("setSpyId"), {5});
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        { ClassRegistrar scope; newClass(); }
        const QList<HookTestSeam::Message> pushed = seam.messagesNamed(QStringLiteral("registerClasses"));
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(1).peer, 5u);
        QCOMPARE(pushed.at(1).arguments, pushed.at(0).arguments);
    }

    void namespacesAndGlobalMethods()
    {
        HookTestSeam seam;
        seam.send(QStringLiteral("setSpyId"), {5});
        seam.clearMessages();
        auto *ns = new Namespace(Inspector::self()->globalNamespace(), QStringLiteral("RegistrationSpace"));
        seam.hook()->registerNamespace(ns);
        GlobalMethod method(static_cast<GlobalMethod::ListFunction>(nullptr), Argument(), QStringLiteral("later"),
                            Signature());
        seam.hook()->registerGlobalMethod(&method);
        // Namespaces go at once; global methods only once the classes went.
        QCOMPARE(seam.messages().size(), 2);
        QCOMPARE(seam.messagesNamed(QStringLiteral("registerNamespace")).size(), 2);
        QCOMPARE(seam.messagesTo(5).size(), 1);
        seam.call(QStringLiteral("allClasses"));
        seam.clearMessages();
        seam.hook()->registerGlobalMethod(&method);
        const QList<HookTestSeam::Message> methods = seam.messagesNamed(QStringLiteral("registerGlobalMethod"));
        QCOMPARE(methods.size(), 2);
        QByteArray record;
        QDataStream stream(&record, QIODevice::WriteOnly);
        stream.setVersion(3);
        method.writeObject(stream);
        QCOMPARE(methods.first().arguments, (ArgumentList{2, record}));
    }

    void asyncCalls_data()
    {
        QTest::addColumn<int>("finish");
        QTest::addColumn<ArgumentList>("arguments");
        QTest::newRow("no value") << 0 << ArgumentList();
        QTest::newRow("null value") << 1 << ArgumentList{QVariant()};
        QTest::newRow("object") << 2 << ArgumentList{QVariant()};
    }

    void asyncCalls()
    {
        QFETCH(int, finish);
        QFETCH(ArgumentList, arguments);
        HookTestSeam seam;
        seam.clearMessages();
        Hook *hook = seam.hook();
        hook->beginAsyncCall();
        QCOMPARE(hook->asyncCallDepth(), 1);
        if (finish == 0)
            hook->finishAsyncVoidCall(true);
        else if (finish == 1)
            hook->finishAsyncVoidCall(false);
        else
            hook->finishAsyncCallWithResult(Inspector::self()->createPrimitive(4));
        QCOMPARE(hook->asyncCallDepth(), 0);
        QCOMPARE(seam.messages().size(), 2);
        QCOMPARE(seam.messages().at(0).name, QStringLiteral("waitForFinish"));
        QCOMPARE(seam.messages().at(0).arguments, ArgumentList());
        QCOMPARE(seam.messages().at(1).name, QStringLiteral("waitForFinishDone"));
        QCOMPARE(seam.messages().at(1).arguments.size(), arguments.size());
        if (finish != 2)
            QCOMPARE(seam.messages().at(1).arguments, arguments);
        else {
            // The result travels by id, and the runner holds it.
            const QString sent = seam.messages().at(1).arguments.first().toString();
            QCOMPARE(sent.section(QLatin1Char(','), 1), QString::number(Inspector::Int));
            const SharedPtr<Object> held = hook->objectById(sent.section(QLatin1Char(','), 0, 0).toInt());
            QVERIFY(held);
            QCOMPARE(held->toInteger(), 4);
        }
    }

    // The callback numbers go on across hooks.
    void callBacks()
    {
        int number = 0;
        {
            HookTestSeam seam;
            seam.clearMessages();
            seam.hook()->sendCallBack(QStringLiteral("clicked"), {});
            seam.hook()->sendCallBack(QStringLiteral("clicked"), ObjectList{Inspector::self()->createPrimitive(1)});
            const QList<HookTestSeam::Message> sent = seam.messagesNamed(QStringLiteral("callBack"));
            QCOMPARE(sent.size(), 2);
            number = sent.at(0).arguments.value(2).toInt();
            QCOMPARE(sent.at(0).arguments, (ArgumentList{QStringLiteral("clicked"), 2, number}));
            QCOMPARE(sent.at(1).arguments.size(), 4);
            QCOMPARE(sent.at(1).arguments.value(2), QVariant(2));
            QCOMPARE(sent.at(1).arguments.value(3), QVariant(number + 1));
        }
        HookTestSeam second;
        second.hook()->sendCallBack(QStringLiteral("later"), {});
        QCOMPARE(second.messagesNamed(QStringLiteral("callBack")).first().arguments,
                 (ArgumentList{QStringLiteral("later"), 2, number + 2}));
    }

    void answersAndEnvironment()
    {
        HookTestSeam seam;
        seam.clearMessages();
        seam.send(QStringLiteral("requestAnswer"));
        seam.hook()->pauseExecution();
        QCOMPARE(seam.messages().size(), 2);
        QCOMPARE(seam.messages().at(0).name, QStringLiteral("answer"));
        QCOMPARE(seam.messages().at(1).name, QStringLiteral("pauseExecution"));
        const QStringList environment{QStringLiteral("A=1"), QStringLiteral("B=2")};
        seam.setPeerAnswer(QStringLiteral("clientEnvironment"), FunctionCallResult<ArgumentList>::success({environment}));
        QCOMPARE(seam.hook()->getClientEnvironment(), environment);
    }

    // A runner on its own thread fetches the types during the hook-up, then
    // gets new classes pushed and a screenshot answered after the fact.
    void endToEnd()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        RunnerStandInThread runner;
        onRunnerSend(runner, QStringLiteral("subprocessHooked"), [](RunnerStandIn *standIn) {
            standIn->callHook(QStringLiteral("allClasses"), {});
            standIn->callHook(QStringLiteral("allNamespaces"), {});
            // Behind the calls on the one connection, so the hook-up serves them first.
            standIn->sendToHook(QStringLiteral("initDone"), {});
        });
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        const QByteArray classes = classRecords(0, classCount());
        const QByteArray namespaces = namespaceRecords();
        std::unique_ptr<Hook> hook(Hook::connectAndCreateHook(nullptr, new AUTProcess, &plugin, 0));
        QVERIFY(hook->initializationCompleted());
        QTRY_COMPARE(runner.runner()->hookReplies().size(), 2);
        const QList<FunctionCallResult<ArgumentList>> replies = runner.runner()->hookReplies();
        QCOMPARE(replies.at(0).value(), ArgumentList{classes});
        QCOMPARE(replies.at(1).value(), ArgumentList{namespaces});

        const int first = classCount();
        { ClassRegistrar scope; newClass(); }
        QTRY_COMPARE(sendsNamed(runner, QStringLiteral("registerClasses")).size(), 1);
        QCOMPARE(sendsNamed(runner, QStringLiteral("registerClasses")).first().arguments,
                 (ArgumentList{hook->appId(), classRecords(first, first + 1)}));

        runner.callHook(QStringLiteral("rawScreenshot"), {0});
        QTRY_COMPARE(plugin.native()->screenshotListeners.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(runner.runner()->hookReplies().size(), 2);
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const Screenshot shot(image, QPoint(), 1.0, 1.0);
        plugin.native()->answerScreenshot(FunctionCallResult<Screenshot>::success(shot));
        QTRY_COMPARE(runner.runner()->hookReplies().size(), 3);
        QCOMPARE(runner.runner()->hookReplies().at(2).value(), ArgumentList{shot.toVariant()});
    }
};

QTEST_MAIN(tst_ClassRegistration)

#include "tst_classregistration.moc"
