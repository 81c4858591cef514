#include "binarystream.h"
#include "nativeinterface.h"
#include "recordingnativeinterface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

#include <functional>

using namespace Wexel;
using TestSupport::RecordingNativeInterface;

namespace {

using Result = FunctionCallResult<void>;
using Operation = std::function<Result(NativeInterface &)>;

const NativePoint At(10, 20, -1);

// Counts the answers and keeps the last.
template<typename T>
class CountingListener : public ResponseListener<T>
{
public:
    void response(FunctionCallResult<T> result) override
    {
        ++count;
        last = result;
    }
    int count = 0;
    FunctionCallResult<T> last;
};

Operation operation(const QString &name)
{
    const QHash<QString, Operation> operations = {
        {"press at invalid point",
         [](NativeInterface &n) { return n.pointerPress(MouseButton::LeftButton, true, NativePoint(), 2, 1); }},
        {"press", [](NativeInterface &n) { return n.pointerPress(MouseButton::LeftButton, true, At, 2, 1); }},
        {"release", [](NativeInterface &n) { return n.pointerPress(MouseButton::LeftButton, false, At, 2, 1); }},
        {"click", [](NativeInterface &n) { return n.pointerClick(MouseButton::RightButton, At, 1, 1); }},
        {"plain click", [](NativeInterface &n) { return n.pointerClick(MouseButton::LeftButton, At); }},
        {"plain click at invalid point",
         [](NativeInterface &n) { return n.pointerClick(MouseButton::LeftButton, NativePoint()); }},
        {"double click", [](NativeInterface &n) { return n.doubleClick(MouseButton::LeftButton, At, 0); }},
        {"wheel", [](NativeInterface &n) { return n.wheelRoll(3, 1); }},
        {"wheel without modifiers", [](NativeInterface &n) { return n.wheelRoll(-2, 0); }},
        {"drag and drop by nothing",
         [](NativeInterface &n) { return n.pointerDragAndDrop(At, 0, 0, MouseButton::LeftButton, 2); }},
        {"drag and drop",
         [](NativeInterface &n) { return n.pointerDragAndDrop(At, 5, -3, MouseButton::MiddleButton, 0); }},
        {"tap", [](NativeInterface &n) { return n.tap(At, 1); }},
        {"touch and drag",
         [](NativeInterface &n) { return n.touchAndDrag(NativePoint(0, 0, -1), NativePoint(2, 0, -1), 4); }},
    };
    return operations.value(name);
}

QStringList primitives(const QString &calls)
{
    return calls.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

// The composite operations of the native interface, on an interface that
// records its primitives.
class tst_NativeInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composites_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("result");

        const QString move = QStringLiteral("pointerMove 10 20;");
        QTest::newRow("a press at an invalid point makes no move")
            << "press at invalid point" << QString()
            << primitives("pressReleaseModifiers 2 1;pointerButton 1 1 - 1") << QString();
        QTest::newRow("a failed move stops a press") << "press" << "pointerMove"
                                                      << primitives("pointerMove 10 20") << "no pointerMove";
        QTest::newRow("failed modifiers stop a press before the button")
            << "press" << "pressReleaseModifiers" << primitives(move + "pressReleaseModifiers 2 1")
            << "no pressReleaseModifiers";
        QTest::newRow("a failed release still releases the modifiers")
            << "release" << "pointerButton" << primitives(move + "pointerButton 1 0 10 20 1;pressReleaseModifiers 2 0")
            << "no pointerButton";
        QTest::newRow("a release reports the modifiers' failure")
            << "release" << "pressReleaseModifiers"
            << primitives(move + "pointerButton 1 0 10 20 1;pressReleaseModifiers 2 0") << "no pressReleaseModifiers";
        QTest::newRow("a click presses and releases with its modifiers")
            << "click" << QString()
            << primitives(move + "pressReleaseModifiers 1 1;pointerButton 4 1 10 20 1;" + move
                          + "pointerButton 4 0 10 20 1;pressReleaseModifiers 1 0")
            << QString();
        QTest::newRow("a failed press ends a click")
            << "click" << "pointerButton" << primitives(move + "pressReleaseModifiers 1 1;pointerButton 4 1 10 20 1")
            << "no pointerButton";
        QTest::newRow("a plain click is move, press and release")
            << "plain click" << QString() << primitives(move + "pointerButton 1 1 10 20 1;pointerButton 1 0 10 20 1")
            << QString();
        QTest::newRow("a plain click moves even to an invalid point")
            << "plain click at invalid point" << QString()
            << primitives("pointerMove -;pointerButton 1 1 - 1;pointerButton 1 0 - 1") << QString();
        QTest::newRow("a plain click tries every step")
            << "plain click" << "pointerMove" << primitives(move + "pointerButton 1 1 10 20 1;pointerButton 1 0 10 20 1")
            << "no pointerMove";
        const QString click = move + "pressReleaseModifiers 0 1;pointerButton 1 1 10 20 %1;" + move
                              + "pointerButton 1 0 10 20 %1;pressReleaseModifiers 0 0;";
        QTest::newRow("a double click counts 1, then 2")
            << "double click" << QString() << primitives(click.arg(1) + click.arg(2)) << QString();
        QTest::newRow("no second click after a failed first")
            << "double click" << "pointerButton" << primitives(move + "pressReleaseModifiers 0 1;pointerButton 1 1 10 20 1")
            << "no pointerButton";
        QTest::newRow("a wheel roll releases its modifiers after a failure")
            << "wheel" << "wheelRoll" << primitives("pressReleaseModifiers 1 1;wheelRoll 3;pressReleaseModifiers 1 0")
            << "no wheelRoll";
        QTest::newRow("a wheel roll asks for no modifiers too")
            << "wheel without modifiers" << QString()
            << primitives("pressReleaseModifiers 0 1;wheelRoll -2;pressReleaseModifiers 0 0") << QString();
        QTest::newRow("a drag by nothing ends at its start")
            << "drag and drop by nothing" << QString()
            << primitives("pointerDragAndDropBegin 10 20 1 9;pointerDragAndDropEnd 10 20 1 2 1") << QString();
        QTest::newRow("a drag ends at the offset, with the modifiers")
            << "drag and drop" << QString()
            << primitives("pointerDragAndDropBegin 10 20 2 9;pointerDragAndDropEnd 15 17 2 0 1") << QString();
        QTest::newRow("a failed begin tries no end")
            << "drag and drop" << "pointerDragAndDropBegin" << primitives("pointerDragAndDropBegin 10 20 2 9")
            << "no pointerDragAndDropBegin";
        QTest::newRow("a tap with failing modifiers still touches")
            << "tap" << "pressReleaseModifiers"
            << primitives("pressReleaseModifiers 1 1;touch 0 10 20 0 0;touch 2 10 20 0 0;pressReleaseModifiers 1 0")
            << "no pressReleaseModifiers";
        QTest::newRow("a touch and drag goes on past failing touches")
            << "touch and drag" << "touch"
            << primitives("pressReleaseModifiers 4 1;touch 0 0 0 0 0;touch 1 1 0 0 0;touch 1 2 0 0 0;"
                          "touch 2 2 0 0 0;pressReleaseModifiers 4 0")
            << "no touch";
    }

    void composites()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failing);
        QFETCH(QStringList, expected);
        QFETCH(QString, result);

        RecordingNativeInterface native;
        native.useDefaultComposites();
        if (!failing.isEmpty())
            native.failWith(failing, "no " + failing);
        const Operation run = ::operation(operation);
        QVERIFY(run);
        QCOMPARE(run(native).errorMessage(), result);
        QCOMPARE(native.calls(), expected);
    }

    // The touch halves the remaining distance per move.
    void touchAndDragMoves_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<QString>("moves");

        QTest::newRow("to the right") << QPoint(0, 0) << QPoint(100, 0) << "50,0 75,0 87,0 93,0 96,0 98,0 99,0 100,0";
        QTest::newRow("to the left") << QPoint(0, 0) << QPoint(-5, 0) << "-2,0 -3,0 -4,0 -5,0";
        QTest::newRow("both axes") << QPoint(0, 0) << QPoint(3, 8) << "1,4 2,6 3,7 3,8";
        QTest::newRow("in place") << QPoint(7, 7) << QPoint(7, 7) << "";
    }

    void touchAndDragMoves()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, end);
        QFETCH(QString, moves);

        RecordingNativeInterface native;
        native.useDefaultComposites();
        const auto at = [](const QPoint &p) { return QStringLiteral("%1 %2").arg(p.x()).arg(p.y()); };
        QStringList expected{"pressReleaseModifiers 0 1", "touch 0 " + at(start) + " 0 0"};
        for (const QString &move : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            expected << "touch 1 " + QString(move).replace(QLatin1Char(','), QLatin1Char(' ')) + " 0 0";
        expected << "touch 2 " + at(end) + " 0 0" << "pressReleaseModifiers 0 0";

        const auto result =
            native.touchAndDrag(NativePoint(start.x(), start.y(), -1), NativePoint(end.x(), end.y(), -1), 0);
        QCOMPARE(result.errorMessage(), QString());
        QCOMPARE(native.calls(), expected);
    }

    // The answers a platform gives when it lacks a feature.
    void missingFeatures()
    {
        RecordingNativeInterface native;
        QCOMPARE(native.NativeInterface::pointerDrag(At, 1, 2, 3).errorMessage(),
                 QStringLiteral("The old drag and drop API is not implemented in the current platform plugin"));
        QVERIFY(!native.NativeInterface::supressFlush(true));
        QCOMPARE(native.NativeInterface::getCapabilities(), QStringList());

        CountingListener<BinaryStream *> recording;
        native.NativeInterface::recordScreen(1, {}, &recording);
        QCOMPARE(recording.count, 1);
        QCOMPARE(recording.last.errorMessage(),
                 QStringLiteral("Video streaming is not yet implemented on the current platform. "
                                "You may experience performance problems"));
        QCOMPARE(recording.last.value(), nullptr);

        CountingListener<ExtraKeyList> keys;
        native.NativeInterface::extraKeys(&keys);
        QCOMPARE(keys.count, 1);
        QVERIFY(!keys.last.isError());
        QVERIFY(keys.last.value().empty());
        QCOMPARE(native.calls(), QStringList());
    }

    // The asynchronous grab answers with the synchronous one, before it
    // returns.
    void asynchronousScreenshot()
    {
        RecordingNativeInterface native;
        native.failWith("desktopScreenshot", "no screen");
        CountingListener<Screenshot> listener;
        native.NativeInterface::desktopScreenshot(&listener, NativeRect(1, 2, 3, 4), 5);
        QCOMPARE(listener.count, 1);
        QCOMPARE(listener.last.errorMessage(), QStringLiteral("no screen"));
        QCOMPARE(native.calls(), QStringList{"desktopScreenshot 1 2 3 4 5"});
    }

    void qtScreenshot_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTest::newRow("the default rectangle grabs the whole screen") << QRect(0, 0, -1, -1) << screen.size()
                                                                      << screen.topLeft();
        QTest::newRow("a negative height grabs the whole screen") << QRect(5, 5, 10, -1) << screen.size()
                                                                  << screen.topLeft();
        QTest::newRow("a rectangle") << QRect(10, 20, 30, 40) << QSize(30, 40) << QPoint(10, 20);
    }

    void qtScreenshot()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);

        RecordingNativeInterface native;
        const auto grabbed =
            native.NativeInterface::desktopScreenshot(NativeRect(rect.x(), rect.y(), rect.width(), rect.height()), 0);
        QCOMPARE(grabbed.errorMessage(), QString());
        QCOMPARE(grabbed.value().image().size(), size);
        QCOMPARE(grabbed.value().transform(), QTransform::fromTranslate(origin.x(), origin.y()));
        QCOMPARE(grabbed.value().pixelRatio(), 1.0);
    }

    // A width of 0 is no request for the whole screen.
    void emptyRectangleIsNoWholeScreen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 800));
        RecordingNativeInterface native;
        const auto grabbed = native.NativeInterface::desktopScreenshot(NativeRect(10, 20, 0, 40), 0);
        if (grabbed.isError())
            QCOMPARE(grabbed.errorMessage(), QStringLiteral("Qt screenshooter returned a null image"));
        else
            QVERIFY(grabbed.value().image().width() < 800);
    }
};

QTEST_MAIN(tst_NativeInterface)

#include "tst_nativeinterface.moc"
