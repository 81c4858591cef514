#ifndef WEXEL_CRASHHANDLER_H
#define WEXEL_CRASHHANDLER_H

#include <string>

namespace Wexel {

// SIGSEGV, SIGILL and SIGFPE, and SIGABRT when bit 0 of flags is set. The
// first installation also makes the report pipe and its reader thread and
// primes backtrace(), so the handler itself needs no allocation.
void setCrashHandler(void (*handler)(int), int flags);
// Back to the default action, for SIGBUS too.
void unsetCrashHandler();

// The current thread's frames as readBacktrace() gives them.
std::string readBacktrace();
// "Backtrace:", then "(n) symbol" per frame, at most 50, one a line and no
// final line end. A symbol "module(mangled+offset) [address]" shows as
// "module (demangled) [address]"; one that does not demangle stays as it is.
std::string formatBacktrace(char **symbols, int count);

namespace CrashReport {

constexpr int MaxFrames = 50;
// How long a faulting thread waits for its report to go out.
constexpr int ReportTimeoutMs = 5000;

// Runs in a signal handler and makes only async-signal-safe calls: takes
// the frames, hands them to the reader thread, waits at most
// ReportTimeoutMs for the report to go out and returns. The reader formats
// them and has the hook's crashNotify() send them: itself when the GUI
// thread faulted (that thread is then stopped here), else through a queued
// call on the GUI thread.
void reportFromSignalHandler();

} // namespace CrashReport

} // namespace Wexel

#endif // WEXEL_CRASHHANDLER_H
