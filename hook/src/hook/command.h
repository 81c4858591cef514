#ifndef WEXEL_COMMAND_H
#define WEXEL_COMMAND_H

#include "commandqueue.h"
#include "functioncallresult.h"
#include "inputconstants.h"
#include "nativeinterface.h"
#include "shared.h"

namespace Wexel {

// One input step through a native interface, prepared now and run later.
class Command : public Shared
{
public:
    ~Command() override;
    // On the hook's interface; the result is dropped.
    virtual void execute();
    virtual FunctionCallResult<void> executeWith(NativeInterface *native) = 0;
};

// Presses at the pointer's position.
class MouseButtonPress : public Command
{
public:
    explicit MouseButtonPress(MouseButton::Value button) : m_button(button) {}
    FunctionCallResult<void> executeWith(NativeInterface *native) override;

private:
    const MouseButton::Value m_button;
};

class MouseButtonRelease : public Command
{
public:
    explicit MouseButtonRelease(MouseButton::Value button) : m_button(button) {}
    FunctionCallResult<void> executeWith(NativeInterface *native) override;

private:
    const MouseButton::Value m_button;
};

class MouseMoveTo : public Command
{
public:
    explicit MouseMoveTo(const NativePoint &point) : m_point(point) {}
    FunctionCallResult<void> executeWith(NativeInterface *native) override;

private:
    const NativePoint m_point;
};

// A move to the point, a press and a release.
class MouseClick : public Command
{
public:
    MouseClick(int x, int y, MouseButton::Value button);
    FunctionCallResult<void> executeWith(NativeInterface *native) override;

private:
    CommandQueue m_queue;
};

} // namespace Wexel

#endif // WEXEL_COMMAND_H
