#include "command.h"

#include "hook.h"

namespace Wexel {

Command::~Command() = default;

void Command::execute()
{
    Hook *hook = Hook::instance();
    if (NativeInterface *native = hook ? hook->nativeInterface() : nullptr)
        executeWith(native);
}

FunctionCallResult<void> MouseButtonPress::executeWith(NativeInterface *native)
{
    return native->pointerButton(m_button, true, 1);
}

FunctionCallResult<void> MouseButtonRelease::executeWith(NativeInterface *native)
{
    return native->pointerButton(m_button, false, 1);
}

FunctionCallResult<void> MouseMoveTo::executeWith(NativeInterface *native)
{
    return native->pointerMove(m_point);
}

MouseClick::MouseClick(int x, int y, MouseButton::Value button)
{
    m_queue.add(new MouseMoveTo(NativePoint(x, y, -1)));
    m_queue.add(new MouseButtonPress(button));
    m_queue.add(new MouseButtonRelease(button));
}

FunctionCallResult<void> MouseClick::executeWith(NativeInterface *native)
{
    return m_queue.executeWith(native);
}

} // namespace Wexel
