#include "replaycommandsequence.h"

#include "hook.h"
#include "log.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimerEvent>

namespace Wexel {
namespace QtWrapper {

class ReplayCommandSequencePrivate
{
public:
    QPointer<QWindow> window;
    ReplayState state;
    QBasicTimer stepTimer;
    ReplayCommandQueue queue;
    QBasicTimer watchdog;
    bool asyncCallPending = false;
};

ReplayCommandSequence::ReplayCommandSequence(QWindow *window, Qt::KeyboardModifiers modifiers)
    : d(new ReplayCommandSequencePrivate)
{
    d->window = window;
    d->state.modifiers = modifiers;
    if (Hook *hook = Hook::instance()) {
        d->asyncCallPending = true;
        hook->beginAsyncCall();
    }
}

ReplayCommandSequence::~ReplayCommandSequence()
{
    finishAsyncCall();
}

void ReplayCommandSequence::execute(const ReplayCommandQueue &queue)
{
    d->queue = queue;
    scheduleNextOrFinish();
}

void ReplayCommandSequence::scheduleNextOrFinish()
{
    if (d->queue.isEmpty()) {
        d->stepTimer.stop();
        finishAsyncCall();
        deleteLater();
        return;
    }
    d->stepTimer.start(int(d->queue.head()->delay()), this);
}

void ReplayCommandSequence::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->watchdog.timerId()) {
        Log::warning("Wexel replay blocked by nested eventloop, continuing with async replay.");
        d->watchdog.stop();
        finishAsyncCall();
        scheduleNextOrFinish();
        return;
    }
    if (event->timerId() != d->stepTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // A step that opens a nested loop keeps this handler running: the step
    // timer stays armed but Qt does not fire it again meanwhile.
    d->stepTimer.stop();
    if (d->queue.isEmpty()) {
        scheduleNextOrFinish();
        return;
    }
    const SharedPtr<ReplayCommand> step = d->queue.dequeue();
    if (QWindow *window = d->window.data()) {
        d->watchdog.start(WatchdogMilliseconds, this);
        QPointer<ReplayCommandSequence> self(this);
        step->execute(window, d->state);
        if (!self)
            return;
        d->watchdog.stop();
    }
    scheduleNextOrFinish();
}

void ReplayCommandSequence::finishAsyncCall()
{
    if (!d->asyncCallPending)
        return;
    d->asyncCallPending = false;
    if (Hook *hook = Hook::instance())
        hook->finishAsyncVoidCall(true);
}

} // namespace QtWrapper
} // namespace Wexel
