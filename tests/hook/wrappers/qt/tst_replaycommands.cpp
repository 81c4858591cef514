#include "faketouchdevice.h"
#include "hooktestseam.h"
#include "mousecommand.h"
#include "qguiprivateheaders.h"
#include "recordingnativeinterface.h"
#include "replaycommand.h"
#include "selfchild.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QtTest>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

const char ChildVariable[] = "TAVLO_REPLAYCOMMANDS_CHILD";

bool inChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// Keeps the mouse events it gets, as "type local global buttons button
// spontaneous".
class MouseWindow : public QWindow
{
public:
    QStringList events;
    QList<quint64> stamps;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            events << QStringLiteral("%1 %2,%3 %4,%5 %6 %7 %8")
                          .arg(int(mouse->type()))
                          .arg(mouse->position().x())
                          .arg(mouse->position().y())
                          .arg(mouse->globalPosition().x())
                          .arg(mouse->globalPosition().y())
                          .arg(int(mouse->buttons()))
                          .arg(int(mouse->button()))
                          .arg(mouse->spontaneous() ? QStringLiteral("spontaneous") : QStringLiteral("sent"));
            stamps << mouse->timestamp();
            return true;
        }
        default:
            return QWindow::event(event);
        }
    }
};

// The warps of MouseCursorCommand steps run on the hook's interface.
QStringList warpsOf(const ReplayCommandQueue &chain, TestSupport::RecordingNativeInterface *native)
{
    native->clearCalls();
    ReplayState state;
    for (const SharedPtr<ReplayCommand> &command : chain)
        command->execute(nullptr, state);
    return native->calls();
}

} // namespace

// The replay steps of the mouse and the touch device of touch replay.
class tst_ReplayCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: no press has been replayed in this process yet.
    void lastPressTimeBeforeAnyPress()
    {
        QCOMPARE(MouseCommand::lastPressTime(), 99999);
    }

    void defaultDelay()
    {
        if (inChild())
            QSKIP("The parent's own run");
        QCOMPARE(ReplayCommand::defaultDelay(), 20u);
        QCOMPARE(MouseCursorCommand(QPoint()).delay(), 20u);
        ReplayCommand::setDefaultDelay(0);
        QCOMPARE(MouseCursorCommand(QPoint()).delay(), 0u);
        QCOMPARE(MouseCommand(QEvent::MouseMove, QPoint(), Qt::NoButton, 7).delay(), 7u);
        QCOMPARE(EmptyCommand(300).delay(), 300u);
        ReplayCommand::setDefaultDelay(20);
    }

    void stepTo_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("step");
        const QList<QPair<int, int>> steps = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 2}, {100, 50},
                                              {-1, -1}, {-2, -1}, {-3, -1}, {-5, -2}};
        for (const auto &[distance, step] : steps)
            QTest::addRow("%d", distance) << distance << step;
    }

    void stepTo()
    {
        QFETCH(int, distance);
        QFETCH(int, step);
        QCOMPARE(QtWrapper::stepTo(distance), step);
        QCOMPARE(QtWrapper::stepTo(QPoint(distance, -distance)), QPoint(step, -step));
    }

    void dragPositions_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("positions");

        QList<QPoint> right;
        for (int x : {0, 50, 75, 87, 93, 96, 98, 99, 100})
            right << QPoint(x, 0);
        QTest::newRow("to the right") << QPoint(0, 0) << QPoint(100, 0) << right;
        QTest::newRow("both axes") << QPoint(0, 0) << QPoint(3, -8)
                                   << QList<QPoint>{{0, 0}, {1, -4}, {2, -6}, {3, -7}, {3, -8}};
        QTest::newRow("in place") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{{4, 4}};
    }

    void dragPositions()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, positions);
        QCOMPARE(calculateDragPositions(from, to), positions);
    }

    void moveCarriesNoButton()
    {
        const MouseCommand move(QEvent::MouseMove, QPoint(3, 4), Qt::LeftButton, 5);
        QCOMPARE(move.button(), Qt::NoButton);
        QCOMPARE(MouseCommand(QEvent::MouseButtonPress, QPoint(3, 4), Qt::LeftButton, 5).button(), Qt::LeftButton);
    }

    // A press reports its own button among the pressed ones, a release no
    // longer does; both arrive spontaneous at the window-local point.
    void injection()
    {
        if (inChild())
            QSKIP("The parent's own run");
        MouseWindow window;
        window.setGeometry(100, 80, 200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint local(30, 40);
        const QPoint global = window.mapToGlobal(local);

        ReplayState state;
        state.modifiers = Qt::ShiftModifier;
        const quint64 before = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        MouseCommand(QEvent::MouseMove, global, Qt::RightButton, 0).execute(&window, state);
        MouseCommand(QEvent::MouseButtonPress, global, Qt::RightButton, 0).execute(&window, state);
        QCOMPARE(state.buttons, Qt::MouseButtons(Qt::RightButton));
        QVERIFY(MouseCommand::lastPressTime() < 99999);
        MouseCommand(QEvent::MouseButtonRelease, global, Qt::RightButton, 0).execute(&window, state);
        QCOMPARE(state.buttons, Qt::MouseButtons());
        const quint64 after = quint64(QGuiPrivateHeaders::eventTimeElapsed());
        QCoreApplication::processEvents();
        // Off X the stamps come from the GUI event clock.
        for (quint64 stamp : window.stamps)
            QVERIFY(stamp >= before && stamp <= after);

        const QString at = QStringLiteral("%1,%2 %3,%4").arg(local.x()).arg(local.y()).arg(global.x()).arg(global.y());
        const int right = int(Qt::RightButton);
        QCOMPARE(window.events, (QStringList{QStringLiteral("5 %1 0 0 spontaneous").arg(at),
                                             QStringLiteral("2 %1 %2 %2 spontaneous").arg(at).arg(right),
                                             QStringLiteral("3 %1 0 %2 spontaneous").arg(at).arg(right)}));
    }

    // A warp at the window's screen's pixel ratio; 1.5 in a child of its own.
    void cursorCommand()
    {
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        if (!inChild()) {
            QCOMPARE(ratio, 1.0);
            QProcessEnvironment scaled;
            scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
            const QByteArray output = TestSupport::runSelfChild(
                ChildVariable, {QStringLiteral("cursorCommand"), QStringLiteral("chainStart")}, scaled);
            QVERIFY2(output.contains("Totals: 4 passed"), output.constData());
        }
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        QWindow window;
        ReplayState state;
        state.buttons = Qt::LeftButton;
        MouseCursorCommand(QPoint(11, 11)).execute(&window, state);
        QCOMPARE(state.buttons, Qt::MouseButtons(Qt::LeftButton));
        const QString warped = ratio == 1.0 ? QStringLiteral("pointerWarp 11 11") : QStringLiteral("pointerWarp 16 16");
        QCOMPARE(plugin.native()->calls(), QStringList{warped});
    }

    void chain()
    {
        if (inChild())
            QSKIP("The parent's own run");
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        plugin.native()->setPointerPosition(NativePoint(0, 0, -1));
        QStringList warps;
        for (int x : {0, 50, 75, 87, 93, 96, 98, 99, 100})
            warps << QStringLiteral("pointerWarp %1 0").arg(x);
        QCOMPARE(warpsOf(mouseCursorMoveTo(QPoint(100, 0)), plugin.native()), warps);

        plugin.native()->failWith("pointerPosition", "no pointer");
        QCOMPARE(warpsOf(mouseCursorMoveTo(QPoint(100, 0)), plugin.native()), QStringList{"pointerWarp 100 0"});

        QProcessEnvironment still;
        still.insert(QStringLiteral("WEXEL_CURSOR_ANIMATION"), QStringLiteral("0"));
        const QByteArray output =
            TestSupport::runSelfChild(ChildVariable, {QStringLiteral("chainWithoutAnimation")}, still);
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
    }

    void chainWithoutAnimation()
    {
        if (!inChild())
            QSKIP("Runs in a child without pointer animation");
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        plugin.native()->setPointerPosition(NativePoint(0, 0, -1));
        const ReplayCommandQueue chain = mouseCursorMoveTo(QPoint(40, 0));
        QCOMPARE(chain.size(), 1);
        QCOMPARE(warpsOf(chain, plugin.native()), QStringList{"pointerWarp 40 0"});
    }

    // The pointer's native position starts the chain in logical pixels, so
    // that every step lands on the line to the target.
    void chainStart()
    {
        if (!inChild())
            QSKIP("Runs in a child at pixel ratio 1.5");
        TestSupport::RecordingPlatformPlugin plugin;
        TestSupport::HookTestSeam seam(nullptr, &plugin);
        plugin.native()->setPointerPosition(NativePoint(30, 15, -1));
        const ReplayCommandQueue chain = mouseCursorMoveTo(QPoint(24, 10));
        QList<QPoint> positions;
        for (const SharedPtr<ReplayCommand> &command : chain)
            positions << static_cast<const MouseCursorCommand *>(command.data())->position();
        QCOMPARE(positions, (QList<QPoint>{{20, 10}, {22, 10}, {23, 10}, {24, 10}}));
    }

    void touchDevice()
    {
        if (inChild())
            QSKIP("The parent's own run");
        QPointer<QPointingDevice> first = fakeTouchDevice();
        QVERIFY(first);
        QCOMPARE(fakeTouchDevice(), first.data());
        QCOMPARE(first->type(), QInputDevice::DeviceType::TouchScreen);
        QCOMPARE(first->capabilities(), QInputDevice::Capabilities(QInputDevice::Capability::Position));
        QVERIFY(QInputDevice::devices().contains(first.data()));

        delete first.data();
        QVERIFY(!first);
        QPointingDevice *second = fakeTouchDevice();
        QVERIFY(second);
        QCOMPARE(second->type(), QInputDevice::DeviceType::TouchScreen);
        QVERIFY(QInputDevice::devices().contains(second));
        QCOMPARE(fakeTouchDevice(), second);
    }
};

QTEST_MAIN(tst_ReplayCommands)

#include "tst_replaycommands.moc"
