#ifndef WEXEL_QTWRAPPER_DRAGANDDROP_H
#define WEXEL_QTWRAPPER_DRAGANDDROP_H

// Real drag-and-drop gestures: a worker thread drives a thread-safe copy
// of the native interface while a timer on the GUI thread follows it,
// resolves a drop target known by name between the two halves and ends
// the runner's call once the gesture has settled.

#include "nativeinterface.h"
#include "object.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <memory>

namespace Wexel {

class Hook;

namespace QtWrapper {

class DragAndDrop : public QThread
{
public:
    enum Mode { ObjectToObject, ObjectToName, StartDrag, DropOn, ReleaseInPlace };

    static constexpr int DefaultSettleTime = 1000;

    DragAndDrop(NativePoint source, NativePoint target, int action, int button);
    DragAndDrop(NativePoint source, const QString &targetName, QPoint targetOffset, int action, int button);
    DragAndDrop(NativePoint source, int button);
    DragAndDrop(NativePoint target, int action, int button);
    ~DragAndDrop() override;

    // Starts the worker and the follower and opens the runner's call.
    void go();

    // The native modifier mask of a drop action and the native button of a
    // Qt button value.
    static int nativeModifiers(int action);
    static MouseButton::Value nativeButton(int button);

    // How long each native phase settles before the next step or the end of
    // the call, in milliseconds, for the gestures started afterwards.
    static int settleTime();
    static void setSettleTime(int milliseconds);

protected:
    void timerEvent(QTimerEvent *event) override;
    void run() override;

private:
    void init();
    void fail(const QString &text);
    void finish();

    int mode;
    NativePoint source;
    NativePoint target;
    QPoint targetOffset;
    int action;
    int button;
    int settleCountdown = 0;
    int timerId = 0;
    QString targetName;
    std::unique_ptr<NativeInterface> native;
    bool failed = false;
    // The first failure, the call's error when it ends.
    QString failure;
    // The run's first error; written by the worker, read by the GUI thread
    // only while the worker is not running.
    QString runError;
    // The hook whose call this gesture opened; only that one is closed.
    QPointer<Hook> hook;
};

// The native point of a position inside the object; invalid when the object
// cannot take part in a drag (ensureVisible runs here).
NativePoint dndTarget(SharedPtr<Object> object, const QPoint &position);

SharedPtr<Object> dragAndDropImpl(SharedPtr<Object> source, const QPoint &sourcePosition, SharedPtr<Object> target,
                                  const QPoint &targetPosition, int action, int button);
// The target is looked up by name once the drag has begun and settled.
SharedPtr<Object> dragAndDropImpl(SharedPtr<Object> source, const QPoint &sourcePosition, const QString &targetName,
                                  const QPoint &targetPosition, int action, int button);
SharedPtr<Object> startDragImpl(SharedPtr<Object> object, const QPoint &position, int button);
SharedPtr<Object> dropOnImpl(SharedPtr<Object> object, const QPoint &position, int action, int button);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_DRAGANDDROP_H
