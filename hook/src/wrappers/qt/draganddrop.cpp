/*
 * Performs a drag gesture in one or two native phases without blocking the GUI thread. The Impl
 * functions turn objects into native points, create a self-deleting gesture and return once it has
 * started. The worker runs a phase and leaves its outcome in members, and the GUI timer reads them
 * only after the worker has stopped. When the settle time has run out, the timer either starts the
 * second phase, for a target known by name, or ends the runner's call. Both threads share the
 * members without a lock, so they must keep to this alternation.
 */
#include "draganddrop.h"

#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "globalfunctions.h"
#include "hook.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtwrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPointingDevice>

#include <atomic>

namespace Wexel {
namespace QtWrapper {

namespace {

constexpr int FollowInterval = 20;
// Atomic because the worker reads it in run() while another thread may be setting it.
std::atomic<int> s_settleTime{DragAndDrop::DefaultSettleTime};
constexpr int BeginStepFactor = 9;

// A default-made point counts as invalid, which is what callers test with isValid().
NativePoint invalidPoint()
{
    return NativePoint();
}

QString unusableText(SharedPtr<Object> object, const char *role)
{
    return QStringLiteral("invalid type (") + classNameOf(object) + QLatin1String(") of ") + QLatin1String(role)
        + QLatin1String(" object");
}

SharedPtr<Object> refuse(SharedPtr<Object> object, const char *role)
{
    return failWith(unusableText(object, role));
}

} // namespace

DragAndDrop::DragAndDrop(NativePoint source, NativePoint target, int action, int button)
    : mode(ObjectToObject), source(source), target(target), action(action), button(button)
{
    init();
}

// Only the source is a native point yet; the offset is kept as it is until timerEvent() has found
// the target object.
DragAndDrop::DragAndDrop(NativePoint source, const QString &targetName, QPoint targetOffset, int action, int button)
    : mode(ObjectToName), source(source), targetOffset(targetOffset), action(action), button(button),
      targetName(targetName)
{
    init();
}

// The number of integers selects the half gesture: one means the start of a drag, two mean a drop.
DragAndDrop::DragAndDrop(NativePoint source, int button)
    : mode(StartDrag), source(source), action(0), button(button)
{
    init();
}

DragAndDrop::DragAndDrop(NativePoint target, int action, int button)
    : mode(DropOn), target(target), action(action), button(button)
{
    init();
}

DragAndDrop::~DragAndDrop()
{
    // The worker uses the copy: it must be done with it first.
    wait();
    native.reset();
}

// Shared by the constructors and run on the creating thread. The worker must have its own copy of
// the interface; if there is none, native stays null and run() reports that as the phase's error.
void DragAndDrop::init()
{
    if (NativeInterface *interface = adapterNativeInterface())
        native.reset(interface->threadSafeCopy());
    // Qt makes its pointer device on first use, as a child of the
    // application: the worker's first move must not be that use.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QPointingDevice::primaryPointingDevice();
    // A process that quits while the worker drives input waits for it.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { wait(); });
}

int DragAndDrop::settleTime()
{
    return s_settleTime;
}

void DragAndDrop::setSettleTime(int milliseconds)
{
    s_settleTime = milliseconds;
}

// Move overrides copy while link is added to either: copy with move gives 1, move with link gives
// 1 | 4 = 5, and no action gives 0.
int DragAndDrop::nativeModifiers(int action)
{
    int mask = 0;
    if (action & Qt::CopyAction)
        mask = 2;
    if (action & Qt::MoveAction)
        mask = 1;
    if (action & Qt::LinkAction)
        mask |= 4;
    return mask;
}

MouseButton::Value DragAndDrop::nativeButton(int button)
{
    switch (button) {
    case Qt::RightButton:
        return MouseButton::RightButton;
    case Qt::MiddleButton:
        return MouseButton::MiddleButton;
    // Any other value, 0 included, is treated as the left button.
    default:
        return MouseButton::LeftButton;
    }
}

void DragAndDrop::go()
{
    // The worker is started before the timer, so a tick that finds it stopped knows the phase is
    // over. Ticks arrive through the event loop, after this method has returned, so the runner's
    // call is open before finish() can close it.
    start(QThread::InheritPriority);
    timerId = startTimer(FollowInterval);
    hook = Hook::instance();
    if (hook)
        hook->beginAsyncCall();
}

// The drop action's keys where the interface can press them, else none:
// the interfaces here refuse every mask but 0, and the drop happens without
// keys then. Releasing keys that are up asks without pressing anything.
int pressableModifiers(NativeInterface *native, int modifiers)
{
    if (modifiers == 0 || !native->pressReleaseModifiers(modifiers, false).isError())
        return modifiers;
    return 0;
}

// Executes one phase on the worker thread, chosen by mode; a target known by name makes it run
// twice on the same object. It must not touch the inspector or the hook, so errors go into
// runError for the GUI thread to report.
void DragAndDrop::run()
{
    int modifiers = nativeModifiers(action);
    const MouseButton::Value nativeButtonValue = nativeButton(button);
    // Refilled for every phase. With 1000 ms and a 20 ms tick the follower waits 50 ticks after
    // the worker has stopped.
    settleCountdown = s_settleTime;
    if (!native) {
        runError = QStringLiteral("No native interface");
        return;
    }
    // Modifiers matter where a drop takes place, so the check is skipped for a phase that only
    // begins a drag.
    if (mode == ObjectToObject || mode == DropOn)
        modifiers = pressableModifiers(native.get(), modifiers);
    FunctionCallResult<void> result = FunctionCallResult<void>::success();
    switch (mode) {
    case ObjectToObject:
        result = native->pointerDragAndDrop(source, target.x - source.x, target.y - source.y, nativeButtonValue,
                                            modifiers);
        break;
    case ObjectToName:
    case StartDrag:
        result = native->pointerDragAndDropBegin(source, nativeButtonValue, BeginStepFactor);
        break;
    case DropOn:
    case ReleaseInPlace:
        result = native->pointerDragAndDropEnd(target, nativeButtonValue, modifiers, mode == DropOn);
        break;
    default:
        break;
    }
    if (result.isError() && runError.isEmpty())
        runError = result.errorMessage();
}

// Does nothing while the worker runs, which keeps its members untouched and starts the settle
// countdown only after the native phase has ended.
void DragAndDrop::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId || isRunning())
        return;
    // A refused phase ends the call at once: a failed begin runs no drop.
    if (!runError.isEmpty()) {
        fail(runError);
        finish();
        return;
    }
    settleCountdown -= FollowInterval;
    if (settleCountdown > 0)
        return;
    if (mode != ObjectToName) {
        finish();
        return;
    }
    // Assume the drop will fail: the button is down and has to be released, so the default is a
    // release at the source. Only a found, ready and usable target changes this to a real drop.
    // Either way mode is no longer ObjectToName, so the next settled tick finishes the call.
    target = source;
    mode = ReleaseInPlace;
    Application *application = Application::self();
    const SharedPtr<Object> object = application ? application->findObject(targetName) : SharedPtr<Object>();
    if (object) {
        const FunctionCallResult<void> ready = application->checkObjectReady(object);
        if (ready.isError()) {
            fail(QStringLiteral("object '%1' not ready: %2").arg(targetName, ready.errorMessage()));
        } else {
            const NativePoint point = dndTarget(object, targetOffset);
            if (point.isValid()) {
                mode = DropOn;
                target = point;
            } else {
                fail(unusableText(object, "target"));
            }
        }
    } else {
        fail(QStringLiteral("object not found: '") + targetName + QLatin1Char('\''));
    }
    // Runs the second phase even after a failure above; the failure is kept and reported by
    // finish().
    start(QThread::InheritPriority);
}

// Records a failure without ending the gesture. The first text is kept for the end of the call,
// though the inspector is given each one as it occurs.
void DragAndDrop::fail(const QString &text)
{
    if (!failed)
        failure = text;
    failed = true;
    Inspector::self()->setError(text);
}

void DragAndDrop::finish()
{
    killTimer(timerId);
    timerId = 0;
    // Deferred because this runs inside the object's own timerEvent(), which still has to return.
    deleteLater();
    // Other calls may have come between: the runner reads this one's error.
    if (failed)
        Inspector::self()->setError(failure);
    // The pointer is null if no hook was there at the start or it has since been destroyed; then
    // there is no call to close.
    if (hook)
        hook->finishAsyncVoidCall(!failed);
}

// Makes the position visible before converting it, because scrolling can change where the object
// lies on the screen. An interaction delegate is optional, but without a geometry delegate no
// point can be computed.
NativePoint dndTarget(SharedPtr<Object> object, const QPoint &position)
{
    if (!object || object->isNull())
        return invalidPoint();
    if (InteractionDelegate *interaction = interactionDelegateOf(object)) {
        if (!interaction->ensureVisible(object, position.x(), position.y()))
            return invalidPoint();
    }
    auto *geometry = getDelegate<GeometryDelegate>(object->type());
    if (!geometry)
        return invalidPoint();
    const Point<> native = geometry->relativeToNative(object, position.x(), position.y());
    if (!native.isValid())
        return invalidPoint();
    return NativePoint(native.x, native.y, native.extra);
}

// Both points are checked before a gesture is created, so a refusal presses nothing. Success here
// means only that the gesture has started; its outcome comes through the hook when it finishes.
// The gesture deletes itself, so no pointer to it is kept.
SharedPtr<Object> dragAndDropImpl(SharedPtr<Object> source, const QPoint &sourcePosition, SharedPtr<Object> target,
                                  const QPoint &targetPosition, int action, int button)
{
    const NativePoint from = dndTarget(source, sourcePosition);
    if (!from.isValid())
        return refuse(source, "source");
    const NativePoint to = dndTarget(target, targetPosition);
    if (!to.isValid())
        return refuse(target, "target");
    (new DragAndDrop(from, to, action, button))->go();
    return succeeded();
}

// A bad target name cannot be refused here; it surfaces as the call's error after the drag has
// begun.
SharedPtr<Object> dragAndDropImpl(SharedPtr<Object> source, const QPoint &sourcePosition, const QString &targetName,
                                  const QPoint &targetPosition, int action, int button)
{
    const NativePoint from = dndTarget(source, sourcePosition);
    if (!from.isValid())
        return refuse(source, "source");
    (new DragAndDrop(from, targetName, targetPosition, action, button))->go();
    return succeeded();
}

SharedPtr<Object> startDragImpl(SharedPtr<Object> object, const QPoint &position, int button)
{
    const NativePoint from = dndTarget(object, position);
    if (!from.isValid())
        return refuse(object, "source");
    (new DragAndDrop(from, button))->go();
    return succeeded();
}

SharedPtr<Object> dropOnImpl(SharedPtr<Object> object, const QPoint &position, int action, int button)
{
    const NativePoint to = dndTarget(object, position);
    if (!to.isValid())
        return refuse(object, "target");
    (new DragAndDrop(to, action, button))->go();
    return succeeded();
}

} // namespace QtWrapper
} // namespace Wexel
