#include "extensionmanager.h"
#include "qpanativeinterface.h"
#include "qpaplatformplugin.h"
#include "injectedwindow.h"
#include "qthookfixture.h"
#include "binarystream.h"

#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

class ErrorListener : public ResponseListener<BinaryStream *>
{
public:
    QString text;
    void response(FunctionCallResult<BinaryStream *> result) override
    {
        delete result.value();
        text = result.errorMessage();
    }
};

// A full-screen widget with a known colour.
class FilledWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::green); }
};

// What an extension grabs of the desktop while a test offers it.
bool s_extensionOffersDesktop = false;

bool extensionDesktopImage(QImage *image, double *scale)
{
    if (!s_extensionOffersDesktop)
        return false;
    *image = QImage(30, 10, QImage::Format_RGB32);
    image->fill(Qt::red);
    *scale = 2.0;
    return true;
}

} // namespace

// Input injected into Qt's window-system queue, on the offscreen platform.
class tst_QPAPlatformPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unsupportedButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("NoButton") << int(MouseButton::NoButton);
        QTest::newRow("Wheel") << int(MouseButton::Wheel);
        QTest::newRow("Left and Right") << int(MouseButton::LeftButton | MouseButton::RightButton);
    }

    void unsupportedButtons()
    {
        QFETCH(int, button);
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        QVERIFY(!native.pointerButton(MouseButton::LeftButton, true, NativePoint(150, 150, -1), 1).isError());
        window->events.clear();
        const FunctionCallResult<void> result =
            native.pointerButton(MouseButton::Value(button), true, NativePoint(150, 150, -1), 1);
        QCOMPARE(result.errorMessage(), QStringLiteral("Unsupported mouse button value: %1").arg(button));
        QCOMPARE(native.heldButtons(), Qt::MouseButtons(Qt::LeftButton));
        QCOMPARE(window->events, QStringList());
        QVERIFY(!native.pointerButton(MouseButton::LeftButton, false, NativePoint(150, 150, -1), 1).isError());
    }

    // Presses hold their buttons until released, and moves carry them.
    void heldButtons()
    {
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        window->events.clear();
        QVERIFY(!native.pointerButton(MouseButton::LeftButton, true, NativePoint(110, 120, -1), 1).isError());
        QVERIFY(!native.pointerMove(NativePoint(130, 120, -1)).isError());
        QVERIFY(!native.pointerButton(MouseButton::SecondaryButton, true, NativePoint(130, 120, -1), 1).isError());
        QVERIFY(!native.pointerButton(MouseButton::PrimaryButton, false, NativePoint(130, 120, -1), 1).isError());
        QCOMPARE(native.heldButtons(), Qt::MouseButtons(Qt::RightButton));
        QVERIFY(!native.pointerButton(MouseButton::RightButton, false, 1).isError());
        QCOMPARE(native.heldButtons(), Qt::MouseButtons());
        QCOMPARE(window->events, QStringList({"press 10,20 button 1 held 1", "move 30,20 held 1",
                                                            "press 30,20 button 2 held 3",
                                                            "release 30,20 button 1 held 2",
                                                            "release 30,20 button 2 held 0"}));
        QCOMPARE(native.pointerPosition().value().x, 130);
        QCOMPARE(QCursor::pos(), QPoint(130, 120));
    }

    // Copies share the held buttons, and a copy on another thread only
    // queues its input for the GUI thread.
    void copiesShareButtons()
    {
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        window->events.clear();
        const std::unique_ptr<NativeInterface> copy(native.threadSafeCopy());
        QVERIFY(!native.pointerButton(MouseButton::LeftButton, true, NativePoint(150, 150, -1), 1).isError());
        QCOMPARE(static_cast<QPANativeInterface *>(copy.get())->heldButtons(), Qt::MouseButtons(Qt::LeftButton));
        std::unique_ptr<QThread> worker(QThread::create([&copy] {
            copy->pointerMove(NativePoint(160, 150, -1));
            copy->pointerButton(MouseButton::LeftButton, false, NativePoint(160, 150, -1), 1);
        }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QCOMPARE(native.heldButtons(), Qt::MouseButtons());
        QTRY_COMPARE(window->events, QStringList({"press 50,50 button 1 held 1", "move 60,50 held 1",
                                                                "release 60,50 button 1 held 0"}));
    }

    void wheel_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("event");
        QTest::newRow("one notch") << 1 << "wheel 0,120";
        QTest::newRow("two back") << -2 << "wheel 0,-240";
    }

    void wheel()
    {
        QFETCH(int, steps);
        QFETCH(QString, event);
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        QVERIFY(!native.pointerWarp(NativePoint(150, 150, -1)).isError());
        window->events.clear();
        QVERIFY(!native.wheelRoll(steps).isError());
        QCOMPARE(window->events, QStringList{event});
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("a") << "a" << QString() << QStringList({"key 61 a", "keyup 61 a"});
        QTest::newRow("A") << "A" << QString() << QStringList({"key 41 A", "keyup 41 A"});
        QTest::newRow("Return") << "Return" << QString()
                                << QStringList({"key " + QString::number(Qt::Key_Return, 16) + " ",
                                                "keyup " + QString::number(Qt::Key_Return, 16) + " "});
        QTest::newRow("F5") << "F5" << QString()
                            << QStringList({"key " + QString::number(Qt::Key_F5, 16) + " ",
                                            "keyup " + QString::number(Qt::Key_F5, 16) + " "});
        QTest::newRow("unknown") << "NoSuchKey" << "Failed translating key code 'NoSuchKey'" << QStringList();
        QTest::newRow("empty") << "" << "Single character or special key expected" << QStringList();
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, error);
        QFETCH(QStringList, events);
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        window->events.clear();
        QCOMPARE(native.keyboardPressRelease(key, true).errorMessage(), error);
        QCOMPARE(native.keyboardPressRelease(key, false).errorMessage(), error);
        QCOMPARE(window->events, events);
        QCOMPARE(native.isValidSpecialKey(key), error.isEmpty());
    }

    // The pointer circles around the press point so that Qt sees a drag
    // start, and ends on the press point.
    void dragStart_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("farthest");
        QTest::newRow("1") << 1 << 10 << "move 50,49 held 1";
        QTest::newRow("9") << 9 << 20 << "move 50,41 held 1";
    }

    void dragStart()
    {
        QFETCH(int, factor);
        QFETCH(int, moves);
        QFETCH(QString, farthest);
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        window->events.clear();
        QVERIFY(!native.pointerDragAndDropBegin(NativePoint(150, 150, -1), MouseButton::LeftButton, factor).isError());
        const QStringList events = window->events;
        QCOMPARE(events.size(), moves + 1);
        QCOMPARE(events.first(), QStringLiteral("press 50,50 button 1 held 1"));
        QCOMPARE(events.last(), QStringLiteral("move 50,50 held 1"));
        QVERIFY2(events.contains(farthest), qPrintable(events.join(QLatin1Char('\n'))));
        QCOMPARE(native.heldButtons(), Qt::MouseButtons(Qt::LeftButton));
        QVERIFY(!native.pointerDragAndDropEnd(NativePoint(), MouseButton::LeftButton, 0, false).isError());
        QCOMPARE(window->events.last(), QStringLiteral("release 50,50 button 1 held 0"));
    }

    // The glide lands on the target, releases, and only then reports the
    // modifiers it cannot press.
    void dropWithModifiers()
    {
        QPANativeInterface native;
        const auto window = showInjectedWindow();
        QVERIFY(window);
        QVERIFY(!native.pointerButton(MouseButton::LeftButton, true, NativePoint(110, 110, -1), 1).isError());
        window->events.clear();
        const FunctionCallResult<void> dropped =
            native.pointerDragAndDropEnd(NativePoint(150, 130, -1), MouseButton::LeftButton, 0x1, true);
        QCOMPARE(dropped.errorMessage(), QStringLiteral("Modifier key API not supported on QPA yet"));
        const QStringList events = window->events;
        QCOMPARE(events.size(), 21);
        QCOMPARE(events.at(0), QStringLiteral("move 12,11 held 1"));
        QCOMPARE(events.at(19), QStringLiteral("move 50,30 held 1"));
        QCOMPARE(events.at(20), QStringLiteral("release 50,30 button 1 held 0"));
        QCOMPARE(native.heldButtons(), Qt::MouseButtons());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        QTest::newRow("keyCode") << "keyCode"
                                 << "Wexel was configured without xkbcommon support; QPA-based keyboard input is "
                                    "not available.";
        QTest::newRow("typeCharacter") << "typeCharacter" << "Character typing not supported on QPA yet";
        QTest::newRow("modifiers") << "pressReleaseModifiers" << "Modifier key API not supported on QPA yet";
        QTest::newRow("charToKeyStroke") << "charToKeyStroke"
                                         << "Keyboary layout translation not supported on QPA yet";
        QTest::newRow("touch") << "touch" << "Touch events are not supported by the QPA native interface yet";
        QTest::newRow("tap") << "tap" << "Touch events are not supported by the QPA native interface yet";
        QTest::newRow("touchAndDrag") << "touchAndDrag"
                                      << "Touch events are not supported by the QPA native interface yet";
        QTest::newRow("sendTextToWindow") << "sendTextToWindow"
                                          << "Sending text to a window is not supported by the QPA native "
                                             "interface yet";
        QTest::newRow("sendKeyEventToFocusWindow") << "sendKeyEventToFocusWindow"
                                                   << "Sending text to a window is not supported by the QPA native "
                                                      "interface yet";
        QTest::newRow("sendKeys") << "sendKeys" << "Send keys is not supported by the QPA native interface yet";
        QTest::newRow("recordScreen") << "recordScreen" << "Video streaming is not supported on current platform yet";
    }

    void refusals()
    {
        QFETCH(QString, operation);
        QFETCH(QString, error);
        QPANativeInterface native;
        const NativePoint point(10, 10, -1);
        QString answer;
        if (operation == "keyCode")
            answer = native.keyCode(38, 0, NativeKeyCodeSet(0), true).errorMessage();
        else if (operation == "typeCharacter")
            answer = native.typeCharacter(QLatin1Char('a'), 0).errorMessage();
        else if (operation == "pressReleaseModifiers")
            answer = native.pressReleaseModifiers(0x2, true).errorMessage();
        else if (operation == "charToKeyStroke")
            answer = native.charToKeyStroke(QLatin1Char('a'), false).errorMessage();
        else if (operation == "touch")
            answer = native.touch(TouchType::TouchPress, point, 0, 0).errorMessage();
        else if (operation == "tap")
            answer = native.tap(point, 0).errorMessage();
        else if (operation == "touchAndDrag")
            answer = native.touchAndDrag(point, NativePoint(20, 20, -1), 0).errorMessage();
        else if (operation == "sendTextToWindow")
            answer = native.sendTextToWindow("window", "text").errorMessage();
        else if (operation == "sendKeyEventToFocusWindow")
            answer = native.sendKeyEventToFocusWindow("text").errorMessage();
        else if (operation == "sendKeys")
            answer = native.sendKeys("text", true).errorMessage();
        else if (operation == "recordScreen") {
            ErrorListener listener;
            native.recordScreen(1, {}, &listener);
            answer = listener.text;
        }
        QCOMPARE(answer, error);
        QVERIFY(!native.pressReleaseModifiers(0, true).isError());
        QVERIFY(!native.isModifierPressed(NativeInterface::ShiftKey));
        QCOMPARE(native.getCapabilities(), QStringList());
    }

    void clipboard()
    {
        QPANativeInterface native;
        QVERIFY(!native.setClipboardText(QStringLiteral("ça va")).isError());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ça va"));
        QGuiApplication::clipboard()->setText(QStringLiteral("from Qt"));
        QCOMPARE(native.getClipboardText().value(), QStringLiteral("from Qt"));
    }

    // The primary screen's grab, turned by the configured rotation.
    void rotation_data()
    {
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QSize>("size");
        QTest::newRow("0") << 0 << QSize(40, 20);
        QTest::newRow("90") << 90 << QSize(20, 40);
        QTest::newRow("450") << 450 << QSize(20, 40);
        QTest::newRow("45") << 45 << QSize(40, 20);
        QTest::newRow("180") << 180 << QSize(40, 20);
    }

    void rotation()
    {
        QFETCH(int, degrees);
        QFETCH(QSize, size);
        QtHookFixture fixture(QByteArrayLiteral("[General]\nDisplayRotation = ") + QByteArray::number(degrees) + "\n");
        QPANativeInterface native;
        const FunctionCallResult<Screenshot> shot = native.desktopScreenshot(NativeRect(0, 0, 40, 20), 0);
        QVERIFY2(!shot.isError(), qPrintable(shot.errorMessage()));
        QCOMPARE(shot.value().image().size(), size);
    }

    // The alternative grab paints the full-screen widget; without one it fails.
    void alternativeScreenshooter()
    {
        QtHookFixture fixture(QByteArrayLiteral("[General]\nEnableAlternativeScreenshooter = true\n"));
        QVERIFY(fixture.application().wrapperConfig()->enableAlternativeScreenshooter());
        QPANativeInterface native;
        const FunctionCallResult<Screenshot> none = native.desktopScreenshot(NativeRect(0, 0, 40, 20), 0);
        QCOMPARE(none.errorMessage(), QStringLiteral("Grabbing desktop screenshot has failed"));

        FilledWidget widget;
        widget.setGeometry(QGuiApplication::primaryScreen()->geometry());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const FunctionCallResult<Screenshot> shot = native.desktopScreenshot(NativeRect(0, 0, 40, 20), 0);
        QVERIFY2(!shot.isError(), qPrintable(shot.errorMessage()));
        const QImage image = shot.value().image();
        QCOMPARE(image.size(), QGuiApplication::primaryScreen()->geometry().size());
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::green));
    }

    // With no full-screen widget to paint, an extension's grab is taken,
    // at its own scale.
    void extensionGrabsTheDesktop()
    {
        QtHookFixture fixture(QByteArrayLiteral("[General]\nEnableAlternativeScreenshooter = true\n"));
        ExtensionManager::self()->registerDesktopImage(&extensionDesktopImage);
        QPANativeInterface native;
        s_extensionOffersDesktop = true;
        const FunctionCallResult<Screenshot> shot = native.desktopScreenshot(NativeRect(0, 0, 40, 20), 0);
        s_extensionOffersDesktop = false;
        QVERIFY2(!shot.isError(), qPrintable(shot.errorMessage()));
        QCOMPARE(shot.value().image().size(), QSize(30, 10));
        QCOMPARE(shot.value().image().pixelColor(3, 3), QColor(Qt::red));
        QCOMPARE(shot.value().imageToNative(QPoint(30, 10)), QPoint(15, 5));
    }

    // The default click of the interface presses a real button.
    void clickReachesWidget()
    {
        QPANativeInterface native;
        QPushButton button(QStringLiteral("Press"));
        button.setGeometry(300, 300, 80, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&clicks] { ++clicks; });
        QVERIFY(!native.pointerClick(MouseButton::LeftButton, NativePoint(340, 315, -1), 0, 1).isError());
        QCOMPARE(clicks, 1);
    }

    void plugin()
    {
        QPAPlatformPlugin plugin;
        QCOMPARE(plugin.name(), QStringLiteral("qpa"));
        QVERIFY(plugin.nativeInterface());
        WidgetHighlighter *highlighter = plugin.widgetHighlighter();
        QVERIFY(highlighter);
        QCOMPARE(plugin.widgetHighlighter(), highlighter);
        const FunctionCallResult<WindowManager *> manager = plugin.windowManager();
        QVERIFY(!manager.isError());
        QVERIFY(!manager.value());
    }
};

QTEST_MAIN(tst_QPAPlatformPlugin)
#include "tst_qpaplatformplugin.moc"
