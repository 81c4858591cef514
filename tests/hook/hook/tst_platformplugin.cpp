#include "binarystream.h"
#include "hooktestseam.h"
#include "nativeinterface.h"
#include "nullplatformplugin.h"
#include "platformplugin.h"
#include "recordingnativeinterface.h"
#include "widgethighlighter.h"

#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace Wexel;

namespace {

const QString Reason = QStringLiteral("No native input on this platform");

WaylandPluginArguments seenArguments;

FunctionCallResult<PlatformPlugin *> recordingFactory(void *arguments)
{
    seenArguments = *static_cast<WaylandPluginArguments *>(arguments);
    return FunctionCallResult<PlatformPlugin *>::success(new TestSupport::RecordingPlatformPlugin);
}

FunctionCallResult<PlatformPlugin *> failingFactory(void *)
{
    return FunctionCallResult<PlatformPlugin *>::error(QStringLiteral("Cannot connect to the display"));
}

// Takes a factory out of the registry again, so a test leaves it empty.
class RegisteredFactory
{
public:
    RegisteredFactory(const QByteArray &name, PlatformPluginFactory factory) : m_name(name)
    {
        PlatformPlugin::factories()[name] = factory;
    }
    ~RegisteredFactory() { PlatformPlugin::factories().erase(m_name); }

private:
    const QByteArray m_name;
};

template<typename T>
class Listener : public ResponseListener<T>
{
public:
    void response(FunctionCallResult<T> result) override { answers.append(result.errorMessage()); }
    QStringList answers;
};

// Counts the tool-tip updates.
class CountingHighlighter : public NullWidgetHighlighter
{
public:
    void updateToolTip() override { ++updates; }
    int updates = 0;
};

} // namespace

// The plug-in registry, the null plug-in and its highlighter.
class tst_PlatformPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notLinked_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("qt") << QByteArray("qt");
    }

    void notLinked()
    {
        QFETCH(QByteArray, name);
        const auto loaded = PlatformPlugin::load(name, nullptr);
        QCOMPARE(loaded.errorMessage(),
                 QStringLiteral("Platform plugin '%1' was not linked into the executable").arg(QString::fromUtf8(name)));
        QCOMPARE(loaded.value(), nullptr);
        QVERIFY(PlatformPlugin::factories().empty());
    }

    void wayland()
    {
        int display = 0;
        QCOMPARE(tryCreateWaylandPlatformPlugin(&display).errorMessage(),
                 QStringLiteral("Platform plugin 'wayland' was not linked into the executable"));

        {
            RegisteredFactory factory("wayland", recordingFactory);
            const auto loaded = tryCreateWaylandPlatformPlugin(&display);
            QCOMPARE(loaded.errorMessage(), QString());
            std::unique_ptr<PlatformPlugin> plugin(loaded.value());
            QCOMPARE(plugin->name(), QStringLiteral("recording"));
            QVERIFY(seenArguments.useDisplay);
            QCOMPARE(seenArguments.display, static_cast<void *>(&display));
            QCOMPARE(seenArguments.socketName, nullptr);
        }
        {
            RegisteredFactory factory("wayland", failingFactory);
            const auto loaded = tryCreateWaylandPlatformPlugin(nullptr);
            QCOMPARE(loaded.errorMessage(), QStringLiteral("Cannot connect to the display"));
            QCOMPARE(loaded.value(), nullptr);
        }
    }

    void nullPlugin()
    {
        NullPlatformPlugin plugin(Reason);
        QCOMPARE(plugin.name(), QStringLiteral("null"));
        const auto manager = plugin.windowManager();
        QVERIFY(!manager.isError());
        QCOMPARE(manager.value(), nullptr);
        QVERIFY(plugin.nativeInterface());
        QVERIFY(plugin.widgetHighlighter());
        QVERIFY(!plugin.widgetHighlighter()->isVisible());
    }

    // Every operation fails with exactly the reason, the composites with
    // their first primitive's.
    void nullInterface_data()
    {
        QTest::addColumn<QString>("operation");
        const QStringList operations{"desktopScreenshot", "getClipboardText", "setClipboardText", "pointerPosition",
                                     "pointerButton", "pointerButton here", "pointerMove", "pointerWarp",
                                     "pointerPress", "pointerClick", "plain click", "doubleClick", "wheelRoll",
                                     "wheel with modifiers", "drag and drop", "keyCode", "typeCharacter",
                                     "keyboardPressRelease", "pressReleaseModifiers", "charToKeyStroke", "touch",
                                     "tap", "touchAndDrag", "sendTextToWindow", "sendKeyEventToFocusWindow",
                                     "sendKeys"};
        for (const QString &operation : operations)
            QTest::newRow(qPrintable(operation)) << operation;
    }

    void nullInterface()
    {
        QFETCH(QString, operation);
        NullPlatformPlugin plugin(Reason);
        NativeInterface *n = plugin.nativeInterface();
        const NativePoint at(1, 2, -1);
        const QHash<QString, std::function<QString()>> run = {
            {"desktopScreenshot", [&] { return n->desktopScreenshot(NativeRect(), 0).errorMessage(); }},
            {"getClipboardText", [&] { return n->getClipboardText().errorMessage(); }},
            {"setClipboardText", [&] { return n->setClipboardText("x").errorMessage(); }},
            {"pointerPosition", [&] { return n->pointerPosition().errorMessage(); }},
            {"pointerButton", [&] { return n->pointerButton(MouseButton::LeftButton, true, at, 1).errorMessage(); }},
            {"pointerButton here", [&] { return n->pointerButton(MouseButton::LeftButton, true, 1).errorMessage(); }},
            {"pointerMove", [&] { return n->pointerMove(at).errorMessage(); }},
            {"pointerWarp", [&] { return n->pointerWarp(at).errorMessage(); }},
            {"pointerPress",
             [&] { return n->pointerPress(MouseButton::LeftButton, true, NativePoint(), 0, 1).errorMessage(); }},
            {"pointerClick", [&] { return n->pointerClick(MouseButton::LeftButton, at, 0, 1).errorMessage(); }},
            {"plain click", [&] { return n->pointerClick(MouseButton::LeftButton, at).errorMessage(); }},
            {"doubleClick", [&] { return n->doubleClick(MouseButton::LeftButton, at, 0).errorMessage(); }},
            {"wheelRoll", [&] { return n->wheelRoll(1).errorMessage(); }},
            {"wheel with modifiers", [&] { return n->wheelRoll(1, 0).errorMessage(); }},
            {"drag and drop",
             [&] { return n->pointerDragAndDrop(at, 1, 1, MouseButton::LeftButton, 0).errorMessage(); }},
            {"keyCode", [&] { return n->keyCode(1, 0, NativeKeyCodeSet(0), true).errorMessage(); }},
            {"typeCharacter", [&] { return n->typeCharacter(QLatin1Char('a'), 0).errorMessage(); }},
            {"keyboardPressRelease", [&] { return n->keyboardPressRelease("a", true).errorMessage(); }},
            {"pressReleaseModifiers", [&] { return n->pressReleaseModifiers(1, true).errorMessage(); }},
            {"charToKeyStroke", [&] { return n->charToKeyStroke(QLatin1Char('a'), false).errorMessage(); }},
            {"touch", [&] { return n->touch(TouchType::TouchPress, at, 0, 0).errorMessage(); }},
            {"tap", [&] { return n->tap(at, 0).errorMessage(); }},
            {"touchAndDrag", [&] { return n->touchAndDrag(at, NativePoint(9, 9, -1), 0).errorMessage(); }},
            {"sendTextToWindow", [&] { return n->sendTextToWindow("w", "t").errorMessage(); }},
            {"sendKeyEventToFocusWindow", [&] { return n->sendKeyEventToFocusWindow("t").errorMessage(); }},
            {"sendKeys", [&] { return n->sendKeys("a", true).errorMessage(); }},
        };
        QVERIFY(run.contains(operation));
        QCOMPARE(run.value(operation)(), Reason);
    }

    void nullInterfaceAnswers()
    {
        NullPlatformPlugin plugin(Reason);
        NativeInterface *native = plugin.nativeInterface();
        QVERIFY(!native->pressReleaseModifiers(0, true).isError());
        QVERIFY(!native->pressReleaseModifiers(0, false).isError());
        QCOMPARE(native->getCapabilities(), QStringList());
        QVERIFY(!native->isValidSpecialKey("Return"));
        QVERIFY(!native->isModifierPressed(NativeInterface::ShiftKey));

        Listener<Screenshot> screenshot;
        native->desktopScreenshot(&screenshot, NativeRect(), 0);
        Listener<BinaryStream *> recording;
        native->recordScreen(1, {}, &recording);
        QCOMPARE(screenshot.answers, QStringList{Reason});
        QCOMPARE(recording.answers, QStringList{Reason});

        std::unique_ptr<NativeInterface> copy(native->threadSafeCopy());
        QVERIFY(copy.get() != native);
        QCOMPARE(copy->pointerMove(NativePoint(1, 1, -1)).errorMessage(), Reason);
    }

    void nullHighlighter()
    {
        NullWidgetHighlighter highlighter;
        QVERIFY(!highlighter.isVisible());
        highlighter.setGeometry(Rect<1>(1, 2, 3, 4));
        highlighter.setToolTip("name");
        QVERIFY(!highlighter.isVisible());
        highlighter.show();
        QVERIFY(highlighter.isVisible());
        highlighter.hide();
        QVERIFY(!highlighter.isVisible());
    }

    // A new mode updates a shown tool tip only; the same mode nothing.
    void toolTipMode()
    {
        CountingHighlighter highlighter;
        QCOMPARE(highlighter.toolTipMode(), WidgetHighlighter::NoToolTip);
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        QCOMPARE(highlighter.updates, 0);
        highlighter.show();
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipAtCursor);
        QCOMPARE(highlighter.updates, 0);
        highlighter.setToolTipMode(WidgetHighlighter::ToolTipBelowFrame);
        QCOMPARE(highlighter.updates, 1);
        QCOMPARE(highlighter.toolTipMode(), WidgetHighlighter::ToolTipBelowFrame);
    }

    void highlighterOfTheHook()
    {
        QCOMPARE(WidgetHighlighter::self(), nullptr);
        TestSupport::RecordingPlatformPlugin plugin;
        {
            TestSupport::HookTestSeam seam(nullptr, &plugin);
            QCOMPARE(WidgetHighlighter::self(), plugin.widgetHighlighter());
        }
        // Nothing of a hook that went is kept.
        QCOMPARE(WidgetHighlighter::self(), nullptr);
    }
};

QTEST_MAIN(tst_PlatformPlugin)

#include "tst_platformplugin.moc"
