#include "commandqueue.h"

#include "command.h"
#include "hook.h"

namespace Wexel {

CommandQueue::~CommandQueue()
{
    qDeleteAll(m_commands);
}

void CommandQueue::add(Command *command)
{
    m_commands.append(command);
}

FunctionCallResult<void> CommandQueue::executeWith(NativeInterface *native) const
{
    FunctionCallResult<void> first;
    for (Command *command : m_commands) {
        const FunctionCallResult<void> result = command->executeWith(native);
        if (!first.isError())
            first = result;
    }
    return first;
}

FunctionCallResult<void> executeCommands(const CommandList &commands, NativeInterface *native)
{
    // Nothing can run without an interface; an empty list still succeeds.
    if (!native && !commands.isEmpty())
        return FunctionCallResult<void>::error(QStringLiteral("Platform plugin not set"));
    FunctionCallResult<void> first;
    for (const SharedPtr<Command> &command : commands) {
        const bool suppressed = native->supressFlush(true);
        const FunctionCallResult<void> result = command->executeWith(native);
        if (!first.isError())
            first = result;
        native->supressFlush(suppressed);
    }
    return first;
}

FunctionCallResult<void> executeCommands(const CommandList &commands)
{
    Hook *hook = Hook::instance();
    return executeCommands(commands, hook ? hook->nativeInterface() : nullptr);
}

} // namespace Wexel
