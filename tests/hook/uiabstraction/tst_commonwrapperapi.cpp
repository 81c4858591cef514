#include "commonwrapperapi.h"
#include "enum.h"
#include "globalclass.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "methodlist.h"
#include "qpaplatformplugin.h"
#include "recordingnativeinterface.h"
#include "runnerglobalcall.h"
#include "screenrectangleclass.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

using namespace Wexel;
using TestSupport::HookTestSeam;
using TestSupport::RecordingPlatformPlugin;
using TestSupport::RunnerGlobalCall;

Q_DECLARE_METATYPE(Wexel::ObjectList)

namespace {

SharedPtr<Object> rectangle(int x, int y, int width, int height)
{
    return wrapScreenRectangle(ScreenRectangle(x, y, width, height));
}

SharedPtr<Object> point(int x, int y)
{
    return wrapScreenPoint(ScreenPoint(x, y));
}

SharedPtr<Object> integer(int value)
{
    return Inspector::self()->createPrimitive(value);
}

SharedPtr<Object> text(const char *value)
{
    return Inspector::self()->createPrimitive(value);
}

// The registered function of that name whose arguments fit in number and
// classes (a null handle fits any; else the first that fits in number), called as the object model calls it; the last error is
// cleared first.
SharedPtr<Object> callGlobal(const QString &name, const ObjectList &args)
{
    Inspector::self()->setError(QString());
    const GlobalMethod *chosen = nullptr;
    for (const Method *method : Inspector::self()->globalClass()->methods(name)) {
        const Signature &signature = method->signature();
        if (signature.size() != args.size())
            continue;
        bool fits = true;
        for (int i = 0; i < args.size(); ++i)
            fits = fits && (!args.at(i) || args.at(i)->type() == std::next(signature.begin(), i)->type());
        if (!chosen || fits)
            chosen = static_cast<const GlobalMethod *>(method);
        if (fits)
            break;
    }
    if (!chosen) {
        Inspector::self()->setError(QStringLiteral("no such overload"));
        return SharedPtr<Object>();
    }
    return chosen->listFunction()(args, nullptr);
}

QString lastError()
{
    return Inspector::self()->lastError();
}

// "mouseClick(ScreenRectangle, int modifiers)" per overload, in order.
QStringList overloads(const QStringList &names)
{
    QStringList lines;
    const Class *global = Inspector::self()->globalClass();
    for (int i = 0; i < global->numMethods(); ++i) {
        const Method *method = global->method(i);
        if (!method || !names.contains(method->name()))
            continue;
        QStringList arguments;
        for (const Argument &argument : method->signature()) {
            QString line = argument.type() ? argument.type()->className() : QStringLiteral("?");
            if (!argument.name().isEmpty())
                line += QLatin1Char(' ') + argument.name();
            if (argument.enumerator())
                line += QLatin1Char(':') + argument.enumerator()->name();
            arguments << line;
        }
        lines << method->name() + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return lines;
}

} // namespace

// The global functions that act at screen positions and on the clipboard.
class tst_CommonWrapperAPI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        CommonWrapperAPI::registerNativeFunctions();
        CommonWrapperAPI::registerClipboardFunctions();
        CommonWrapperAPI::registerTypes();
        CommonWrapperAPI::registerConsoleFunctions();
    }

    void enums_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("MouseButton") << "MouseButton" << "ButtonValue"
                                     << QStringList({"NoButton 0", "None 0", "LeftButton 1", "MiddleButton 2",
                                                     "RightButton 4", "Wheel 8", "PrimaryButton 16",
                                                     "SecondaryButton 32", "XButton1 64", "XButton2 128"});
        QTest::newRow("KeyboardModifier") << "KeyboardModifier" << "Key"
                                          << QStringList({"NoModifier 0", "None 0", "Control 128", "Shift 256",
                                                          "Alt 512", "Win 1024", "Command 2048"});
    }

    void enums()
    {
        QFETCH(QString, className);
        QFETCH(QString, enumName);
        QFETCH(QStringList, items);
        const Class *cls = Inspector::self()->type(className);
        QVERIFY(cls);
        QCOMPARE(cls->numEnums(), 1);
        const Enum *e = cls->enumerator(enumName);
        QVERIFY(e);
        QStringList found;
        for (int i = 0; i < e->count(); ++i)
            found << e->key(i) + QLatin1Char(' ') + QString::number(e->value(i));
        QCOMPARE(found, items);
        QVERIFY(!cls->enumerator(1));
    }

    // Names in order, each with its overloads in order; the enum-bound
    // arguments found their enums.
    void registered()
    {
        const QString s = QStringLiteral("ScreenRectangle");
        const QString p = QStringLiteral("ScreenPoint");
        QStringList expected;
        for (const char *name : {"doubleClick", "mouseClick"}) {
            for (const QString &at : {s, p}) {
                expected << QStringLiteral("%1(%2)").arg(name, at)
                         << QStringLiteral("%1(%2, int modifiers:Key)").arg(name, at)
                         << QStringLiteral("%1(%2, int modifiers:Key, int button:ButtonValue)").arg(name, at);
            }
        }
        for (const QString &at : {s, p})
            expected << "tapObject(" + at + ")" << "tapObject(" + at + ", int modifiers:Key)";
        for (const char *name : {"touchPress", "touchMove", "touchRelease"}) {
            for (const QString &at : {s, p})
                expected << QStringLiteral("%1(%2)").arg(name, at)
                         << QStringLiteral("%1(%2, int touchPoint)").arg(name, at);
        }
        for (const QString &at : {s, p}) {
            expected << QStringLiteral("touchAndDrag(%1, %1)").arg(at)
                     << QStringLiteral("touchAndDrag(%1, %1, int modifiers:Key)").arg(at)
                     << QStringLiteral("touchAndDrag(%1, int dx, int dy)").arg(at)
                     << QStringLiteral("touchAndDrag(%1, int dx, int dy, int modifiers:Key)").arg(at);
        }
        expected << "sendNativeEvent(char window, char event)" << "nativeType(char string)"
                 << "nativeMouseClick(int x, int y, int button)" << "setClipboardText(char string)"
                 << "getClipboardText()";
        QStringList names;
        for (const QString &line : expected) {
            const QString name = line.section(QLatin1Char('('), 0, 0);
            if (!names.contains(name))
                names << name;
        }
        QStringList found = overloads(names);
        // The native and clipboard functions come first, as the start-up registers them.
        std::rotate(found.begin(), found.begin() + 5, found.end());
        QCOMPARE(found, expected);
        const Method *clipboard = Inspector::self()->globalClass()->methods(QStringLiteral("getClipboardText")).front();
        QCOMPARE(clipboard->returnType().type(), Inspector::self()->type(Inspector::Char));
    }

    // What reaches the native interface, or the error that stops the call first.
    void calls_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<ObjectList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("click centre") << "mouseClick" << ObjectList{rectangle(10, 20, 4, 4)} << QString()
                                      << QStringList{"pointerClick 1 12 22 0 1"};
        QTest::newRow("click odd size") << "mouseClick" << ObjectList{rectangle(10, 20, 5, 3)} << QString()
                                        << QStringList{"pointerClick 1 12 21 0 1"};
        QTest::newRow("click default rectangle") << "mouseClick" << ObjectList{wrapScreenRectangle(ScreenRectangle())}
                                                 << "Invalid rectangle" << QStringList();
        QTest::newRow("click empty rectangle") << "mouseClick" << ObjectList{rectangle(7, 9, 0, 0)} << QString()
                                               << QStringList{"pointerClick 1 7 9 0 1"};
        QTest::newRow("click point Shift right")
            << "mouseClick" << ObjectList{point(3, 4), integer(256), integer(4)} << QString()
            << QStringList{"pointerClick 4 3 4 1 1"};
        QTest::newRow("double click Control right")
            << "doubleClick" << ObjectList{point(5, 6), integer(128), integer(4)} << QString()
            << QStringList{"doubleClick 4 5 6 2"};
        QTest::newRow("double click Win") << "doubleClick" << ObjectList{point(5, 6), integer(1024)}
                                          << "Invalid keyboard modifier(s) 1024" << QStringList();
        QTest::newRow("click null") << "mouseClick" << ObjectList{SharedPtr<Object>()} << "Null geometry specified"
                                    << QStringList();
        QTest::newRow("click other object") << "mouseClick" << ObjectList{integer(3)}
                                            << "Argument must be a ScreenRectangle or ScreenPoint" << QStringList();
        QTest::newRow("tap Alt") << "tapObject" << ObjectList{rectangle(0, 0, 10, 10), integer(512)} << QString()
                                 << QStringList{"tap 5 5 4"};
        QTest::newRow("touch press") << "touchPress" << ObjectList{point(8, 9)} << QString()
                                     << QStringList{"touch 0 8 9 0 0"};
        QTest::newRow("touch move 2") << "touchMove" << ObjectList{point(8, 9), integer(2)} << QString()
                                      << QStringList{"touch 1 8 9 2 0"};
        QTest::newRow("touch release") << "touchRelease" << ObjectList{rectangle(8, 9, 2, 2)} << QString()
                                       << QStringList{"touch 2 9 10 0 0"};
        QTest::newRow("drag by offset") << "touchAndDrag" << ObjectList{point(100, 100), integer(10), integer(-5)}
                                        << QString() << QStringList{"touchAndDrag 100 100 110 95 0"};
        QTest::newRow("drag to point Control")
            << "touchAndDrag" << ObjectList{point(1, 2), point(30, 40), integer(128)} << QString()
            << QStringList{"touchAndDrag 1 2 30 40 2"};
        QTest::newRow("drag null offset") << "touchAndDrag"
                                          << ObjectList{point(1, 2), integer(3), SharedPtr<Object>()}
                                          << "Null offset specified" << QStringList();
        QTest::newRow("drag bad end") << "touchAndDrag"
                                      << ObjectList{point(1, 2), wrapScreenRectangle(ScreenRectangle())}
                                      << "Invalid rectangle" << QStringList();
        QTest::newRow("drag bad start first")
            << "touchAndDrag" << ObjectList{wrapScreenRectangle(ScreenRectangle()), SharedPtr<Object>(), integer(1)}
            << "Invalid rectangle" << QStringList();
        QTest::newRow("native click") << "nativeMouseClick" << ObjectList{integer(5), integer(6), integer(1)}
                                      << QString()
                                      << QStringList({"pointerMove 5 6", "pointerButton 1 1 5 6 1", "pointerButton 1 0 5 6 1"});
        QTest::newRow("native type") << "nativeType" << ObjectList{text("hello")} << QString()
                                     << QStringList{"sendKeyEventToFocusWindow hello"};
        QTest::newRow("native event") << "sendNativeEvent" << ObjectList{text("Main"), text("<Return>")} << QString()
                                      << QStringList{"sendTextToWindow Main <Return>"};
        QTest::newRow("set clipboard") << "setClipboardText" << ObjectList{text("copied")} << QString()
                                       << QStringList{"setClipboardText copied"};
    }

    void calls()
    {
        QFETCH(QString, function);
        QFETCH(ObjectList, args);
        QFETCH(QString, error);
        QFETCH(QStringList, calls);
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        const SharedPtr<Object> result = callGlobal(function, args);
        QCOMPARE(lastError(), error);
        QCOMPARE(bool(result), error.isEmpty());
        if (result)
            QVERIFY(result == Inspector::self()->voidObject());
        QCOMPARE(plugin.native()->calls(), calls);
    }

    // The interface's own refusal is the call's error.
    void interfaceRefuses()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        plugin.native()->failWith(QStringLiteral("touch"), QStringLiteral("Touch is not here"));
        QVERIFY(!callGlobal(QStringLiteral("touchPress"), {point(1, 1)}));
        QCOMPARE(lastError(), QStringLiteral("Touch is not here"));
        plugin.native()->failWith(QStringLiteral("getClipboardText"), QStringLiteral("No clipboard"));
        QVERIFY(!callGlobal(QStringLiteral("getClipboardText"), {}));
        QCOMPARE(lastError(), QStringLiteral("No clipboard"));
    }

    void clipboardText()
    {
        RecordingPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        plugin.native()->setClipboard(QStringLiteral("grüße"));
        const SharedPtr<Object> answer = callGlobal(QStringLiteral("getClipboardText"), {});
        QVERIFY(answer);
        QCOMPARE(answer->type(), Inspector::self()->type(Inspector::Char));
        QCOMPARE(answer->toString(), QStringLiteral("grüße"));
    }

    void noPlugin()
    {
        HookTestSeam seam;
        QVERIFY(!callGlobal(QStringLiteral("mouseClick"), {point(1, 1)}));
        QCOMPARE(lastError(), QStringLiteral("Platform plugin not set"));
    }

    // As a runner: a click around a real button presses it, and the
    // clipboard keeps what was put there.
    void runnerOnOffscreen()
    {
        QtWrapper::QPAPlatformPlugin plugin;
        HookTestSeam seam(nullptr, &plugin);
        RunnerGlobalCall runner(seam);
        QPushButton button(QStringLiteral("Press"));
        button.setGeometry(200, 150, 80, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&clicks] { ++clicks; });
        const QRect frame(button.mapToGlobal(QPoint(0, 0)), button.size());
        runner.call(QStringLiteral("mouseClick"),
                    {runner.object(rectangle(frame.x(), frame.y(), frame.width(), frame.height()))},
                    QStringLiteral("ScreenRectangle"));
        QCOMPARE(runner.lastError(), QString());
        QCOMPARE(clicks, 1);

        const auto string = [&](const QString &value) {
            return RunnerGlobalCall::idOf(runner.reply(QStringLiteral("createPrimitive"), {"char*", value}));
        };
        runner.call(QStringLiteral("setClipboardText"), {string(QStringLiteral("from the runner"))});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("from the runner"));
        const QVariant reply = runner.call(QStringLiteral("getClipboardText"));
        QCOMPARE(seam.hook()->objectById(RunnerGlobalCall::idOf(reply))->toString(), QStringLiteral("from the runner"));

        runner.call(QStringLiteral("nativeType"), {string(QStringLiteral("abc"))});
        QCOMPARE(runner.lastError(),
                 QStringLiteral("Sending text to a window is not supported by the QPA native interface yet"));
    }
};

QTEST_MAIN(tst_CommonWrapperAPI)
#include "tst_commonwrapperapi.moc"
