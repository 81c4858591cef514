#ifndef WEXEL_QTWRAPPER_REPLAYCOMMAND_H
#define WEXEL_QTWRAPPER_REPLAYCOMMAND_H

#include "shared.h"

#include <QtCore/Qt>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// What a replay sequence carries from step to step.
struct ReplayState
{
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// One timed step of a replay sequence: the sequence waits the delay, then
// executes the step on its window.
class ReplayCommand : public Shared
{
public:
    explicit ReplayCommand(unsigned delay) : m_delay(delay) {}
    ~ReplayCommand() override;

    unsigned delay() const { return m_delay; }
    virtual void execute(QWindow *window, ReplayState &state) const = 0;

    // The delay of a step that names none: 20 ms until set.
    static unsigned defaultDelay();
    static void setDefaultDelay(unsigned milliseconds);

private:
    static unsigned s_defaultDelay;
    const unsigned m_delay;
};

// A step that only waits.
class EmptyCommand : public ReplayCommand
{
public:
    explicit EmptyCommand(unsigned delay) : ReplayCommand(delay) {}
    void execute(QWindow *, ReplayState &) const override {}
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAYCOMMAND_H
