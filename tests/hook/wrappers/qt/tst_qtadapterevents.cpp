#include "eventnotifydelegate.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "notifycallback.h"
#include "qobjectdelegate.h"
#include "qobjecttree.h"
#include "qobjectwrapper.h"
#include "qtconfiguration.h"
#include "qtwrapper.h"
#include "qtwrapperstartup.h"
#include "recordhint.h"
#include "recordingnativeinterface.h"
#include "settings.h"
#include "temporaryfiles.h"
#include "wrapperconfig.h"

#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

using namespace Wexel;
using Wexel::QtWrapper::Application;
using Wexel::QtWrapper::standInCalls;
using TestSupport::HookTestSeam;

namespace {

// What reached Qt's delivery through the notify function.
QList<QPair<QObject *, int>> s_delivered;

bool deliver(void *, QObject *receiver, QEvent *event)
{
    s_delivered.append({receiver, int(event->type())});
    return false;
}

// The stand-ins' calls without the recorder's, and whether the recorder got one.
QStringList sideEffects(bool *recorded)
{
    QStringList effects;
    *recorded = false;
    for (const QString &call : standInCalls()) {
        if (call.startsWith(QLatin1String("recorder ")))
            *recorded = true;
        else
            effects.append(call);
    }
    return effects;
}

// What the adapter did to the top-level list since the snapshot, as
// "add_qobject <name>" and "remove_qobject <name>".
QStringList topLevelChanges(const QList<QObject *> &before)
{
    const QList<QObject *> now = *Wexel::QtWrapper::g_topLevelObjects;
    QStringList changes;
    for (QObject *object : now) {
        if (!before.contains(object))
            changes.append(QStringLiteral("add_qobject ") + object->objectName());
    }
    for (QObject *object : before) {
        if (!now.contains(object))
            changes.append(QStringLiteral("remove_qobject ") + object->objectName());
    }
    return changes;
}

void clearTraces()
{
    s_delivered.clear();
    standInCalls().clear();
}

std::unique_ptr<QEvent> makeEvent(const QString &kind)
{
    const QPointF at(5, 5);
    if (kind == QLatin1String("mouse"))
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                             Qt::NoModifier);
    if (kind == QLatin1String("mouse+ctrl"))
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                             Qt::ControlModifier);
    if (kind == QLatin1String("key"))
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    if (kind == QLatin1String("focus"))
        return std::make_unique<QFocusEvent>(QEvent::FocusIn);
    if (kind == QLatin1String("move"))
        return std::make_unique<QMoveEvent>(QPoint(1, 1), QPoint(0, 0));
    if (kind == QLatin1String("im empty"))
        return std::make_unique<QInputMethodEvent>();
    if (kind == QLatin1String("im text")) {
        auto event = std::make_unique<QInputMethodEvent>();
        event->setCommitString(QStringLiteral("x"));
        return event;
    }
    if (kind == QLatin1String("hint"))
        return std::make_unique<RecordHintEvent>(RecordHint(RecordHint::Comment, QStringLiteral("hinted")));
    if (kind == QLatin1String("parent"))
        return std::make_unique<QEvent>(QEvent::ParentChange);
    if (kind == QLatin1String("destroy"))
        return std::make_unique<QEvent>(QEvent::Destroy);
    return std::make_unique<QEvent>(QEvent::Show);
}

// Recording without a hook: the inspector only needs someone to hand records to.
class DroppingDelegate : public EventNotifyDelegate
{
public:
    void recordEvent(const EventData &) override {}
};

QStringList logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int colon = line.indexOf(": ");
        if (colon > 0)
            lines.append(QString::fromUtf8(line.mid(colon + 2)));
    }
    return lines;
}

} // namespace

class tst_QtAdapterEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Wexel::QtWrapper::setKeepsStandInCalls(true);
        m_logPath = m_files.filePath(QStringLiteral("wrapper.log"));
        qputenv("WEXEL_LOG_WRAPPER_FILE", m_logPath.toLocal8Bit());
        qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
        // QObjects are named by their objectName.
        auto *qobjectClass = new TestModel::TestClass("QObject");
        new TestModel::QObjectChildren(qobjectClass);
    }

    void init()
    {
        clearTraces();
        m_app.eventQueue().clear();
        g_alreadyExited = false;
    }

    // Records queued before the hook-up completed hold their QObject; the
    // first recorded-capable event after it names them, once per process.
    void queueIsFixedOnceAfterHookUp()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        QObject named;
        named.setObjectName(QStringLiteral("named"));
        EventData pending = EventData::fromComment(QStringLiteral("pending"));
        pending.setExtraData(&named);
        EventData plain = EventData::fromComment(QStringLiteral("plain"));
        m_app.eventQueue().append(pending);
        m_app.eventQueue().append(plain);
        QShowEvent show;
        // Names kept for the window's children tell whether the tree was reset.
        static auto *names = new QtWrapper::QObjectHierarchyDelegate(QStringLiteral("tst.names"));
        names->createObjectNameMap(&window);
        {
            DroppingDelegate noHook;
            Inspector::self()->setEventRecordingEnabled(true);
            m_app.notify(&window, &show, deliver);
            QVERIFY(QtWrapper::QObjectHierarchyDelegate::hasCachedNames(&window));
            QCOMPARE(m_app.eventQueue().front().extraData(), static_cast<void *>(&named));
        }
        HookTestSeam seam;
        seam.setEventRecordingEnabled(true);
        QVERIFY(seam.hook()->initializationCompleted());
        m_app.notify(&window, &show, deliver);
        QVERIFY(!QtWrapper::QObjectHierarchyDelegate::hasCachedNames(&window));
        names->createObjectNameMap(&window);
        m_app.notify(&window, &show, deliver);
        QVERIFY(QtWrapper::QObjectHierarchyDelegate::hasCachedNames(&window));
        QCOMPARE(m_app.eventQueue().front().objectId(), QStringLiteral("named"));
        QCOMPARE(m_app.eventQueue().front().extraData(), nullptr);
        QCOMPARE(m_app.eventQueue().back().objectId(), QStringLiteral("plain"));
        seam.setEventRecordingEnabled(false);
    }

    void notify_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("before"); // an event sent first to the same receiver
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("spy");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("exited");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("effects");
        QTest::addColumn<int>("queued");

        const QStringList none;
        const QStringList window{QStringLiteral("add_qobject window")};
        QTest::newRow("worker thread, blocked") << "worker" << "mouse" << "" << true << true << true << false
                                                << "untouched" << none << 0;
        QTest::newRow("worker thread, called there") << "worker in thread" << "key" << "" << true << true << true
                                                     << false << "untouched" << none << 0;
        QTest::newRow("input method, empty commit") << "window" << "im empty" << "" << false << false << false
                                                    << false << "untouched" << none << 0;
        QTest::newRow("input method with text") << "window" << "im text" << "" << false << false << false << false
                                                << "recorder" << window << 0;
        QTest::newRow("hint to the application") << "application" << "hint" << "" << false << false << true
                                                 << false << "untouched" << none << 1;
        QTest::newRow("hint to a widget") << "window" << "hint" << "" << false << false << true << false
                                          << "recorder" << window << 0;
        QTest::newRow("hint, recording off") << "application" << "hint" << "" << false << false << false << false
                                             << "recorder" << none << 0;
        QTest::newRow("parent change of a window") << "window" << "parent" << "" << false << false << false
                                                   << false << "recorder" << window << 0;
        QTest::newRow("parent change of a child") << "child" << "parent" << "" << false << false << false << false
                                                  << "recorder" << QStringList{QStringLiteral("remove_qobject child")}
                                                  << 0;
        QTest::newRow("destroy") << "window" << "destroy" << "" << false << false << false << false << "untouched"
                                 << QStringList{QStringLiteral("remove_qobject window")} << 0;
        QTest::newRow("highlighter while blocked")
            << "highlighter" << "mouse" << "" << true << true << false << false << "untouched"
            << QStringList{QStringLiteral("add_qobject ___wexel_highlighter_frame")} << 0;
        QTest::newRow("blocked mouse, spying")
            << "window" << "mouse" << "" << true << true << false << false << "consumed"
            << QStringList{QStringLiteral("add_qobject window")} << 0;
        QTest::newRow("blocked key") << "window" << "key" << "" << true << false << false << false << "consumed"
                                     << window << 0;
        QTest::newRow("blocked mouse to a child") << "child" << "mouse" << "" << true << false << false << false
                                                  << "consumed" << none << 0;
        QTest::newRow("blocked mouse with control") << "window" << "mouse+ctrl" << "" << true << false << false
                                                    << false << "recorder" << window << 0;
        QTest::newRow("blocked focus after control") << "window" << "focus" << "mouse+ctrl" << true << false
                                                     << false << false << "recorder" << none << 0;
        QTest::newRow("blocked focus after plain input") << "window" << "focus" << "mouse" << true << false << false
                                                         << false << "consumed" << none << 0;
        QTest::newRow("blocked move, spying")
            << "window" << "move" << "" << true << true << false << false << "recorder"
            << QStringList{QStringLiteral("add_qobject window"), QStringLiteral("highlighter hide")} << 0;
        QTest::newRow("disabled widget") << "disabled" << "mouse" << "" << false << false << true << false
                                         << "untouched" << QStringList{QStringLiteral("add_qobject disabled")} << 0;
        QTest::newRow("after the exit writer") << "window" << "mouse" << "" << false << false << true << true
                                               << "untouched" << none << 0;
        QTest::newRow("hint after the exit writer") << "application" << "hint" << "" << false << false << true
                                                    << true << "untouched" << none << 0;
    }

    void notify()
    {
        QFETCH(QString, receiver);
        QFETCH(QString, event);
        QFETCH(QString, before);
        QFETCH(bool, blocked);
        QFETCH(bool, spy);
        QFETCH(bool, recording);
        QFETCH(bool, exited);
        QFETCH(QString, outcome);
        QFETCH(QStringList, effects);
        QFETCH(int, queued);

        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        QWidget child(&window);
        child.setObjectName(QStringLiteral("child"));
        QWidget highlighter;
        highlighter.setObjectName(QStringLiteral("___wexel_highlighter_frame"));
        QWidget disabled;
        disabled.setObjectName(QStringLiteral("disabled"));
        disabled.setEnabled(false);
        QThread thread;
        QObject worker;
        worker.moveToThread(&thread);
        thread.start();

        QObject *target = qApp;
        if (receiver == QLatin1String("window"))
            target = &window;
        else if (receiver == QLatin1String("child"))
            target = &child;
        else if (receiver == QLatin1String("highlighter"))
            target = &highlighter;
        else if (receiver == QLatin1String("disabled"))
            target = &disabled;
        else if (receiver.startsWith(QLatin1String("worker")))
            target = &worker;

        // A removal shows only for an object in the list.
        for (const QString &effect : std::as_const(effects)) {
            if (effect.startsWith(QLatin1String("remove_qobject ")))
                QtWrapper::QObjectHierarchyDelegate::add_qobject(target);
        }
        TestSupport::RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        seam.setEventRecordingEnabled(recording);
        seam.setGuiBlocked(blocked);
        seam.setSpyGui(spy);
        if (!before.isEmpty()) {
            auto first = makeEvent(before);
            m_app.notify(target, first.get(), deliver);
        }
        clearTraces();
        const QList<QObject *> topLevelsBefore = *QtWrapper::g_topLevelObjects;
        g_alreadyExited = exited;

        auto sent = makeEvent(event);
        bool result = false;
        if (receiver == QLatin1String("worker in thread")) {
            QMetaObject::invokeMethod(
                &worker, [&] { result = m_app.notify(target, sent.get(), deliver); }, Qt::BlockingQueuedConnection);
        } else {
            result = m_app.notify(target, sent.get(), deliver);
        }
        g_alreadyExited = false;
        thread.quit();
        thread.wait();

        bool recorded = false;
        QStringList calls = topLevelChanges(topLevelsBefore) + sideEffects(&recorded);
        for (const QString &call : plugin.highlighter()->calls())
            calls.append(QStringLiteral("highlighter ") + call);
        const bool delivered = s_delivered.contains(qMakePair(target, int(sent->type())));
        QString seen = QStringLiteral("untouched");
        if (result && !delivered)
            seen = QStringLiteral("consumed");
        else if (recorded && delivered)
            seen = QStringLiteral("recorder");
        else if (recorded || !delivered)
            seen = QStringLiteral("odd");
        QCOMPARE(seen, outcome);
        QCOMPARE(calls, effects);
        QCOMPARE(m_app.eventQueue().count(), queued);
        seam.setSpyGui(false);
        seam.setGuiBlocked(false);
        seam.setEventRecordingEnabled(false);
        m_app.eventQueue().clear();
    }

    // The top-level list follows parent changes and destruction.
    void topLevelListFollowsTheTree()
    {
        const NotifyCallback callback(&m_app, deliver);
        auto *window = new QWidget;
        window->setObjectName(QStringLiteral("window"));
        QShowEvent show;
        QCoreApplication::sendEvent(window, &show);
        QVERIFY(QtWrapper::g_topLevelObjects->contains(window));
        QWidget parent;
        window->setParent(&parent);
        QVERIFY(!QtWrapper::g_topLevelObjects->contains(window));
        window->setParent(nullptr);
        QVERIFY(QtWrapper::g_topLevelObjects->contains(window));
        delete window;
        QVERIFY(!QtWrapper::g_topLevelObjects->contains(window));
    }

    // Leaving picking mode forgets the framed object and hides the frame.
    void pickingMode()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        QWidget framed;
        m_app.highlighter().highlightObject(QtWrapper::wrapAndRegisterQObject(&framed));
        QVERIFY(m_app.highlighter().highlightedObject());
        m_app.setPickingMode(true);
        QVERIFY(m_app.pickingMode());
        plugin.highlighter()->clearCalls();
        m_app.setPickingMode(false);
        QVERIFY(!m_app.pickingMode());
        QVERIFY(!m_app.highlighter().highlightedObject());
        QCOMPARE(plugin.highlighter()->calls(), QStringList{QStringLiteral("hide")});
        const QStringList lines = logLines(m_logPath);
        const int on = lines.lastIndexOf(QStringLiteral("Picking mode enabled"));
        QVERIFY(on >= 0);
        QCOMPARE(lines.value(on + 1), QStringLiteral("Picking mode disabled"));
    }

    void namingScheme()
    {
        QVERIFY(Application::useMultiPropertyNaming());
        m_app.onNamingSchemeChange(0);
        QVERIFY(!Inspector::self()->isObjectCacheEnabled());
        m_app.onNamingSchemeChange(2);
        QVERIFY(Inspector::self()->isObjectCacheEnabled());
        HookTestSeam seam;
        seam.setNamingScheme(1);
        QVERIFY(!Application::useMultiPropertyNaming());
        seam.setNamingScheme(0);
        QVERIFY(Application::useMultiPropertyNaming());
    }

    void languageChangeIsNoted()
    {
        QtWrapper::setLanguageChangeEventSeen(false);
        QWidget window;
        QEvent change(QEvent::LanguageChange);
        m_app.notify(&window, &change, deliver);
        QVERIFY(QtWrapper::languageChangeEventSeen());
    }

    // Each class is named to the inspector's list.
    void receiverClassesAreRegistered()
    {
        QListView view;
        QScrollArea area;
        QShowEvent show;
        m_app.notify(&view, &show, deliver);
        m_app.notify(&area, &show, deliver);
        m_app.notify(&area, &show, deliver);
        QVERIFY(wexel_is_registered_qobject_type(QStringLiteral("QListView")));
        QVERIFY(wexel_is_registered_qobject_type(QStringLiteral("QScrollArea")));
    }

    void ignoredTypesPassOn_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("recorded");
        for (int type : {22, 68, 69, 71, 203, 217})
            QTest::newRow(qPrintable(QString::number(type))) << type << false;
        QTest::newRow("show") << int(QEvent::Show) << true;
    }

    void ignoredTypesPassOn()
    {
        QFETCH(int, type);
        QFETCH(bool, recorded);
        QWidget window;
        QEvent event{QEvent::Type(type)};
        QCOMPARE(qtwrapper_notify(&window, &event, deliver), false);
        QCOMPARE(s_delivered.size(), 1);
        bool reached = false;
        sideEffects(&reached);
        QCOMPARE(reached, recorded);
    }

    void queue()
    {
        const EventData a = EventData::fromComment(QStringLiteral("a"));
        const EventData b = EventData::fromComment(QStringLiteral("b"));
        QCOMPARE(m_app.lastEventData().objectId(), QString());
        m_app.removeEventData(a);
        QVERIFY(m_app.eventQueue().isEmpty());

        m_app.addToEventQueue(a);
        m_app.addToEventQueue(b);
        m_app.addToEventQueue(a);
        m_app.removeEventData(EventData::fromComment(QStringLiteral("a"))); // equal text, another record
        QCOMPARE(m_app.eventQueue().count(), 3);
        m_app.removeEventData(a);
        QCOMPARE(m_app.eventQueue().count(), 2);
        QCOMPARE(m_app.eventQueue().front().sequenceNumber(), a.sequenceNumber());
        QCOMPARE(m_app.lastEventData().sequenceNumber(), b.sequenceNumber());
    }

    // Flushed records reach the runner in queue order and the queue empties;
    // a hint posted to the application is among them.
    void flushSendsTheQueueInOrder()
    {
        HookTestSeam seam;
        seam.setEventRecordingEnabled(true);
        m_app.addToEventQueue(EventData::fromComment(QStringLiteral("queued")));
        QCoreApplication::postEvent(qApp, new RecordHintEvent(RecordHint(RecordHint::Comment,
                                                                         QStringLiteral("posted"))));
        {
            const NotifyCallback callback(&m_app, deliver);
            QCoreApplication::sendPostedEvents(qApp, RecordHintEvent::EventType);
        }
        QCOMPARE(m_app.eventQueue().count(), 2);
        const FList<EventData> expected = m_app.eventQueue();
        seam.clearMessages();
        m_app.flushEventQueue();
        QVERIFY(m_app.eventQueue().isEmpty());
        const auto sent = seam.messagesNamed(QStringLiteral("recordEvent"));
        QCOMPARE(sent.size(), 2);
        auto it = expected.begin();
        for (const auto &message : sent) {
            QDataStream stream(message.arguments.value(0).toByteArray());
            stream.setVersion(3);
            EventData back;
            back.readObject(stream);
            QCOMPARE(back.type(), int(EventData::Comment));
            QCOMPARE(back.objectId(), it->objectId());
            ++it;
        }
        QCOMPARE(QDataStream(sent.first().arguments.value(0).toByteArray()).status(), QDataStream::Ok);
        seam.setEventRecordingEnabled(false);
    }

    void exitAUT_data()
    {
        QTest::addColumn<bool>("exitApplication");
        QTest::addColumn<int>("loopResult");
        QTest::newRow("keeps running") << false << 7;
        QTest::newRow("exits") << true << 3;
    }

    // The queue is written either way; the application ends only when asked.
    void exitAUT()
    {
        QFETCH(bool, exitApplication);
        QFETCH(int, loopResult);
        HookTestSeam seam;
        g_attached_to_application = true;
        const QString ini = m_files.write(QStringLiteral("[General]\nExitQtApplicationOnScriptFinished = %1\n")
                                              .arg(exitApplication ? 1 : 0).toUtf8());
        const Settings settings(ini);
        m_app.setWrapperConfig(new QtWrapper::WrapperConfig(settings));
        seam.setEventRecordingEnabled(true);
        m_app.addToEventQueue(EventData::fromComment(QStringLiteral("before exit")));
        seam.clearMessages();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            m_app.exitAUT(3);
            QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
        });
        QCOMPARE(loop.exec(), loopResult);
        QVERIFY(g_alreadyExited);
        QCOMPARE(seam.messagesNamed(QStringLiteral("recordEvent")).size(), 1);
        QCOMPARE(seam.messagesNamed(QStringLiteral("appAboutToExit")).isEmpty(), false);
        QVERIFY(m_app.eventQueue().isEmpty());
        g_attached_to_application = false;
        seam.setEventRecordingEnabled(false);
        m_app.setWrapperConfig(nullptr);
    }

    void exitReceived_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::newRow("attached: the queue is written") << true;
        QTest::newRow("connected: the queue stays") << false;
    }

    void exitReceived()
    {
        QFETCH(bool, attached);
        HookTestSeam seam;
        g_attached_to_application = attached;
        seam.setEventRecordingEnabled(true);
        m_app.addToEventQueue(EventData::fromComment(QStringLiteral("queued")));
        seam.clearMessages();
        m_app.exitReceived();
        QCOMPARE(g_alreadyExited.load(), attached);
        QCOMPARE(seam.messagesNamed(QStringLiteral("recordEvent")).size(), attached ? 1 : 0);
        QCOMPARE(m_app.eventQueue().count(), attached ? 0 : 1);
        g_attached_to_application = false;
        seam.setEventRecordingEnabled(false);
    }

    void crashIsQueuedAndWritten()
    {
        HookTestSeam seam;
        g_attached_to_application = true;
        seam.setEventRecordingEnabled(true);
        seam.clearMessages();
        m_app.autCrashed(QStringLiteral("SIGSEGV"));
        const auto crash = seam.messagesNamed(QStringLiteral("recordEvent"));
        QCOMPARE(crash.size(), 1);
        QDataStream stream(crash.first().arguments.value(0).toByteArray());
        stream.setVersion(3);
        EventData back;
        back.readObject(stream);
        QCOMPARE(back.type(), int(EventData::Comment));
        QCOMPARE(back.objectId(), QStringLiteral("***** The application CRASHED at this point! *****\nSIGSEGV"));
        QVERIFY(m_app.eventQueue().isEmpty());
        g_attached_to_application = false;
        seam.setEventRecordingEnabled(false);
    }

    void hints_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("alreadyQueued");
        QTest::addColumn<QStringList>("queue"); // comments or "call(args)"
        QTest::addColumn<bool>("lastKeepsItsStamp");

        QTest::newRow("comment, append") << 0 << 1 << 1 << QStringList{"old", "hint"} << false;
        QTest::newRow("comment, replace") << 0 << 2 << 2 << QStringList{"old0", "hint"} << false;
        QTest::newRow("comment, replace on empty") << 0 << 2 << 0 << QStringList{"hint"} << false;
        QTest::newRow("comment, before last") << 0 << 3 << 2 << QStringList{"old0", "hint", "old1"} << true;
        QTest::newRow("comment, before last on empty") << 0 << 7 << 0 << QStringList{"hint"} << false;
        QTest::newRow("unknown type") << 5 << 1 << 1 << QStringList{"old"} << false;
    }

    void hints()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(int, alreadyQueued);
        QFETCH(QStringList, queue);
        QFETCH(bool, lastKeepsItsStamp);
        for (int i = 0; i < alreadyQueued; ++i) {
            EventData old = EventData::fromComment(alreadyQueued == 1 ? QStringLiteral("old")
                                                                      : QStringLiteral("old%1").arg(i));
            old.setTimeStamp(QTime(1, 2, 3 + i));
            m_app.addToEventQueue(old);
        }
        m_app.processRecordHint(RecordHint(type, QStringLiteral("hint"), {}, mode));
        QStringList texts;
        for (const EventData &data : m_app.eventQueue())
            texts.append(data.objectId());
        QCOMPARE(texts, queue);
        if (lastKeepsItsStamp)
            QCOMPARE(std::next(m_app.eventQueue().begin())->timeStamp(), QTime(1, 2, 4));
    }

    void functionCallHint_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");

        QTest::newRow("integer") << 0 << "42" << "int" << "42";
        QTest::newRow("unparsable integer") << 0 << "x" << "int" << "0";
        QTest::newRow("TRUE") << 1 << "TRUE" << "bool" << "true";
        QTest::newRow("False") << 1 << "False" << "bool" << "false";
        QTest::newRow("no") << 1 << "no" << "bool" << "true";
        QTest::newRow("0") << 1 << "0" << "bool" << "true";
        QTest::newRow("string") << 2 << "héllo" << "char" << "héllo";
        QTest::newRow("double") << 4 << "3.5" << "double" << "3.5";
        QTest::newRow("object") << 3 << "" << "char" << ":[__wexel__symbolic__name__]button";
    }

    void functionCallHint()
    {
        QFETCH(int, dataType);
        QFETCH(QString, value);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QObject button;
        button.setObjectName(QStringLiteral("button"));
        const RecordHintArgument argument = dataType == RecordHintArgument::ObjectType
            ? RecordHintArgument(&button)
            : RecordHintArgument(dataType, value);
        m_app.processRecordHint(RecordHint(RecordHint::FunctionCall, QStringLiteral("f"),
                                           {argument, RecordHintArgument(9, QStringLiteral("skipped"))}));
        QCOMPARE(m_app.eventQueue().count(), 1);
        const EventData &call = m_app.eventQueue().front();
        QCOMPARE(call.type(), int(EventData::Step));
        QCOMPARE(call.methodName(), QStringLiteral("f"));
        QCOMPARE(call.numArguments(), 1);
        QCOMPARE(Inspector::self()->type(call.argument(0).classId())->className(), className);
        QCOMPARE(call.argument(0).valueText(), text);
    }

    void compressionHint_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no arguments") << QList<int>{} << QStringList{} << true;
        QTest::newRow("boolean false") << QList<int>{1} << QStringList{"false"} << false;
        QTest::newRow("boolean FALSE") << QList<int>{1} << QStringList{"FALSE"} << false;
        QTest::newRow("boolean true") << QList<int>{1} << QStringList{"true"} << true;
        QTest::newRow("string false") << QList<int>{2} << QStringList{"false"} << true;
        QTest::newRow("two booleans false") << QList<int>{1, 1} << QStringList{"false", "false"} << true;
    }

    void compressionHint()
    {
        QFETCH(QList<int>, types);
        QFETCH(QStringList, values);
        QFETCH(bool, enabled);
        HookTestSeam seam;
        seam.hook()->enableEventCompression(QStringLiteral("*"), !enabled);
        std::list<RecordHintArgument> arguments;
        for (int i = 0; i < types.size(); ++i)
            arguments.emplace_back(types[i], values[i]);
        m_app.processRecordHint(RecordHint(RecordHint::EventCompression, QString(), arguments, 3));
        QCOMPARE(Application::isEventCompressionEnabled(nullptr), enabled);
        QVERIFY(m_app.eventQueue().isEmpty());
    }

    void compressionFollowsClasses()
    {
        QListView view;
        QWidget plain;
        QCOMPARE(Application::isEventCompressionEnabled(&view), false); // no hook
        Application::setEventCompressionEnabled(true); // nothing without a hook
        HookTestSeam seam;
        Application::setEventCompressionEnabled(false);
        QCOMPARE(Application::isEventCompressionEnabled(nullptr), false);
        Application::setEventCompressionEnabled(true);
        seam.hook()->enableEventCompression(QStringLiteral("QListView"), false);
        QCOMPARE(Application::isEventCompressionEnabled(nullptr), true);
        QCOMPARE(Application::isEventCompressionEnabled(&plain), true);
        QCOMPARE(Application::isEventCompressionEnabled(&view), false);
        QCOMPARE(Application::isEventCompressionEnabled(view.viewport()), false);
        seam.hook()->enableEventCompression(QStringLiteral("QWidget"), false);
        seam.hook()->enableEventCompression(QStringLiteral("QListView"), true);
        QCOMPARE(Application::isEventCompressionEnabled(view.viewport()), true);
    }

    void keyCompressionListsAndUniqueProperties()
    {
        QtWrapper::enableKeyEventCompression("QLineEdit");
        QtWrapper::enableKeyEventCompression("QTextEdit");
        QtWrapper::disableKeyEventCompression("QLineEdit");
        QCOMPARE(Inspector::self()->isKeyEventCompressionAllowed(QStringLiteral("QLineEdit")), 0);
        QCOMPARE(Inspector::self()->isKeyEventCompressionAllowed(QStringLiteral("QTextEdit")), 1);
        QtWrapper::setUniqueProperty({std::string("QLabel"), std::string("tëxt")});
        QCOMPARE(Inspector::self()->uniqueProperty(QStringLiteral("QLabel")), QStringLiteral("tëxt"));
    }

    void qtConfigurationLines()
    {
        QtWrapper::logQtConfiguration();
        const QStringList lines = logLines(m_logPath);
        const QString first = QStringLiteral("Qt version %1 (%2), platform 'offscreen', build ABI '%3', "
                                             "operating system '%4'")
                                  .arg(QString::fromLatin1(qVersion()),
                                       QLibraryInfo::isDebugBuild() ? QStringLiteral("debug")
                                                                    : QStringLiteral("release"),
                                       QSysInfo::buildAbi(), QSysInfo::prettyProductName());
        const int at = lines.indexOf(first);
        QVERIFY2(at >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.value(at + 1), QStringLiteral("Qt has 1 screen(s):"));
        QCOMPARE(lines.value(at + 2), QStringLiteral("- : 0,0 800x800; scale 1.0; depth 32"));
    }

private:
    TemporaryFiles m_files;
    QString m_logPath;
    Application m_app;
};

QTEST_MAIN(tst_QtAdapterEvents)
#include "tst_qtadapterevents.moc"
