#ifndef WEXEL_ENTRY_H
#define WEXEL_ENTRY_H

// How the application starts the test hook; it includes nothing else of
// the hook.
namespace Wexel {

// Opens the attach port on the loopback addresses; the hook starts when a
// runner attaches. True when the port listens.
bool allowAttaching(unsigned short port);
// Connects out to the runner the environment names, at once.
bool installBuiltinHook();

} // namespace Wexel

#endif // WEXEL_ENTRY_H
