// Linked into every executable of the cross-built test tree, whose programs
// run under qemu's user-mode emulator (TAVLO_CLONE_FALLBACK). Qt starts child
// processes with clone(CLONE_PIDFD) once waitid(P_PIDFD) answers as a kernel
// of 5.4 or later does; qemu 7.2 passes that waitid to the kernel but refuses
// the clone flag, so every QProcess would fail to start. Answering the probe
// as an older kernel does makes Qt fork the classic way instead.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// What waitid() takes for "wait for the process of this pidfd" (Linux 5.4).
constexpr long PidfdIdType = 3;
using SyscallFunction = long (*)(long, ...);
} // namespace

extern "C" long syscall(long number, ...) noexcept
{
    va_list list;
    va_start(list, number);
    long arguments[6];
    for (long &argument : arguments)
        argument = va_arg(list, long);
    va_end(list);
#ifdef SYS_waitid
    if (number == SYS_waitid && arguments[0] == PidfdIdType) {
        errno = ENOSYS;
        return -1;
    }
#endif
    static const auto next = reinterpret_cast<SyscallFunction>(dlsym(RTLD_NEXT, "syscall"));
    return next(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                arguments[5]);
}
