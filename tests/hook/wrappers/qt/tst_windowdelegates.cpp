#include "delegatefactory.h"
#include "hook.h"
#include "hooktestseam.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "qwidgetgeometrydelegate.h"
#include "qwindowwindowinteractiondelegate.h"
#include "runnerglobalcall.h"
#include "testclasses.h"
#include "windowdelegates.h"
#include "windowgeometrydelegate.h"
#include "xvfbfixture.h"

#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using TestModel::TestClass;

namespace {
using Ints = QList<int>;
const char ChildVariable[] = "TST_WINDOWDELEGATES_XCB";

bool onXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The script classes the adapter would make from the meta-objects, and
// the delegates the hook's set-up makes.
struct Setup
{
    // The adapter keeps the wrapper registry, which forgets a wrapper's
    // QObject when the QObject goes.
    Wexel::QtWrapper::Application adapter{false};
    TestClass widget{"QWidget"};
    TestClass window{"QWindow"};
    Setup()
    {
        new QWidgetGeometryDelegate(QStringLiteral("QWidget"));
        initQWidgetDelegates();
        initWindowDelegates();
    }
};

WindowInteractionDelegate *windowsOf(const QString &className)
{
    return static_cast<WindowInteractionDelegate *>(
        DelegateFactory::self()->delegate(className, Delegate::WindowInteraction));
}

WindowInteractionDelegate *windows()
{
    return windowsOf(QStringLiteral("QWindow"));
}

WindowInteractionDelegate *widgets()
{
    return windowsOf(QStringLiteral("QWidget"));
}

GeometryDelegate *geometryOf(const char *className)
{
    return static_cast<GeometryDelegate *>(
        DelegateFactory::self()->delegate(QString::fromLatin1(className), Delegate::Geometry));
}

Ints ints(const Rect<> &r)
{
    return {r.x, r.y, r.width, r.height, r.extra};
}

Ints ints(const Point<> &p)
{
    return {int(p.valid), p.x, p.y, p.extra};
}

Ints ints(const ScreenRectangle &r)
{
    return {r.x, r.y, r.width, r.height};
}

const Ints InvalidRect{0, 0, -1, -1, -1};
const Ints InvalidPoint{0, 0, 0, -1};

// Every operation of a window-interaction delegate that takes an object,
// with the failure it reported.
QStringList failuresOf(WindowInteractionDelegate *d, const SharedPtr<Object> &object)
{
    return {d->closeWindow(object).errorMessage(),       d->maximizeWindow(object).errorMessage(),
            d->minimizeWindow(object).errorMessage(),    d->moveWindowTo(object, 1, 2).errorMessage(),
            d->resizeWindowTo(object, 30, 40).errorMessage(), d->restoreWindow(object).errorMessage(),
            d->setFullscreenWindow(object).errorMessage(),  d->setForegroundWindow(object).errorMessage(),
            d->setFocusedWindow(object).errorMessage(),      d->windowGeometry(object).errorMessage()};
}
}

class tst_WindowDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        static Setup setup;
        QVERIFY(windows() && widgets() && geometryOf("QWindow") && geometryOf("QWidget"));
    }

    // The X server's subset runs in a child of this test on a private server.
    void onXvfb()
    {
        if (onXcb())
            QSKIP("The child's own run");
        XvfbFixture xvfb;
        QString error;
        if (!xvfb.start(&error))
            QSKIP(qPrintable(error));
        QByteArray output;
        if (!xvfb.runSelf({QStringLiteral("xcbWindows")}, ChildVariable, &output))
            QFAIL(output.constData());
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
    }

    // Without a window manager a window has no frame and is shown where it
    // is put, at (0, 0) unless moved.
    void xcbWindows()
    {
        if (!onXcb())
            QSKIP("Runs on the private X server");
        QWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SharedPtr<Object> object = wrapQObject(&window);
        GeometryDelegate *geometry = geometryOf("QWindow");
        QCOMPARE(ints(geometry->globalBounds(object)), Ints({0, 0, 200, 100, -1}));
        QCOMPARE(window.frameGeometry(), window.geometry());
        QVERIFY(!windows()->moveWindowTo(object, 30, 40).isError());
        QTRY_COMPARE(ints(geometry->globalBounds(object)), Ints({30, 40, 200, 100, -1}));
        QCOMPARE(ints(geometry->nativeGlobalBounds(object)), Ints({30, 40, 200, 100, -1}));
        QCOMPARE(ints(windows()->windowGeometry(object).value()), Ints({30, 40, 200, 100}));
    }

    void hiddenWindowHasNoPlace()
    {
        QWindow window;
        window.setGeometry(100, 50, 300, 200);
        const SharedPtr<Object> object = wrapQObject(&window);
        GeometryDelegate *geometry = geometryOf("QWindow");
        QCOMPARE(ints(geometry->globalBounds(object)), InvalidRect);
        QCOMPARE(ints(geometry->nativeGlobalBounds(object)), InvalidRect);
        QCOMPARE(ints(geometry->relativeToNative(object, 1, 1)), InvalidPoint);
        QCOMPARE(ints(geometry->globalBounds(SharedPtr<Object>())), InvalidRect);
    }

    void shownWindowBounds()
    {
        QWindow window;
        window.setGeometry(100, 50, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SharedPtr<Object> object = wrapQObject(&window);
        GeometryDelegate *geometry = geometryOf("QWindow");
        QCOMPARE(ints(geometry->globalBounds(object)), Ints({100, 50, 300, 200, -1}));
        QCOMPARE(ints(geometry->nativeGlobalBounds(object)), Ints({100, 50, 300, 200, -1}));
        QCOMPARE(ints(geometry->relativeToNative(object, 5, 7)), Ints({1, 105, 57, -1}));
        QVERIFY(!geometry->childAt(object, 10, 10));
        QVERIFY(!geometry->focusProxy(object));
        QCOMPARE(ints(windows()->windowGeometry(object).value()), Ints({100, 50, 300, 200}));
        // The frame lies around the client area.
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(98, 48));
    }

    void notToplevelOrGone()
    {
        QWindow parent;
        QWindow child(&parent);
        child.setGeometry(10, 10, 50, 50);
        const SharedPtr<Object> inner = wrapQObject(&child);
        const QString nested = QStringLiteral("Cannot replay window interaction on non-toplevel object of type QWindow");
        QCOMPARE(failuresOf(windows(), inner), QStringList(10, nested));
        QCOMPARE(child.geometry(), QRect(10, 10, 50, 50));

        // Only a filed wrapper learns that its window went.
        auto *gone = new QWindow;
        const SharedPtr<Object> dead = wrapAndRegisterQObject(gone);
        delete gone;
        QCOMPARE(failuresOf(windows(), dead),
                 QStringList(10, QStringLiteral("Cannot interact with null object of type QWindow")));
    }

    void moveAndResizeTheClientArea()
    {
        QWindow window;
        window.setGeometry(100, 50, 300, 200);
        const SharedPtr<Object> object = wrapQObject(&window);
        QVERIFY(!windows()->moveWindowTo(object, -100, 50).isError());
        QCOMPARE(window.geometry(), QRect(-100, 50, 300, 200));
        QVERIFY(!windows()->resizeWindowTo(object, 640, 480).isError());
        QCOMPARE(window.geometry(), QRect(-100, 50, 640, 480));
    }

    void focusRequests()
    {
        QWindow refusing;
        refusing.setFlags(refusing.flags() | Qt::WindowDoesNotAcceptFocus);
        refusing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&refusing));
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const SharedPtr<Object> object = wrapQObject(&window);
        QVERIFY(!windows()->setFocusedWindow(object).isError());
        QCOMPARE(QGuiApplication::focusWindow(), &window);

        // Done without asking: the focus stays where it was.
        QVERIFY(!windows()->setFocusedWindow(wrapQObject(&refusing)).isError());
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), &window);
        // Already focused: done at once.
        QVERIFY(!windows()->setFocusedWindow(object).isError());
        const FunctionCallResult<SharedPtr<Object>> focused = windows()->focusedWindow();
        QVERIFY(!focused.isError());
        QCOMPARE(focused.value()->data(), static_cast<void *>(&window));
    }

    // A window the window system never activates fails once the wait is
    // over; the wait is shortened here.
    void focusThatNeverComes()
    {
        QWindow window;
        const SharedPtr<Object> object = wrapQObject(&window);
        QCOMPARE(QWindowWindowInteractionDelegate::focusWaitMs(), 5000);
        QWindowWindowInteractionDelegate::setFocusWaitMs(200);
        const FunctionCallResult<void> result = windows()->setFocusedWindow(object);
        QWindowWindowInteractionDelegate::setFocusWaitMs(5000);
        QCOMPARE(result.errorMessage(), QStringLiteral("Could not set focus on toplevel window"));
    }

    // A widget's window is the widget delegate's to report.
    void widgetWindowFocusIsNoWindow()
    {
        QWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        QVERIFY(QGuiApplication::focusWindow());
        const FunctionCallResult<SharedPtr<Object>> fromWindows = windows()->focusedWindow();
        QVERIFY(!fromWindows.isError());
        QVERIFY(!fromWindows.value());
        const FunctionCallResult<SharedPtr<Object>> fromWidgets = widgets()->focusedWindow();
        QCOMPARE(fromWidgets.value()->data(), static_cast<void *>(&widget));
    }

    void noActiveWindow()
    {
        QVERIFY(!QApplication::activeWindow());
        const FunctionCallResult<SharedPtr<Object>> focused = widgets()->focusedWindow();
        QVERIFY(!focused.isError());
        QVERIFY(!focused.value());
    }

    void widgetWindowOperations()
    {
        QWidget window;
        QLabel child(QStringLiteral("child"), &window);
        window.setGeometry(40, 30, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(failuresOf(widgets(), wrapQObject(&child)),
                 QStringList(10, QStringLiteral("Cannot replay window interaction on non-toplevel object of type "
                                                "QLabel")));

        const SharedPtr<Object> object = wrapQObject(&window);
        QVERIFY(!widgets()->moveWindowTo(object, 100, 50).isError());
        QCOMPARE(window.geometry(), QRect(100, 50, 200, 100));
        QVERIFY(window.frameGeometry().top() < 50 && window.frameGeometry().left() < 100);
        QVERIFY(!widgets()->resizeWindowTo(object, 320, 240).isError());
        QCOMPARE(ints(widgets()->windowGeometry(object).value()), Ints({100, 50, 320, 240}));

        QVERIFY(!widgets()->maximizeWindow(object).isError());
        QTRY_COMPARE(window.geometry(), QRect(2, 2, 796, 796));
        QVERIFY(!widgets()->restoreWindow(object).isError());
        QTRY_VERIFY(!window.isMaximized());
        QVERIFY(!widgets()->closeWindow(object).isError());
        QVERIFY(!window.isVisible());

        auto *gone = new QWidget;
        const SharedPtr<Object> dead = wrapAndRegisterQObject(gone);
        delete gone;
        QCOMPARE(failuresOf(widgets(), dead),
                 QStringList(10, QStringLiteral("Cannot interact with null object of type QWidget")));
    }

    // A close the widget refuses still counts as done.
    void refusedCloseSucceeds()
    {
        struct Stubborn : QWidget
        {
            void closeEvent(QCloseEvent *event) override { event->ignore(); }
        } widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(!widgets()->closeWindow(wrapQObject(&widget)).isError());
        QVERIFY(widget.isVisible());
    }

    void widgetBounds()
    {
        QWidget window;
        QLabel child(QStringLiteral("child"), &window);
        window.setGeometry(100, 80, 200, 100);
        child.setGeometry(10, 20, 60, 30);
        const SharedPtr<Object> object = wrapQObject(&child);
        GeometryDelegate *geometry = geometryOf("QWidget");
        QCOMPARE(ints(geometry->globalBounds(object)), InvalidRect);
        QCOMPARE(ints(geometry->relativeToNative(object, 1, 1)), InvalidPoint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint origin = child.mapToGlobal(QPoint(0, 0));
        QCOMPARE(origin, QPoint(110, 100));
        QCOMPARE(ints(geometry->globalBounds(object)), Ints({110, 100, 60, 30, -1}));
        QCOMPARE(ints(geometry->nativeGlobalBounds(object)), Ints({110, 100, 60, 30, -1}));
        QCOMPARE(ints(geometry->relativeToNative(object, 5, 6)), Ints({1, 115, 106, -1}));
        QCOMPARE(ints(geometry->relativeToGlobal(object, 5, 6)), Ints({1, 115, 106, -1}));
        QVERIFY(!geometry->childAt(object, 5, 5));
        QCOMPARE(geometry->focusProxy(object)->data(), static_cast<void *>(&child));
    }

    // Turned a quarter, a 60 by 20 widget covers 20 by 60 of the view.
    void rotatedProxyInAView()
    {
        QGraphicsScene scene(0, 0, 300, 300);
        QGraphicsView view(&scene);
        view.setGeometry(50, 60, 400, 400);
        auto *label = new QLabel(QStringLiteral("turned"));
        label->resize(60, 20);
        QGraphicsProxyWidget *proxy = scene.addWidget(label);
        proxy->setPos(100, 100);
        proxy->setRotation(90);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const ViewGeometry inView = localToViewGeometry(wrapQObject(label), QPoint(0, 0));
        QCOMPARE(inView.view, &view);
        QCOMPARE(inView.rect.size(), QSize(20, 60));
        const Rect<> bounds = geometryOf("QWidget")->globalBounds(wrapQObject(label));
        const QPoint expected = view.mapToGlobal(inView.rect.topLeft());
        QCOMPARE(ints(bounds), Ints({expected.x(), expected.y(), 20, 60, -1}));
    }

    void proxyWithoutAView()
    {
        QGraphicsScene scene;
        auto *label = new QLabel(QStringLiteral("unseen"));
        label->resize(60, 20);
        QGraphicsProxyWidget *proxy = scene.addWidget(label);
        proxy->setRotation(90);
        QVERIFY(label->isVisible());
        const SharedPtr<Object> object = wrapQObject(label);
        const ViewGeometry inView = localToViewGeometry(object, QPoint(0, 0));
        QVERIFY(inView.view != static_cast<QObject *>(proxy));
        const QPoint origin = label->mapToGlobal(QPoint(0, 0));
        QCOMPARE(ints(geometryOf("QWidget")->globalBounds(object)), Ints({origin.x(), origin.y(), 60, 20, -1}));
    }

    // As the runner drives it: a top-level widget moved, then measured.
    void runnerMovesAWidget()
    {
        TestSupport::HookTestSeam seam;
        TestSupport::RunnerGlobalCall runner(seam);
        QWidget window;
        window.setGeometry(10, 10, 250, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int id = runner.object(wrapQObject(&window));
        runner.call(QStringLiteral("_wexel_window_moveto"), {id, runner.integer(120), runner.integer(-30)},
                    QStringLiteral("QWidget"));
        QCOMPARE(runner.lastError(), QString());
        const QVariant rectangle =
            runner.call(QStringLiteral("_wexel_window_geometry_get"), {id}, QStringLiteral("QWidget"));
        QCOMPARE(runner.ints(rectangle, {"x", "y", "width", "height"}), Ints({120, -30, 250, 150}));
    }
};

QTEST_MAIN(tst_WindowDelegates)
#include "tst_windowdelegates.moc"
