#include "globalmethods.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qtsignalhandler.h"
#include "qtwrapperregistration.h"
#include "runnerglobalcall.h"
#include "signalcatcher.h"
#include "signalhandler.h"
#include "topleveldelegate.h"
#include "valueclasses.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QThread>
#include <QtCore/QTranslator>
#include <QtCore/QTimer>
#include <QtCore/private/qobject_p.h>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using Message = TestSupport::HookTestSeam::Message;

// A parameter type the hook has no class for.
struct Opaque
{
    int value = 0;
};

class Emitter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void noop() {}

Q_SIGNALS:
    void number(int value);
    void mixed(int number, const QString &text, QObject *object, Opaque opaque);
};

namespace {

QByteArray settings()
{
    return QtHookFixture::defaultSettings() + "LogUnmatchedQtSignals = true\n";
}

bool spyInstalled()
{
    return qt_signal_spy_callback_set.loadRelaxed() != nullptr;
}

QStringList handlerNames(const QList<Message> &callBacks)
{
    QStringList names;
    for (const Message &message : callBacks)
        names << message.arguments.value(0).toString();
    return names;
}

} // namespace

// Script signal handlers, the catcher behind them and the functions scripts
// call, with real Qt signals and the hook's "callBack" to the runner.
class tst_SignalHandlers : public QObject
{
    Q_OBJECT

private:
    SharedPtr<Object> objectOf(TestSupport::HookTestSeam &seam, const QVariant &wire)
    {
        return seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(wire));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QtHookFixture::registerOnce([] {
            // The real value classes and delegates: a name's "text" is read
            // through the button's script property, as in the hook.
            initQtTypes();
            initQtDelegates();
            QtClass::wrapClass(&QObject::staticMetaObject);
            QtClass::wrapClass(&QWidget::staticMetaObject);
            QtClass::wrapClass(&QAbstractButton::staticMetaObject);
            initQObjectTreeDelegates();
            registerSignalHandlerFunctions();
            registerGlobalMethods();
        });
    }

    void cleanup()
    {
        clearSignalHandlers();
        QVERIFY(!SignalCatcher::instance());
        QVERIFY(!spyInstalled());
    }

    void handlersRunLastAddedFirstAndOnce()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        QPushButton button(QStringLiteral("OK"));
        QVERIFY(addSignalHandler(&button, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("first")));
        QVERIFY(addSignalHandler(&button, QString(), QStringLiteral("clicked( bool )"), QStringLiteral("second")));
        QVERIFY(!addSignalHandler(&button, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("first")));
        QCOMPARE(numSignalHandlers(), 2);
        seam.clearMessages();
        button.click();
        const QList<Message> callBacks = seam.messagesNamed(QStringLiteral("callBack"));
        QCOMPARE(handlerNames(callBacks), (QStringList{"second", "first"}));
        // Sender, checked, endpoint and a number counting up by one.
        const Wexel::ArgumentList first = callBacks.at(0).arguments;
        QCOMPARE(first.size(), 5);
        QCOMPARE(retrieveQObject(objectOf(seam, first.at(1))), &button);
        QCOMPARE(objectOf(seam, first.at(2))->toInteger(), 0);
        QCOMPARE(callBacks.at(1).arguments.at(4).toInt(), first.at(4).toInt() + 1);
    }

    void parametersMustMatchAndNearMissesAreLogged()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        QPushButton button(QStringLiteral("OK"));
        button.setObjectName(QStringLiteral("ok"));
        QVERIFY(addSignalHandler(&button, QString(), QStringLiteral("clicked()"), QStringLiteral("onClicked")));
        fixture.takeLog();
        seam.clearMessages();
        button.click();
        QVERIFY(seam.messagesNamed(QStringLiteral("callBack")).isEmpty());
        const QString name = wrapQObject(&button)->qualifiedName();
        const QByteArray log = fixture.takeLog();
        QVERIFY2(log.contains(QStringLiteral("No matching handler for signal 'clicked(bool)' on object '%1' but found "
                                             "1 registered handlers for the same signal name:\n")
                                  .arg(name)
                                  .toUtf8()),
                 log.constData());
        QVERIFY2(log.contains(QStringLiteral(" 1: signal 'clicked()' on object '%1'").arg(name).toUtf8()),
                 log.constData());
    }

    void argumentsArriveAsScriptValues()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        Emitter emitter;
        QPushButton button;
        QVERIFY(addSignalHandler(&emitter, QString(), QStringLiteral("mixed(int,QString,QObject*,Opaque)"),
                                 QStringLiteral("onMixed")));
        seam.clearMessages();
        Q_EMIT emitter.mixed(42, QStringLiteral("text"), &button, Opaque{7});
        const QList<Message> callBacks = seam.messagesNamed(QStringLiteral("callBack"));
        QCOMPARE(callBacks.size(), 1);
        const Wexel::ArgumentList args = callBacks.first().arguments;
        QCOMPARE(args.size(), 8);
        QCOMPARE(retrieveQObject(objectOf(seam, args.at(1))), &emitter);
        QCOMPARE(objectOf(seam, args.at(2))->toInteger(), 42);
        QCOMPARE(objectOf(seam, args.at(3))->toString(), QStringLiteral("text"));
        const SharedPtr<Object> object = objectOf(seam, args.at(4));
        QCOMPARE(retrieveQObject(object), &button);
        QCOMPARE(objectOf(seam, args.at(5))->toString(), QStringLiteral("Object of type 'Opaque'"));
    }

    void lazyHandlerServesLaterButtonsOfItsClassOnly()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        QVERIFY(addSignalHandler(nullptr, QStringLiteral("{type='QPushButton' text='OK'}"),
                                 QStringLiteral("clicked(bool)"), QStringLiteral("onOk")));
        QVERIFY(addSignalHandler(nullptr, QStringLiteral("{text='OK'}"), QStringLiteral("clicked(bool)"),
                                 QStringLiteral("untyped")));
        seam.clearMessages();
        QPushButton first(QStringLiteral("OK"));
        QPushButton second(QStringLiteral("OK"));
        QPushButton cancel(QStringLiteral("Cancel"));
        QCheckBox box(QStringLiteral("OK"));
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{&first, &second, &cancel, &box})
            button->click();
        const QList<Message> callBacks = seam.messagesNamed(QStringLiteral("callBack"));
        QCOMPARE(handlerNames(callBacks), (QStringList{"onOk", "onOk"}));
        QCOMPARE(retrieveQObject(objectOf(seam, callBacks.at(0).arguments.at(1))), &first);
        QCOMPARE(retrieveQObject(objectOf(seam, callBacks.at(1).arguments.at(1))), &second);
    }

    void workerThreadEmissionsAreIgnored()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        QThread worker;
        Emitter emitter;
        emitter.moveToThread(&worker);
        QVERIFY(addSignalHandler(&emitter, QString(), QStringLiteral("number(int)"), QStringLiteral("onNumber")));
        seam.clearMessages();
        worker.start();
        bool emitted = false;
        QThread *gui = thread();
        QMetaObject::invokeMethod(&emitter, [&] {
            Q_EMIT emitter.number(1);
            emitted = true;
            emitter.moveToThread(gui);
        }, Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        // Nothing was queued over to this thread either.
        QCoreApplication::processEvents();
        QVERIFY(emitted);
        QVERIFY(seam.messagesNamed(QStringLiteral("callBack")).isEmpty());
        // The same signal on this thread does arrive.
        Q_EMIT emitter.number(2);
        QCOMPARE(seam.messagesNamed(QStringLiteral("callBack")).size(), 1);
    }

    void lastRemovalAndDestructionUnsetTheSpy()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        auto *button = new QPushButton;
        QPushButton other;
        QVERIFY(addSignalHandler(button, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("a")));
        QVERIFY(addSignalHandler(&other, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("b")));
        QVERIFY(spyInstalled());
        QVERIFY(!removeSignalHandler(&other, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("a")));
        QVERIFY(removeSignalHandler(&other, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("b")));
        QVERIFY(spyInstalled());
        // A destroyed object's entries go with it.
        delete button;
        QTRY_COMPARE(numSignalHandlers(), 0);
        QVERIFY(!SignalCatcher::instance());
        QVERIFY(!spyInstalled());
        seam.clearMessages();
        other.click();
        QVERIFY(seam.messagesNamed(QStringLiteral("callBack")).isEmpty());
    }

    void withoutHookHandlersAreCleared()
    {
        QtHookFixture fixture(settings());
        QPushButton button;
        QVERIFY(addSignalHandler(&button, QString(), QStringLiteral("clicked(bool)"), QStringLiteral("a")));
        button.click();
        QCOMPARE(numSignalHandlers(), 0);
        QVERIFY(!spyInstalled());
    }

    void waitEndsOnEmission()
    {
        QtHookFixture fixture(settings());
        Emitter emitter;
        Emitter other;
        QTimer::singleShot(200, &other, [&] { Q_EMIT other.number(1); });
        QTimer::singleShot(250, &emitter, [&] { Q_EMIT emitter.number(1); });
        int fired = 0;
        connect(&emitter, &Emitter::number, this, [&] { ++fired; });
        QVERIFY(QtWrapper::waitForSignal(&emitter, QStringLiteral("number(int)"), 20000));
        QCOMPARE(fired, 1);
        QVERIFY(!SignalCatcher::instance());
        QVERIFY(!spyInstalled());
    }

    void waitTimesOut_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("workerEmits");
        QTest::newRow("nothing emitted") << 300 << false;
        QTest::newRow("emitted on a worker thread") << 1000 << true;
        QTest::newRow("zero, at once") << 0 << false;
    }

    void waitTimesOut()
    {
        QFETCH(int, timeout);
        QFETCH(bool, workerEmits);
        QtHookFixture fixture(settings());
        Emitter emitter;
        QThread worker;
        if (workerEmits) {
            QThread *gui = thread();
            emitter.moveToThread(&worker);
            worker.start();
            QTimer::singleShot(100, &emitter, [&emitter, gui] {
                Q_EMIT emitter.number(1);
                emitter.moveToThread(gui);
            });
        }
        // A zero wait runs no events, so this timer stays unfired.
        bool ranEvents = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] { ranEvents = true; });
        QVERIFY(!QtWrapper::waitForSignal(&emitter, QStringLiteral("number(int)"), timeout));
        QCOMPARE(ranEvents, timeout > 0);
        worker.quit();
        worker.wait();
        QVERIFY(!SignalCatcher::instance());
    }

    void scriptFunctions()
    {
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        TestSupport::RunnerGlobalCall runner(seam);
        QPushButton button(QStringLiteral("OK"));
        button.setObjectName(QStringLiteral("ok"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QString name = wrapQObject(&button)->qualifiedName();
        auto text = [&](const QString &value) {
            return TestSupport::RunnerGlobalCall::idOf(runner.reply(QStringLiteral("createPrimitive"),
                                                                    {QStringLiteral("char*"), value}));
        };
        const int object = runner.object(wrapAndRegisterQObject(&button));

        // Misspelled, without alternatives; another parameter list, with them.
        QVERIFY(runner.call(QStringLiteral("installSignalHandler"), {object, text("clickd(bool)"), text("h")},
                            QStringLiteral("QObject")).isNull());
        QCOMPARE(runner.lastError(), QStringLiteral("Object '%1' does not emit signal 'clickd(bool)'.").arg(name));
        QVERIFY(runner.call(QStringLiteral("installSignalHandler"), {object, text("clicked(int)"), text("h")},
                            QStringLiteral("QObject")).isNull());
        QCOMPARE(runner.lastError(), QStringLiteral("Object '%1' does not emit signal 'clicked(int)'. Possible "
                                                    "alternatives: 'clicked(bool),clicked()'.")
                                         .arg(name));
        QVERIFY(runner.call(QStringLiteral("installLazySignalHandler"),
                            {text("a.b"), text("clicked(bool)"), text("h")}).isNull());
        QCOMPARE(runner.lastError(), QStringLiteral("Invalid object name 'a.b'"));
        QVERIFY(runner.call(QStringLiteral("installSignalHandler"), {text("nowhere"), text("clicked()"), text("h")},
                            QStringLiteral("char")).isNull());
        QCOMPARE(runner.lastError(), QStringLiteral("object not found: 'nowhere'"));
        QCOMPARE(numSignalHandlers(), 0);

        // End to end: installed by name, the button clicked by the mouse.
        QVERIFY2(!runner.call(QStringLiteral("installSignalHandler"), {text("ok"), text("clicked(bool)"), text("onOk")},
                              QStringLiteral("char")).isNull(),
                 qPrintable(runner.lastError()));
        seam.clearMessages();
        QTest::mouseClick(&button, Qt::LeftButton);
        const QList<Message> callBacks = seam.messagesNamed(QStringLiteral("callBack"));
        QCOMPARE(callBacks.size(), 1);
        const Wexel::ArgumentList args = callBacks.first().arguments;
        QCOMPARE(args.size(), 5);
        QCOMPARE(args.at(0).toString(), QStringLiteral("onOk"));
        QCOMPARE(retrieveQObject(objectOf(seam, args.at(1))), &button);
        QCOMPARE(objectOf(seam, args.at(2))->toInteger(), 0);
        QCOMPARE(args.at(3).toInt(), int(TestSupport::HookTestSeam::OwnId));
        // Uninstalling twice succeeds twice.
        for (int i = 0; i < 2; ++i)
            QVERIFY(!runner.call(QStringLiteral("uninstallSignalHandler"),
                                 {object, text("clicked(bool)"), text("onOk")}, QStringLiteral("QObject")).isNull());
        QCOMPARE(numSignalHandlers(), 0);

        // A wait through the script function; zero fails at once.
        QVERIFY(runner.call(QStringLiteral("waitForSignal"), {object, text("pressed()"), runner.integer(0)})
                    .isNull());
        QCOMPARE(runner.lastError(), QStringLiteral("Signal not received within timeout"));
        QTimer::singleShot(50, &button, [&] { button.animateClick(); });
        QVERIFY(!runner.call(QStringLiteral("waitForSignal"), {object, text("pressed()"), runner.integer(20000)})
                     .isNull());
    }

    void castsAndVersions()
    {
        QtHookFixture fixture(settings());
        QPushButton button;
        // Known as a widget only, cast to its own class.
        SharedPtr<Object> asWidget = classOfQObjectType<QWidget>()->wrap(&button, ObjectAttribute::Pointer());
        void *args[] = {asWidget->data()};
        const SharedPtr<Object> cast = castQObjectToQObject(args, nullptr);
        QCOMPARE(cast->className(), QStringLiteral("QPushButton"));
        QVERIFY(existingWrappedQObject(&button)->sameAs(cast));

        void *none[] = {nullptr};
        QVERIFY(!castQObjectToQObject(none, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot cast null QObject"));
        QVERIFY(!castQGraphicsItemToQObject(none, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot cast null QGraphicsItem"));
        QGraphicsRectItem plain;
        void *item[] = {static_cast<QGraphicsItem *>(&plain)};
        QVERIFY(!castQGraphicsItemToQObject(item, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Cannot cast QGraphicsItem without QObject"));
        QGraphicsTextItem textItem;
        void *objectItem[] = {static_cast<QGraphicsItem *>(&textItem)};
        const SharedPtr<Object> itemObject = castQGraphicsItemToQObject(objectItem, nullptr);
        QCOMPARE(itemObject->className(), QStringLiteral("QGraphicsTextItem"));
        QCOMPARE(retrieveQObject(itemObject), static_cast<QObject *>(&textItem));

        const Class *text = Inspector::self()->type(Inspector::Char);
        // The Qt the test runs on, asked another way.
        QCOMPARE(qVersionInvoke(nullptr, text)->toString(), QLibraryInfo::version().toString());
        const Class *qstring = Inspector::self()->type(QStringLiteral("QString"));
        QByteArray id("no.such.id");
        void *trArgs[] = {id.data()};
        const SharedPtr<Object> translated = qtTrIdInvoke1(trArgs, qstring);
        QCOMPARE(*static_cast<QString *>(translated->data()), QStringLiteral("no.such.id"));
        QVERIFY(translated->isAutoDelete());
    }

    // qtTrId(id, n) as a script calls it: the translation's plural form for
    // n, with n put in for %n; an id without a translation stands for itself.
    void qtTrIdPlural_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << "tst.files.left" << 1 << QStringLiteral("1 Datei übrig");
        QTest::newRow("several") << "tst.files.left" << 3 << QStringLiteral("3 Dateien übrig");
        QTest::newRow("none") << "tst.files.left" << 0 << QStringLiteral("0 Dateien übrig");
        QTest::newRow("untranslated") << "%n to go" << 42 << QStringLiteral("42 to go");
        QTest::newRow("untranslated, no count") << "%n to go" << -1 << QStringLiteral("%n to go");
    }
    void qtTrIdPlural()
    {
        QFETCH(QString, id);
        QFETCH(int, n);
        QFETCH(QString, text);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(PLURAL_QM)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QtHookFixture fixture(settings());
        TestSupport::HookTestSeam seam;
        TestSupport::RunnerGlobalCall runner(seam);
        const int idArgument = TestSupport::RunnerGlobalCall::idOf(
            runner.reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), id}));
        const QVariant answer = runner.call(QStringLiteral("qtTrId"), {idArgument, runner.integer(n)});
        const SharedPtr<Object> translated = seam.hook()->objectById(TestSupport::RunnerGlobalCall::idOf(answer));
        QVERIFY2(translated, qPrintable(runner.lastError()));
        QCOMPARE(translated->className(), QStringLiteral("QString"));
        QCOMPARE(*static_cast<QString *>(translated->data()), text);
    }
};

QTEST_MAIN(tst_SignalHandlers)
#include "tst_signalhandlers.moc"
