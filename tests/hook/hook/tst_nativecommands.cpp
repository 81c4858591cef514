#include "command.h"
#include "commandqueue.h"
#include "hooktestseam.h"
#include "recordingnativeinterface.h"
#include "setcursor.h"

#include <QtTest/QtTest>

using namespace Wexel;
using TestSupport::RecordingNativeInterface;
using TestSupport::RecordingPlatformPlugin;

namespace {

// Fails with its text, recording its run through the interface's clipboard.
class FailingCommand : public Command
{
public:
    explicit FailingCommand(const QString &text) : m_text(text) {}
    FunctionCallResult<void> executeWith(NativeInterface *native) override
    {
        native->setClipboardText(m_text);
        return FunctionCallResult<void>::error(m_text);
    }

private:
    const QString m_text;
};

// The points of "pointerMove x y" or "pointerWarp x y" lines.
QList<QPoint> visited(const QStringList &calls, const QString &operation)
{
    QList<QPoint> points;
    for (const QString &call : calls) {
        const QStringList parts = call.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts.first() == operation)
            points.append(QPoint(parts.at(1).toInt(), parts.at(2).toInt()));
    }
    return points;
}

} // namespace

// The input commands and the pointer's travel, on a recording interface.
class tst_NativeCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every command runs; the first failure is the result.
    void queue()
    {
        RecordingNativeInterface native;
        CommandQueue queue;
        queue.add(new MouseButtonPress(MouseButton::LeftButton));
        queue.add(new FailingCommand("second"));
        queue.add(new FailingCommand("third"));
        queue.add(new MouseButtonRelease(MouseButton::LeftButton));
        QCOMPARE(queue.executeWith(&native).errorMessage(), QStringLiteral("second"));
        QCOMPARE(native.calls(), (QStringList{"pointerButton 1 1 1", "setClipboardText second",
                                              "setClipboardText third", "pointerButton 1 0 1"}));

        RecordingNativeInterface untouched;
        QCOMPARE(CommandQueue().executeWith(&untouched).errorMessage(), QString());
        QCOMPARE(executeCommands(CommandList(), &untouched).errorMessage(), QString());
        QCOMPARE(untouched.calls(), QStringList());
    }

    void mouseClick()
    {
        RecordingNativeInterface native;
        native.failWith("pointerButton", "no buttons");
        MouseClick click(10, 20, MouseButton::RightButton);
        QCOMPARE(click.executeWith(&native).errorMessage(), QStringLiteral("no buttons"));
        QCOMPARE(native.calls(), (QStringList{"pointerMove 10 20", "pointerButton 4 1 1", "pointerButton 4 0 1"}));
    }

    // Flushing is held back around each command and set back to what it
    // was, after failing commands too.
    void listRun_data()
    {
        QTest::addColumn<bool>("suppressedBefore");
        QTest::newRow("flushing") << false;
        QTest::newRow("already held back") << true;
    }

    void listRun()
    {
        QFETCH(bool, suppressedBefore);
        RecordingNativeInterface native;
        native.supressFlush(suppressedBefore);
        native.clearCalls();
        const CommandList commands{new MouseMoveTo(NativePoint(1, 2, -1)), new FailingCommand("second"),
                                   new FailingCommand("third")};
        QCOMPARE(executeCommands(commands, &native).errorMessage(), QStringLiteral("second"));
        const QString after = QStringLiteral("supressFlush %1").arg(suppressedBefore ? 1 : 0);
        QCOMPARE(native.calls(),
                 (QStringList{"supressFlush 1", "pointerMove 1 2", after, "supressFlush 1", "setClipboardText second",
                              after, "supressFlush 1", "setClipboardText third", after}));
        QCOMPARE(native.flushSuppressed(), suppressedBefore);
    }

    // The hook's interface, when there is a hook.
    void onTheHooksInterface()
    {
        const CommandList commands{new MouseButtonPress(MouseButton::LeftButton)};
        QCOMPARE(executeCommands(commands).errorMessage(), QStringLiteral("Platform plugin not set"));
        MouseButtonPress(MouseButton::LeftButton).execute();

        RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        QCOMPARE(executeCommands(commands).errorMessage(), QString());
        MouseButtonRelease(MouseButton::MiddleButton).execute();
        QCOMPARE(plugin.native()->calls(), (QStringList{"supressFlush 1", "pointerButton 1 1 1", "supressFlush 0",
                                                        "pointerButton 2 0 1"}));
    }

    void failedPositionMovesNothing()
    {
        RecordingNativeInterface native;
        native.failWith("pointerPosition", "no pointer");
        QCOMPARE(set_cursor(&native, NativePoint(5, 5, -1), true, nullptr, true).errorMessage(),
                 QStringLiteral("no pointer"));
        QCOMPARE(native.calls(), QStringList{"pointerPosition"});
    }

    void oneJump_data()
    {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<bool>("warp");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no animation") << false << false << QPoint(0, 0) << "pointerMove 40 30";
        QTest::newRow("no animation, warped") << false << true << QPoint(0, 0) << "pointerWarp 40 30";
        QTest::newRow("animated to where it is") << true << false << QPoint(40, 30) << "pointerMove 40 30";
        QTest::newRow("warped to where it is") << true << true << QPoint(40, 30) << "pointerWarp 40 30";
    }

    void oneJump()
    {
        QFETCH(bool, animate);
        QFETCH(bool, warp);
        QFETCH(QPoint, from);
        QFETCH(QString, expected);

        RecordingNativeInterface native;
        native.setPointerPosition(NativePoint(from.x(), from.y(), -1));
        QCOMPARE(set_cursor(&native, NativePoint(40, 30, -1), animate, nullptr, warp).errorMessage(), QString());
        QCOMPARE(native.calls(), (QStringList{"pointerPosition", expected}));
    }

    // The pointer keeps to the straight line, along the longer axis (along y
    // for equal sides), from the start to the target.
    void animatedTravel_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("alongX");

        QTest::newRow("right and down") << QPoint(0, 0) << QPoint(100, 50) << true;
        QTest::newRow("up") << QPoint(0, 0) << QPoint(0, -50) << false;
        QTest::newRow("a diagonal") << QPoint(0, 0) << QPoint(30, 30) << false;
        QTest::newRow("left and a little down") << QPoint(200, 100) << QPoint(140, 107) << true;
    }

    void animatedTravel()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, alongX);

        RecordingNativeInterface native;
        const auto moved = move_cursor(&native, NativePoint(from.x(), from.y(), -1), NativePoint(to.x(), to.y(), 3),
                                       true, false);
        QCOMPARE(moved.errorMessage(), QString());
        const QList<QPoint> points = visited(native.calls(), "pointerMove");
        QCOMPARE(points.size(), native.calls().size());
        QVERIFY(points.size() >= 2);
        QCOMPARE(points.first(), from);
        QCOMPARE(points.last(), to);
        const int major = alongX ? to.x() - from.x() : to.y() - from.y();
        const int minor = alongX ? to.y() - from.y() : to.x() - from.x();
        int previous = 0;
        for (const QPoint &point : points.mid(0, points.size() - 1)) {
            const int t = alongX ? point.x() - from.x() : point.y() - from.y();
            const int across = alongX ? point.y() - from.y() : point.x() - from.x();
            QVERIFY2(qAbs(t) < qAbs(major), qPrintable(QStringLiteral("t %1").arg(t)));
            QVERIFY(qAbs(t) >= qAbs(previous));
            QVERIFY(t == 0 || (t > 0) == (major > 0));
            QCOMPARE(across, minor * t / major);
            previous = t;
        }
    }

    void failedStepEndsTravel()
    {
        RecordingNativeInterface native;
        native.failWith("pointerWarp", "no warp");
        QCOMPARE(move_cursor(&native, NativePoint(0, 0, -1), NativePoint(300, 0, -1), true, true).errorMessage(),
                 QStringLiteral("no warp"));
        QCOMPARE(native.calls(), QStringList{"pointerWarp 0 0"});
    }
};

QTEST_MAIN(tst_NativeCommands)

#include "tst_nativecommands.moc"
