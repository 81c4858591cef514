#ifndef WEXEL_QTWRAPPER_REPLAYCOMMANDSEQUENCE_H
#define WEXEL_QTWRAPPER_REPLAYCOMMANDSEQUENCE_H

#include "mousecommand.h"

#include <QtCore/QObject>
#include <QtGui/QWindow>

#include <memory>

namespace Wexel {
namespace QtWrapper {

class ReplayCommandSequencePrivate;

// Runs replay steps one per timer tick against one window and keeps the
// runner's script call open until the last step has run. Made with new;
// deletes itself when done.
class ReplayCommandSequence : public QObject
{
    Q_OBJECT
public:
    ReplayCommandSequence(QWindow *window, Qt::KeyboardModifiers modifiers);
    ~ReplayCommandSequence() override;

    void execute(const ReplayCommandQueue &queue);

    // How long a step may block (in a nested event loop) before the
    // runner's call is released.
    static constexpr int WatchdogMilliseconds = 3000;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void scheduleNextOrFinish();
    void finishAsyncCall();

    std::unique_ptr<ReplayCommandSequencePrivate> d;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAYCOMMANDSEQUENCE_H
