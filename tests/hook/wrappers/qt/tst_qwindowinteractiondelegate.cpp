#include "inspector.h"
#include "windowinputfixture.h"
#include "xcbchild.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

constexpr const char *ChildMarker = "TST_QWINDOWINTERACTIONDELEGATE_CHILD";

bool isChild()
{
    return qEnvironmentVariableIsSet(ChildMarker);
}

std::unique_ptr<InputWindow> shownWindow(const QString &title, const QSize &size = QSize(200, 100))
{
    return showInputWindow(QRect(QPoint(0, 0), size), title);
}

} // namespace

// The interaction delegate of windows without widgets.
class tst_QWindowInteractionDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerWindowInput(); }

    void clickAtTheCentre()
    {
        QtHookFixture fixture;
        auto window = shownWindow(QStringLiteral("Target"), QSize(301, 201));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(windowDelegate()->click(wrapped(window.get())));
        QTRY_COMPARE(window->events.size(), 2);
        QCOMPARE(window->events, (QStringList{"press 150,100 1", "release 150,100 1"}));
    }

    // What a script's mouseClick(window) hands on when it gives no point.
    void noPointIsTheCentre_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("at");
        QTest::newRow("no point") << -1 << -1 << "50,30";
        QTest::newRow("x offset alone") << -1 << 5 << "-1,5";
        QTest::newRow("point") << 7 << 9 << "7,9";
    }

    void noPointIsTheCentre()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, at);
        QtHookFixture fixture;
        auto window = shownWindow(QStringLiteral("Target"), QSize(101, 61));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(windowDelegate()->click(wrapped(window.get()), x, y, Qt::LeftButton, Qt::NoModifier));
        QTRY_COMPARE(window->events.size(), 2);
        QCOMPARE(window->events, (QStringList{"press " + at + " 1", "release " + at + " 1"}));
    }

    void formattedNames()
    {
        QWindow window;
        QCOMPARE(formattedWindowName(nullptr), QStringLiteral("<null>"));
        QCOMPARE(formattedWindowName(&window), QStringLiteral("untitled window of type \"QWindow\""));
        window.setTitle(QStringLiteral("Main"));
        QCOMPARE(formattedWindowName(&window), QStringLiteral("window \"Main\" of type \"QWindow\""));
    }

    void focusAndModalWindows_data()
    {
        QTest::addColumn<QString>("modalTitle");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");

        const QString blocked = QStringLiteral(
            "Could not set input-focus on object \"window \"Target\" of type \"QWindow\"\" which is blocked by "
            "modal window \"%1\"");
        QTest::newRow("blocked by untitled") << "" << "other"
                                             << blocked.arg("untitled window of type \"QWindow\"");
        QTest::newRow("blocked by titled") << "Dialog" << "other"
                                           << blocked.arg("window \"Dialog\" of type \"QWindow\"");
        QTest::newRow("the modal itself") << "Dialog" << "modal" << "";
        QTest::newRow("transient child of the modal") << "Dialog" << "child" << "";
        QTest::newRow("no modal") << "-" << "other" << "";
    }

    void focusAndModalWindows()
    {
        QFETCH(QString, modalTitle);
        QFETCH(QString, target);
        QFETCH(QString, error);
        QtHookFixture fixture;
        auto other = shownWindow(QStringLiteral("Target"));
        std::unique_ptr<InputWindow> modal;
        if (modalTitle != QLatin1String("-")) {
            modal = std::make_unique<InputWindow>();
            modal->setTitle(modalTitle);
            modal->setModality(Qt::ApplicationModal);
            modal->resize(50, 50);
            modal->show();
            QTRY_COMPARE(QGuiApplication::modalWindow(), modal.get());
        }
        std::unique_ptr<InputWindow> child;
        if (target == QLatin1String("child")) {
            child = std::make_unique<InputWindow>();
            child->setTitle(QStringLiteral("Child"));
            child->setTransientParent(modal.get());
            child->resize(20, 20);
            child->show();
        }
        QWindow *window = target == QLatin1String("modal") ? modal.get()
                          : target == QLatin1String("child") ? static_cast<QWindow *>(child.get())
                                                             : other.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const FunctionCallResult<void> result = windowDelegate()->setFocus(wrapped(window));
        QCOMPARE(result.errorMessage(), error);
        if (error.isEmpty())
            QCOMPARE(QGuiApplication::focusWindow(), window);
        QCOMPARE(checkBlockedByModalWindow(window).errorMessage(), error);
    }

    // A real window system decides activation itself; the focus must still
    // move to the window asked for, and back.
    void focusOnXcb()
    {
        if (isChild())
            QSKIP("runs in the parent");
        const XcbChildRun run = runOnXvfb(ChildMarker, {QStringLiteral("xcbFocus")}, 3);
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    void xcbFocus()
    {
        if (!isChild())
            QSKIP("runs in a child");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QtHookFixture fixture;
        auto first = showInputWindow(QRect(10, 10, 120, 80), QStringLiteral("First"));
        auto second = showInputWindow(QRect(200, 10, 120, 80), QStringLiteral("Second"));
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        for (InputWindow *window : {first.get(), second.get(), first.get()}) {
            QVERIFY(!windowDelegate()->setFocus(wrapped(window)).isError());
            QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(window));
        }
    }

    void focusRefusedWindow()
    {
        QtHookFixture fixture;
        auto active = shownWindow(QStringLiteral("Active"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), active.get());
        InputWindow refusing;
        refusing.setFlag(Qt::WindowDoesNotAcceptFocus);
        QVERIFY(!windowDelegate()->setFocus(wrapped(&refusing)).isError());
        QCOMPARE(QGuiApplication::focusWindow(), active.get());
    }

    // A window that is never shown cannot get focus.
    void focusFailure_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("error");
        QTest::newRow("reported") << QtHookFixture::defaultSettings()
                                  << "Could not set input-focus on window \"Hidden\" of type \"QWindow\", Qt focus "
                                     "window is window \"Active\" of type \"QWindow\"";
        QTest::newRow("ignored") << QByteArray("[General]\nIgnoreWindowFocusFailure = true\n") << "";
    }

    void focusFailure()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, error);
        QtHookFixture fixture(settings);
        auto active = shownWindow(QStringLiteral("Active"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), active.get());
        InputWindow hidden;
        hidden.setTitle(QStringLiteral("Hidden"));
        QCOMPARE(windowDelegate()->setFocus(wrapped(&hidden)).errorMessage(), error);
        QCOMPARE(QGuiApplication::focusWindow(), active.get());
    }

    void typeTextFocusesFirst()
    {
        QtHookFixture fixture;
        auto first = shownWindow(QStringLiteral("First"));
        auto second = shownWindow(QStringLiteral("Second"));
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        const FunctionCallResult<void> result = windowDelegate()->typeText(wrapped(first.get()), QStringLiteral("ok"));
        QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
        QCOMPARE(QGuiApplication::focusWindow(), first.get());
        QCOMPARE(first->events, (QStringList{"key 4f o", "key 4b k"}));
        QVERIFY(second->events.isEmpty());
        QCOMPARE(windowDelegate()->typeText(wrapped(first.get()), QStringLiteral("<Ctrl+A, Ctrl+B>")).errorMessage(),
                 QStringLiteral("Qt failed to parse key sequence for shortcut text \"Ctrl+A, Ctrl+B\""));
    }

    void readiness()
    {
        QtHookFixture fixture;
        QtWrapper::QWindowInteractionDelegate *delegate = windowDelegate();
        QCOMPARE(delegate->ensureReady(SharedPtr<Object>()).errorMessage(), QStringLiteral("null window cannot be ready"));
        auto target = shownWindow(QStringLiteral("Target"));
        QVERIFY(QTest::qWaitForWindowExposed(target.get()));
        QVERIFY(!delegate->ensureReady(wrapped(target.get())).isError());

        InputWindow hidden;
        InputWindow modal;
        modal.setModality(Qt::ApplicationModal);
        modal.show();
        QTRY_COMPARE(QGuiApplication::modalWindow(), &modal);
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(delegate->ensureReady(wrapped(&hidden)).errorMessage(), QStringLiteral("Window is not visible"));
        QCOMPARE(delegate->ensureReady(wrapped(target.get())).errorMessage(),
                 QStringLiteral("Window is blocked by a modal"));
        QCOMPARE(delegate->ensureReady(wrapped(&modal)).errorMessage(), QString());

        QVERIFY(delegate->ensureVisible(wrapped(&hidden), 5, 5));
        QVERIFY(hidden.isVisible());
        QObject plain;
        QVERIFY(!delegate->ensureVisible(wrapped(&plain), 0, 0));
    }

    void wheel_data()
    {
        QTest::addColumn<int>("dy");
        QTest::addColumn<QString>("event");
        QTest::newRow("15 degrees") << 15 << "wheel 0,120 at 10,20";
        QTest::newRow("one back") << -1 << "wheel 0,-8 at 10,20";
    }

    void wheel()
    {
        QFETCH(int, dy);
        QFETCH(QString, event);
        QtHookFixture fixture;
        auto window = shownWindow(QStringLiteral("Target"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!windowDelegate()->wheel(wrapped(window.get()), 10, 20, 0, dy, 0).isError());
        QTRY_COMPARE(window->events, QStringList{event});
    }

    void wheelWithoutGeometry()
    {
        QtHookFixture fixture;
        QObject plain;
        QCOMPARE(windowDelegate()->wheel(wrapped(&plain), 1, 1, 0, 1, 0).errorMessage(),
                 QStringLiteral("Could not replay wheel interaction on object of type QObject"));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("No geometry found for object"));
    }

    void unsupportedLeaveTheErrorAlone()
    {
        QtHookFixture fixture;
        auto window = shownWindow(QStringLiteral("Target"));
        Inspector::self()->setError(QStringLiteral("earlier"));
        QVERIFY(!windowDelegate()->clickButton(wrapped(window.get())));
        QVERIFY(!windowDelegate()->openContextMenu(wrapped(window.get()), 1, 1, 0));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("earlier"));
        QVERIFY(window->events.isEmpty());
    }

    void notAWindow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        const QString text = QStringLiteral("Cannot %1 on an object of type QObject");
        QTest::newRow("click") << "click" << text.arg("mouseClick");
        QTest::newRow("doubleClick") << "doubleClick" << text.arg("mouseClick");
        QTest::newRow("dragItemBy") << "dragItemBy" << text.arg("mouseClick");
        QTest::newRow("release") << "release" << text.arg("mousePress");
        QTest::newRow("longMouseClick") << "longMouseClick" << text.arg("longMouseClick");
        QTest::newRow("longMouseDrag") << "longMouseDrag" << text.arg("longMouseClick");
        QTest::newRow("tap") << "tap" << text.arg("tap");
        QTest::newRow("touchAndDrag") << "touchAndDrag" << text.arg("touch");
        QTest::newRow("doubleTap") << "doubleTap" << text.arg("double-tap");
        QTest::newRow("touchRelease") << "touchRelease" << text.arg("touchPress");
        QTest::newRow("setFocus") << "setFocus" << "Cannot interact with null QWindow";
        QTest::newRow("typeText") << "typeText" << "Cannot interact with null QWindow";
        QTest::newRow("ensureReady") << "ensureReady" << "null window cannot be ready";
    }

    void notAWindow()
    {
        QFETCH(QString, operation);
        QFETCH(QString, error);
        QtHookFixture fixture;
        QObject plain;
        const SharedPtr<Object> object = wrapped(&plain);
        QtWrapper::QWindowInteractionDelegate *d = windowDelegate();
        Inspector::self()->setError(QString());
        const QHash<QString, std::function<QString()>> calls = {
            {"click", [&] { return d->click(object) ? QString() : Inspector::self()->lastError(); }},
            {"doubleClick", [&] { return d->doubleClick(object) ? QString() : Inspector::self()->lastError(); }},
            {"dragItemBy",
             [&] { return d->dragItemBy(object, 1, 1, 2, 2, 1, 0) ? QString() : Inspector::self()->lastError(); }},
            {"release", [&] { return d->mousePress(object, 1, 1, 1, 0, false).errorMessage(); }},
            {"longMouseClick", [&] { return d->longMouseClick(object, 1, 1, 1, 0).errorMessage(); }},
            {"longMouseDrag", [&] { return d->longMouseDrag(object, 1, 1, 2, 2, 1, 0).errorMessage(); }},
            {"tap", [&] { return d->tapObject(object, 1, 1, 0, 0).errorMessage(); }},
            {"touchAndDrag", [&] { return d->touchAndDrag(object, 1, 1, 2, 2, 0, 0).errorMessage(); }},
            {"doubleTap", [&] { return d->doubleTap(object, 1, 1, 0).errorMessage(); }},
            {"touchRelease", [&] { return d->touchPressOrRelease(object, 1, 1, 0, false).errorMessage(); }},
            {"setFocus", [&] { return d->setFocus(object).errorMessage(); }},
            {"typeText", [&] { return d->typeText(object, QStringLiteral("a")).errorMessage(); }},
            {"ensureReady", [&] { return d->ensureReady(object).errorMessage(); }},
        };
        QCOMPARE(calls.value(operation)(), error);
    }
};

QTEST_MAIN(tst_QWindowInteractionDelegate)
#include "tst_qwindowinteractiondelegate.moc"
