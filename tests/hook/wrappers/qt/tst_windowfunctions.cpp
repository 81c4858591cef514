#include "functions.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "primitive.h"
#include "touchbuilder.h"
#include "windowinputfixture.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

ObjectList argsOf(SharedPtr<Object> object, const QList<int> &values)
{
    ObjectList args{object};
    for (int value : values)
        args.push_back(wrap(value));
    return args;
}

std::unique_ptr<InputWindow> shownWindow()
{
    return showInputWindow(QRect(100, 100, 200, 100));
}

} // namespace

// The script functions on windows.
class tst_WindowFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerWindowInput(); }

    void mouseArguments_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<int>>("parsed"); // x, y, modifier, button
        QTest::newRow("object only") << QList<int>{} << QList<int>{-1, -1, 0, 1};
        QTest::newRow("button") << QList<int>{2} << QList<int>{-1, -1, 0, 2};
        QTest::newRow("modifier, button") << QList<int>{0x04000000, 2} << QList<int>{-1, -1, 0x04000000, 2};
        QTest::newRow("x, y, button") << QList<int>{3, 4, 4} << QList<int>{3, 4, 0, 4};
        QTest::newRow("x, y, modifier, button") << QList<int>{3, 4, 0x02000000, 1}
                                                << QList<int>{3, 4, 0x02000000, 1};
    }

    void mouseArguments()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, parsed);
        int x, y, modifier, button;
        parseMouseArguments(argsOf(SharedPtr<Object>(), values), &x, &y, &modifier, &button);
        QCOMPARE((QList<int>{x, y, modifier, button}), parsed);
    }

    void clickThroughTheHook()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(mouseClickByObject(argsOf(wrapped(window.get()), {7, 8, 1}), nullptr), Inspector::self()->voidObject());
        QCOMPARE(seam.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        QTRY_COMPARE(seam.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1);
        QCOMPARE(window->events, (QStringList{"press 7,8 1", "release 7,8 1"}));
    }

    void notReady()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        InputWindow modal;
        modal.setModality(Qt::ApplicationModal);
        modal.show();
        QTRY_COMPARE(QGuiApplication::modalWindow(), &modal);
        QVERIFY(!mouseClickByObject(argsOf(wrapped(window.get()), {}), nullptr));
        QCOMPARE(Inspector::self()->lastError(),
                 QStringLiteral("Can't replay click on object of type QWindow because it is not ready: Window is "
                                "blocked by a modal"));
        QVERIFY(!typeByObject(ObjectList{wrapped(window.get()), wrap(QStringLiteral("a"))}, nullptr));
        QVERIFY(Inspector::self()->lastError().startsWith(QStringLiteral("Can't replay type on object of type QWindow")));
        // No readiness step for a touch press.
        QVERIFY(touchPressByObject(argsOf(wrapped(window.get()), {5, 5}), nullptr));
        // The modal would block the press when it runs.
        modal.hide();
        QTRY_VERIFY(!window->events.isEmpty());
        QCOMPARE(window->events.first(), QStringLiteral("press 5,5 1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void nullAndForeignObjects_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("error");
        QTest::newRow("click") << "click" << "Don't know how to replay click on object of type QObject.";
        QTest::newRow("touchPress") << "touchPress" << "Don't know how to replay touch interaction on object of type QObject";
        QTest::newRow("gesture") << "gesture" << "Can't execute null gesture on object of type QObject";
        QTest::newRow("close") << "close" << "Cannot close window, got null object of type QObject";
        QTest::newRow("move") << "move" << "Cannot move window, got null object of type QObject";
        QTest::newRow("size") << "size" << "Cannot set window size, got null object of type QObject";
        QTest::newRow("state") << "state" << "Cannot set window state, got null object of type QObject";
    }

    void nullAndForeignObjects()
    {
        QFETCH(QString, function);
        QFETCH(QString, error);
        QtHookFixture fixture;
        QObject plain;
        const ObjectList args = argsOf(wrapped(&plain), {1, 1, 0});
        const QHash<QString, SharedPtr<Object> (*)(const ObjectList &, const Class *)> functions = {
            {"click", mouseClickByObject},   {"touchPress", touchPressByObject},
            {"gesture", gestureByQWindowObject}, {"close", closeWindowByObject},
            {"move", moveWindowByObject},    {"size", setWindowSizeByObject},
            {"state", setWindowStateByObject}};
        QVERIFY(!functions.value(function)(function == "gesture" ? ObjectList{args[0], SharedPtr<Object>()} : args,
                                           nullptr));
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void nullTouchTarget()
    {
        QtHookFixture fixture;
        auto *window = new InputWindow;
        const SharedPtr<Object> object = wrapped(window);
        delete window;
        QVERIFY(!touchReleaseByObject(argsOf(object, {1, 1}), nullptr));
        QVERIFY(Inspector::self()->lastError().startsWith(
            QStringLiteral("Cannot replay replay touch interaction on null object of type ")));
        QVERIFY(!mouseClickByObject(argsOf(object, {}), nullptr));
        QVERIFY(Inspector::self()->lastError().startsWith(QStringLiteral("Can't replay click on null object of type ")));
    }

    void onlyTheLastGestureReplays()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TouchBuilder builder;
        for (int at : {10, 20, 30}) {
            TouchBuilder::MultiTouchInfo gesture;
            for (quint32 stamp : {0u, 16u}) {
                gesture.samples.emplace_back(stamp);
                gesture.samples.back().points.emplace_back(0, float(at), float(at), -1.f, -1.f, TouchBuilder::Unset);
            }
            builder.gestures.push_back(std::move(gesture));
        }
        const SharedPtr<Object> gestures(new Object(&builder, Inspector::self()->type(QStringLiteral("QObject")),
                                                    ObjectAttribute()));
        QCOMPARE(gestureByQWindowObject(ObjectList{wrapped(window.get()), gestures}, nullptr),
                 Inspector::self()->voidObject());
        QTRY_COMPARE(window->events.size(), 2);
        QCOMPARE(window->events, (QStringList{"press 30,30 1", "release 30,30 1"}));

        TouchBuilder empty;
        const SharedPtr<Object> none(new Object(&empty, Inspector::self()->type(QStringLiteral("QObject")),
                                                ObjectAttribute()));
        QVERIFY(!gestureByQWindowObject(ObjectList{wrapped(window.get()), none}, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Can't execute empty gesture on object of type QWindow"));
    }

    void windowOperations()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const SharedPtr<Object> object = wrapped(window.get());
        QVERIFY(moveWindowByObject(argsOf(object, {10, -5}), nullptr));
        QTRY_COMPARE(window->position(), QPoint(110, 95));
        QVERIFY(setWindowSizeByObject(argsOf(object, {150, 60}), nullptr));
        QTRY_COMPARE(window->size(), QSize(150, 60));
        QVERIFY(!setWindowStateByObject(argsOf(object, {0}), nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("setWindowState: Unknown state 'None'."));
        QVERIFY(setWindowStateByObject(argsOf(object, {3}), nullptr));
        QCOMPARE(window->windowState(), Qt::WindowMinimized);
        QVERIFY(setWindowStateByObject(argsOf(object, {1}), nullptr));
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        QVERIFY(closeWindowByObject(ObjectList{object}, nullptr));
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(tst_WindowFunctions)
#include "tst_windowfunctions.moc"
