/*
 * Checks which platform plug-in createPlatformPlugin() chooses for a platform name, and what the
 * input fallback built on Qt does with pointer and key input. A process has one platform, one kind
 * of application and one set of registered delegates, so the binary starts itself again with
 * environment variables as switches. The parent's functions launch such children and look for the
 * expected totals in their output; the functions ending in Child do the checks there and skip
 * elsewhere. main() picks the application class and init() registers the wrapped classes before a
 * function runs. The input tests share one pattern: show the injected window, call the interface,
 * then wait for the window's event log to match.
 */
#include "createplatformplugin.h"
#include "delegatefactory.h"
#include "injectedwindow.h"
#include "nativeinterface.h"
#include "platformplugin.h"
#include "qguiprivateheaders.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qthookfixture.h"
#include "qtnativeinterface.h"
#include "qtplatformplugin.h"
#include "qwindowinteractiondelegate.h"
#include "selfchild.h"
#include "windowgeometrydelegate.h"
#include "xcbchild.h"

#include <QtCore/QProcessEnvironment>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Set in the children that run on another platform or application.
const char *const ChildMarker = "WEXEL_TEST_PLATFORM_CHILD";
// Set in the child that runs without a GUI application.
const char *const TerminalMarker = "WEXEL_TEST_TERMINAL_CHILD";
// "none" or "geometry": the delegates a child registers for QWindow.
const char *const DelegatesVariable = "WEXEL_TEST_WINDOW_DELEGATES";

// Handed to the interfaces built directly in these tests. A refusal that compares equal to it
// shows that the interface passes on the text given to its constructor, not one of its own.
const QString Reason = QStringLiteral("no native input here");

// Qt Test calls init(), and so this, before each function and each data row of one process. The
// work therefore goes through registerOnce() and must not be done here directly.
void registerClasses()
{
    QtHookFixture::registerOnce([] {
        QtClass::wrapClass(&QObject::staticMetaObject);
        QtClass::wrapClass(&QWindow::staticMetaObject);
        QtClass::wrapClass(&QWidget::staticMetaObject);
        // The variable is unset except in the children of missingDelegates(). qgetenv() then gives
        // an empty array, which matches neither word, so both delegates are added.
        const QByteArray delegates = qgetenv(DelegatesVariable);
        if (delegates == "none")
            return;
        // Geometry is what lets a point be matched to a window. With "none" the search finds
        // nothing; with "geometry" it finds the window, and the operation fails one step later for
        // want of an interaction delegate.
        DelegateFactory::self()->addDelegate(new WindowGeometryDelegate);
        if (delegates != "geometry")
            addQWindowInteractionDelegate();
    });
}

// The reason a plug-in's interface gives for what it cannot do; empty when
// it can.
QString reasonOf(PlatformPlugin *plugin)
{
    // A warp serves as the probe because the rows of choice() expect the "qpa" plug-in to accept
    // it and the "qt" one to refuse it with its reason.
    return plugin->nativeInterface()->pointerWarp(NativePoint(1, 1, -1)).errorMessage();
}

// Only the presence of the marker counts, not its value. The parent's functions skip when it is
// set and the child's functions skip when it is not, so a run of the whole binary passes through
// both kinds.
bool isChild()
{
    return qEnvironmentVariableIsSet(ChildMarker);
}

} // namespace

// Which plug-in each platform gets, and the Qt fallback's input.
class tst_QtPlatformPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The terminal child has a plain QCoreApplication and asks only for its plug-in, so the
        // window and widget classes are not registered there.
        if (!qEnvironmentVariableIsSet(TerminalMarker))
            registerClasses();
    }

    // Puts back the name that choice() replaced through the seam, so that the next function sees
    // the platform Qt really runs on. It has to be done here because a failing QCOMPARE leaves the
    // test function early.
    void cleanup()
    {
        // The cast gives null in the terminal child, where no GUI platform name exists to restore.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            WindowSystemSeam::setPlatformName(QGuiApplication::platformName());
    }

    // By the platform's name as Qt reports it.
    void choice_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("reason");
        const QString xlib = QStringLiteral("Native functions not supported: Wexel compiled without Xlib support");
        // The placeholder takes the platform's name as it was given, so "Minimal" keeps its
        // capital in the message although the choice itself ignores case.
        const QString unsupported = QStringLiteral("Native functions are not supported on QPA platform '%1'");
        const QString wayland = QStringLiteral("Platform plugin 'wayland' was not linked into the executable");
        QTest::newRow("xcb") << "xcb" << "qt" << xlib;
        QTest::newRow("XCB") << "XCB" << "qt" << xlib;
        // These names double as row names. The expected reason is a null string, and QString's
        // comparison treats null and empty as equal, so a result without an error matches.
        for (const char *qpa : {"eglfs", "linuxfb", "bsdfb", "directfb", "offscreen", "vnc", "openwfd", "android",
                                "kosfb"})
            QTest::newRow(qpa) << qpa << "qpa" << QString();
        // Names are matched by their beginning: "eglfs_kms" starts with "eglfs" and gets "qpa",
        // while "myvnc" below merely contains "vnc" and falls to "qt".
        QTest::newRow("eglfs longer") << "eglfs_kms" << "qpa" << QString();
        QTest::newRow("EGLFS") << "EGLFS" << "qpa" << QString();
        QTest::newRow("minimal") << "minimal" << "qt" << unsupported.arg("minimal");
        QTest::newRow("Minimal") << "Minimal" << "qt" << unsupported.arg("Minimal");
        QTest::newRow("prefix inside") << "myvnc" << "qt" << unsupported.arg("myvnc");
        // Both wayland names give the same message, which names the plug-in 'wayland' and not the
        // platform "wayland-egl".
        QTest::newRow("wayland") << "wayland" << "qt" << wayland;
        QTest::newRow("wayland-egl") << "wayland-egl" << "qt" << wayland;
    }

    void choice()
    {
        QFETCH(QString, platform);
        QFETCH(QString, plugin);
        QFETCH(QString, reason);
        // The name has to be replaced before createPlatformPlugin() runs, since the choice is made
        // in that call.
        WindowSystemSeam::setPlatformName(platform);
        const std::unique_ptr<PlatformPlugin> chosen(createPlatformPlugin());
        QCOMPARE(chosen->name(), plugin);
        QCOMPARE(reasonOf(chosen.get()), reason);
        // A highlighter is required of the plug-in in each row, those that refuse native input
        // included.
        QVERIFY(chosen->widgetHighlighter());
    }

    // The platforms themselves, each in a process of its own.
    void realPlatforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("function");
        QTest::newRow("offscreen") << "offscreen" << "offscreenChild";
        QTest::newRow("minimal") << "minimal" << "minimalChild";
        // This row names a platform too, but main() makes no GUI application for the terminal
        // child, so the value plays no part in what terminalChild() checks.
        QTest::newRow("terminal") << "offscreen" << "terminalChild";
    }

    void realPlatforms()
    {
        QFETCH(QString, platform);
        QFETCH(QString, function);
        // Keeps a child from starting children in its turn.
        if (isChild())
            QSKIP("runs in the parent");
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // The terminal marker comes on top of the child marker: main() reads it to choose
        // QCoreApplication, and init() reads it to leave out the registration.
        if (function == QLatin1String("terminalChild"))
            extra.insert(QString::fromLatin1(TerminalMarker), QStringLiteral("1"));
        const QByteArray output = TestSupport::runSelfChild(ChildMarker, {function}, extra);
        // Qt Test counts initTestCase and cleanupTestCase as passes, so one passing function makes
        // three. A child that skipped its function would report two passed and one skipped, and
        // would fail this check.
        QVERIFY2(output.contains("Totals: 3 passed, 0 failed"), output.constData());
    }

    // Here the name comes from the platform Qt has loaded, not from the seam, so this confirms the
    // "offscreen" row of choice() against the real thing.
    void offscreenChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        const std::unique_ptr<PlatformPlugin> plugin(createPlatformPlugin());
        QCOMPARE(plugin->name(), QStringLiteral("qpa"));
        QCOMPARE(reasonOf(plugin.get()), QString());
    }

    void minimalChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        // Makes sure that the platform variable took effect; otherwise the comparisons below would
        // say nothing about "minimal".
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("minimal"));
        // Declared before the plug-in and therefore destroyed after it, so the fixture's
        // application is there for as long as the plug-in exists.
        QtHookFixture fixture;
        const std::unique_ptr<PlatformPlugin> plugin(createPlatformPlugin());
        QCOMPARE(plugin->name(), QStringLiteral("qt"));
        QCOMPARE(reasonOf(plugin.get()), QStringLiteral("Native functions are not supported on QPA platform 'minimal'"));
    }

    void terminalChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        // Confirms that main() took the branch for terminals. With a QApplication the factory
        // would choose by platform name and the "null" plug-in would not be the expected answer.
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        const std::unique_ptr<PlatformPlugin> plugin(createPlatformPlugin());
        QCOMPARE(plugin->name(), QStringLiteral("null"));
        QCOMPARE(reasonOf(plugin.get()), QStringLiteral("Not supported in terminal applications"));
    }

    // On a real X server: the "qt" plug-in, whose input reaches the window
    // under the point and the focus window.
    void xcb()
    {
        if (isChild())
            QSKIP("runs in the parent");
        const XcbChildRun run = runOnXvfb(ChildMarker, {QStringLiteral("xcbChild")}, 3);
        // The run has three outcomes: skipped, with the message as the reason; failed, with a
        // message to show; and passed, with an empty message.
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    void xcbChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QtHookFixture fixture;
        const std::unique_ptr<PlatformPlugin> plugin(createPlatformPlugin());
        QCOMPARE(plugin->name(), QStringLiteral("qt"));
        QCOMPARE(reasonOf(plugin.get()),
                 QStringLiteral("Native functions not supported: Wexel compiled without Xlib support"));
        const auto window = showInjectedWindow();
        QVERIFY(window);
        NativeInterface *native = plugin->nativeInterface();
        // The position is asked of the window because a real X server takes part in placing it;
        // the fixed point (150, 150) of the other tests is not relied on here.
        const QPoint global = window->mapToGlobal(QPoint(50, 50));
        const NativePoint point(global.x(), global.y(), -1);
        // Each step is a replay of its own, so each is waited for.
        QVERIFY(!native->pointerButton(MouseButton::LeftButton, true, point, 1).isError());
        // The log grows from step to step, so the comparison after the release expects the press
        // as well. "held" is the button state at the event: 1 while the left button is down, 0
        // once it is released.
        QTRY_COMPARE(window->events, QStringList{"press 50,50 button 1 held 1"});
        QVERIFY(!native->pointerButton(MouseButton::LeftButton, false, point, 1).isError());
        QTRY_COMPARE(window->events,
                     QStringList({"press 50,50 button 1 held 1", "release 50,50 button 1 held 0"}));
        // The key comparison below expects the whole log, so the pointer events have to go first.
        window->events.clear();
        QVERIFY(!native->keyboardPressRelease(QStringLiteral("A"), true).isError());
        QVERIFY(!native->keyboardPressRelease(QStringLiteral("A"), false).isError());
        // Codes are hexadecimal: 41 is Qt::Key_A and 2000000 is Qt::ShiftModifier. The capital
        // letter alone brings Shift with it on the press, and the release shows none.
        QTRY_COMPARE(window->events, QStringList({"key 41 A mod 2000000", "keyup 41 A"}));
    }

    // Pointer input goes to the object under the point through its delegate.
    void pointer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("overWindow");
        QTest::addColumn<bool>("validPoint");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("events");
        // The two texts differ by operation: single presses speak of using a mouse button, while
        // clicks, double clicks and taps speak of clicking.
        const QString noCoordinatesButton =
            QStringLiteral("Fallback wrapper cannot use mouse button without either object or coordinates");
        const QString noCoordinatesClick =
            QStringLiteral("Fallback wrapper cannot click without either object or coordinates");
        const QString noObject = QStringLiteral("No object found at the specified position");
        QTest::newRow("press NoButton is left") << "press" << 0 << true << true << QString()
                                                << QStringList{"press 50,50 button 1 held 1"};
        // Buttons are given in the hook's numbering and logged in Qt's, so the hook's 4 arrives as
        // 2, Qt::RightButton. In the row above, 0 arrives as the left button.
        QTest::newRow("press right") << "press" << 4 << true << true << QString()
                                     << QStringList{"press 50,50 button 2 held 2"};
        // A button without a Qt counterpart is refused with its number in the text, and no event
        // may reach the window.
        QTest::newRow("press Wheel") << "press" << 8 << true << true << "Invalid button 8" << QStringList();
        QTest::newRow("press no point") << "press" << 1 << true << false << noCoordinatesButton << QStringList();
        QTest::newRow("press nothing there") << "press" << 1 << false << true << noObject << QStringList();
        QTest::newRow("pointerPress no point") << "pointerPress" << 1 << true << false << noCoordinatesButton
                                               << QStringList();
        QTest::newRow("pointerPress nothing there") << "pointerPress" << 1 << false << true << noObject
                                                    << QStringList();
        QTest::newRow("pointerPress") << "pointerPress" << 1 << true << true << QString()
                                      << QStringList{"press 50,50 button 1 held 1"};
        QTest::newRow("click") << "click" << 1 << true << true << QString()
                               << QStringList({"press 50,50 button 1 held 1", "release 50,50 button 1 held 0"});
        QTest::newRow("click no point") << "click" << 1 << true << false << noCoordinatesClick << QStringList();
        QTest::newRow("click nothing there") << "click" << 1 << false << true << noObject << QStringList();
        // Five events are expected for one double click, because the second press arrives both as
        // a press and as a dblclick. The modifier 4000000 is Qt::ControlModifier in hexadecimal,
        // converted from the native mask that pointer() passes.
        QTest::newRow("double click with Control")
            << "doubleClick" << 4 << true << true << QString()
            << QStringList({"press 50,50 button 2 held 2 mod 4000000", "release 50,50 button 2 held 0 mod 4000000",
                            "press 50,50 button 2 held 2 mod 4000000", "dblclick 50,50 button 2 held 2 mod 4000000",
                            "release 50,50 button 2 held 0 mod 4000000"});
        QTest::newRow("double click no point") << "doubleClick" << 1 << true << false << noCoordinatesClick
                                               << QStringList();
        // pointer() passes no button to tap(), so the button column is a mere filler in the tap
        // rows.
        QTest::newRow("tap no point") << "tap" << 1 << true << false << noCoordinatesClick << QStringList();
        QTest::newRow("tap nothing there") << "tap" << 1 << false << true << noObject << QStringList();
    }

    void pointer()
    {
        QFETCH(QString, operation);
        QFETCH(int, button);
        QFETCH(bool, overWindow);
        QFETCH(bool, validPoint);
        QFETCH(QString, error);
        QFETCH(QStringList, events);
        QtHookFixture fixture;
        QtNativeInterface native(Reason, &fixture.application());
        const auto window = showInjectedWindow();
        QVERIFY(window);
        // So that the last row's press does not make this one a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        // An invalid point takes precedence over the window column. (150, 150) is logged as 50,50
        // inside the window, which puts the window's corner at (100, 100), and (20, 20) lies
        // outside it.
        const NativePoint point = !validPoint ? NativePoint() : overWindow ? NativePoint(150, 150, -1)
                                                                           : NativePoint(20, 20, -1);
        const auto hookButton = MouseButton::Value(button);
        // Control as the native mask has it.
        const int control = 0x2;
        FunctionCallResult<void> result;
        if (operation == QLatin1String("press"))
            result = native.pointerButton(hookButton, true, point, 1);
        else if (operation == QLatin1String("pointerPress"))
            result = native.pointerPress(hookButton, true, point, 0, 1);
        else if (operation == QLatin1String("click"))
            result = native.pointerClick(hookButton, point, 0, 1);
        else if (operation == QLatin1String("doubleClick"))
            result = native.doubleClick(hookButton, point, control);
        else
            result = native.tap(point, 0);
        // A successful result has an empty message, so this one comparison covers both the rows
        // that fail and those that work.
        QCOMPARE(result.errorMessage(), error);
        // Events arrive through the event loop after the call has returned. An immediate look at
        // the log would find it empty even if an event were on its way, hence the short wait
        // first.
        if (events.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(window->events, QStringList());
        } else {
            // The adapter's own press hands on its state, button included, as
            // the modifiers; only what reached the window is compared.
            QTRY_COMPARE(window->events.size(), events.size());
            // Compares beginnings only: an expected "press 50,50 button 1 held 1" also accepts the
            // same line with a modifier part after it.
            for (int i = 0; i < events.size(); ++i)
                QVERIFY2(window->events.at(i).startsWith(events.at(i)), qPrintable(window->events.join('\n')));
        }
    }

    // A plain window answers itself, a widget's window the widget.
    void objectAt()
    {
        QtHookFixture fixture;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        QWidget widget;
        widget.setGeometry(400, 100, 100, 100);
        widget.show();
        // The widget can be hit by position only once its window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(retrieveQObject(QtNativeInterface::objectAt(NativePoint(150, 150, -1))), window.get());
        // On the screen the point belongs to the window Qt makes for the widget; the answer has to
        // be the widget itself. (450, 150) is the middle of the 100 by 100 square at (400, 100).
        QCOMPARE(retrieveQObject(QtNativeInterface::objectAt(NativePoint(450, 150, -1))), &widget);
        QVERIFY(!QtNativeInterface::objectAt(NativePoint(20, 20, -1)));
    }

    // Keys go to the focus object; the modifiers the keys pressed carry on.
    void keys_data()
    {
        // Each key is a sign and a name: "+" presses and "-" releases, and keys() cuts the sign
        // off with mid(1). The row with a bare "+" therefore passes an empty name.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("events");
        const QString shift = QString::number(Qt::Key_Shift, 16);
        QTest::newRow("A") << QStringList{"+A", "-A"} << QString() << QStringList({"key 41 A mod 2000000", "keyup 41 A"});
        QTest::newRow("a") << QStringList{"+a", "-a"} << QString() << QStringList({"key 41 a", "keyup 41 a"});
        // The key 58 is Qt::Key_X in hexadecimal. Its text stays the small "x" that was asked for
        // although Shift is held; only the modifier shows it.
        QTest::newRow("Shift x") << QStringList{"+Shift", "+x", "-x", "-Shift"} << QString()
                                 // Qt's key event of a modifier key shows the state before the key.
                                 << QStringList({"key " + shift + " ", "key 58 x mod 2000000",
                                                 "keyup 58 x mod 2000000", "keyup " + shift + "  mod 2000000"});
        QTest::newRow("Return") << QStringList{"+Return"} << QString()
                                << QStringList{"key " + QString::number(Qt::Key_Return, 16) + " "};
        QTest::newRow("unknown") << QStringList{"+NoSuchKey"} << "Unknown or unsupported special key <NoSuchKey>"
                                 << QStringList();
        QTest::newRow("empty") << QStringList{"+"} << "Single character or special key expected" << QStringList();
    }

    void keys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, error);
        QFETCH(QStringList, events);
        QtHookFixture fixture;
        // A new interface for each row, since it remembers the modifiers of the keys it has
        // pressed.
        QtNativeInterface native(Reason, &fixture.application());
        // What earlier replays left Qt believing is held.
        QGuiPrivateHeaders::setKeyboardModifiers(Qt::NoModifier);
        const auto window = showInjectedWindow();
        QVERIFY(window);
        // Keys go to the focus object, so without this precondition a wrong log could mean no more
        // than a missing focus.
        QCOMPARE(QGuiApplication::focusObject(), window.get());
        QString answer;
        // The loop goes on after an error and keeps the last message. The rows that expect one
        // send a single key, so nothing is lost.
        for (const QString &key : keys) {
            const FunctionCallResult<void> result = native.keyboardPressRelease(key.mid(1), key.startsWith('+'));
            if (result.isError())
                answer = result.errorMessage();
        }
        QCOMPARE(answer, error);
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(window->events, events);
        // Each row has to leave no modifier behind: Shift is released again in its row, and
        // letters or Return add none.
        QCOMPARE(native.synthesizedModifiers(), Qt::KeyboardModifiers());
    }

    void noFocus()
    {
        QtHookFixture fixture;
        QtNativeInterface native(Reason, &fixture.application());
        // The window of an earlier function may give up its focus only when events are processed,
        // so this waits instead of checking at once.
        QTRY_VERIFY(!QGuiApplication::focusObject());
        QCOMPARE(native.keyboardPressRelease(QStringLiteral("a"), true).errorMessage(),
                 QStringLiteral("No object has keyboard focus"));
    }

    // The rest is refused with the reason, as is everything on a copy.
    void refusals()
    {
        QtHookFixture fixture;
        QtNativeInterface native(Reason, &fixture.application());
        QCOMPARE(native.wheelRoll(1).errorMessage(), Reason);
        QCOMPARE(native.getClipboardText().errorMessage(), Reason);
        QCOMPARE(native.touch(TouchType::TouchPress, NativePoint(1, 1, -1), 0, 0).errorMessage(), Reason);
        QCOMPARE(native.pressReleaseModifiers(0x1, true).errorMessage(), Reason);
        // An empty mask asks for nothing and succeeds, while the mask with one bit above is
        // refused.
        QVERIFY(!native.pressReleaseModifiers(0, true).isError());
        // Moving is the exception among these calls: Qt can place the cursor itself, so it works
        // without native input.
        QVERIFY(!native.pointerMove(NativePoint(33, 44, -1)).isError());
        QCOMPARE(QCursor::pos(), QPoint(33, 44));
        const std::unique_ptr<NativeInterface> copy(native.threadSafeCopy());
        // The copy is of another type and refuses even the move and the key press that the
        // original carries out through Qt.
        QVERIFY(!dynamic_cast<QtNativeInterface *>(copy.get()));
        QCOMPARE(copy->pointerMove(NativePoint(1, 1, -1)).errorMessage(), Reason);
        QCOMPARE(copy->keyboardPressRelease(QStringLiteral("a"), true).errorMessage(), Reason);

        // Made before any adapter, the adapter's own operations refuse.
        QtNativeInterface unbound(Reason, nullptr);
        const auto window = showInjectedWindow();
        QVERIFY(window);
        // The window and the point are those of the passing click in pointer(); the missing
        // application alone makes the call refuse.
        QCOMPARE(unbound.pointerClick(MouseButton::LeftButton, NativePoint(150, 150, -1), 0, 1).errorMessage(), Reason);

        QtPlatformPlugin plugin(Reason);
        QCOMPARE(plugin.name(), QStringLiteral("qt"));
        QCOMPARE(reasonOf(&plugin), Reason);
        QVERIFY(plugin.widgetHighlighter());
        // The result object exists but holds a null window manager, so it is the value that is
        // tested.
        QVERIFY(!plugin.windowManager().value());
    }

    // Without the delegates of the window's class the point has no target.
    void missingDelegates_data()
    {
        QTest::addColumn<QString>("delegates");
        QTest::addColumn<QString>("error");
        QTest::newRow("no geometry") << "none" << "No object found at the specified position";
        QTest::newRow("no interaction") << "geometry" << "No interaction delegate found for object";
    }

    void missingDelegates()
    {
        QFETCH(QString, delegates);
        QFETCH(QString, error);
        if (isChild())
            QSKIP("runs in the parent");
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(DelegatesVariable), delegates);
        // The child runs a function without data rows, so the expected text travels to it through
        // the environment.
        extra.insert(QStringLiteral("WEXEL_TEST_EXPECTED_ERROR"), error);
        const QByteArray output = TestSupport::runSelfChild(ChildMarker, {"missingDelegatesChild"}, extra);
        QVERIFY2(output.contains("Totals: 3 passed, 0 failed"), output.constData());
    }

    void missingDelegatesChild()
    {
        if (!isChild())
            QSKIP("runs in a child");
        const QString error = qEnvironmentVariable("WEXEL_TEST_EXPECTED_ERROR");
        QtHookFixture fixture;
        QtNativeInterface native(Reason, &fixture.application());
        const auto window = showInjectedWindow();
        QVERIFY(window);
        QCOMPARE(native.pointerButton(MouseButton::LeftButton, true, NativePoint(150, 150, -1), 1).errorMessage(),
                 error);
        // A second operation has to fail with the same text as the press: a click when the window
        // is not found, a tap when it is found but cannot be operated.
        if (qgetenv(DelegatesVariable) == "none")
            QCOMPARE(native.pointerClick(MouseButton::LeftButton, NativePoint(150, 150, -1), 0, 1).errorMessage(),
                     error);
        else
            QCOMPARE(native.tap(NativePoint(150, 150, -1), 0).errorMessage(), error);
    }
};

// Written out instead of using QTEST_MAIN because the application class depends on the
// environment. Each application object lives in the scope that runs the tests, so it outlasts
// qExec().
int main(int argc, char *argv[])
{
    tst_QtPlatformPlugin test;
    if (qEnvironmentVariableIsSet(TerminalMarker)) {
        QCoreApplication application(argc, argv);
        return QTest::qExec(&test, argc, argv);
    }
    QApplication application(argc, argv);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtplatformplugin.moc"
