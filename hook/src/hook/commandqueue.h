#ifndef WEXEL_COMMANDQUEUE_H
#define WEXEL_COMMANDQUEUE_H

#include "functioncallresult.h"
#include "shared.h"

#include <QtCore/QList>

namespace Wexel {

class Command;
class NativeInterface;

// Commands run in order; the queue owns and deletes them.
class CommandQueue
{
public:
    CommandQueue() = default;
    ~CommandQueue();
    CommandQueue(const CommandQueue &) = delete;
    CommandQueue &operator=(const CommandQueue &) = delete;

    void add(Command *command);
    // Every command runs; the first failure is the result.
    FunctionCallResult<void> executeWith(NativeInterface *native) const;

private:
    QList<Command *> m_commands;
};

using CommandList = QList<SharedPtr<Command>>;

// Every command runs with the interface's flushing held back around it; the
// first failure is the result.
FunctionCallResult<void> executeCommands(const CommandList &commands, NativeInterface *native);
// The same on the hook's interface.
FunctionCallResult<void> executeCommands(const CommandList &commands);

} // namespace Wexel

#endif // WEXEL_COMMANDQUEUE_H
