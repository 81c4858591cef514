#pragma once

#include <QtCore/QtGlobal>
#include <QtTest/QTest>

// The test programs of a cross-built tree run under qemu's user-mode
// emulator; their CTest entries say so in TAVLO_TEST_EMULATOR and pass the
// factor of their time limits in TAVLO_TEST_TIME_FACTOR (cmake/Tavlo.cmake).

// True under the emulator. A case that needs what the emulator does not
// offer (a kernel feature it refuses) skips there with the reason; anywhere
// else the same failure is a fault.
inline bool runsUnderEmulator()
{
    return qEnvironmentVariableIsSet("TAVLO_TEST_EMULATOR");
}

// Skips the case under the emulator, with the reason.
#define TAVLO_SKIP_UNDER_EMULATOR(reason) \
    do { \
        if (runsUnderEmulator()) \
            QSKIP(reason); \
    } while (false)

// The kernel starts every emulated program through the emulator, and names
// the emulator as its executable in /proc/<pid>/exe: a process cannot be
// found by its program there.
#define TAVLO_EMULATED_EXE_REASON \
    "under qemu's user-mode emulator /proc/<pid>/exe names the emulator for every arm64 process, " \
    "so processes cannot be found by their executable"

// Emulated code runs several times slower: a test's waits for other
// processes and for events grow by this factor; what it checks does not.
inline int testTimeFactor()
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("TAVLO_TEST_TIME_FACTOR", &ok);
    return ok && factor > 1 ? factor : 1;
}

// A time limit in milliseconds, grown by the factor.
inline int scaledTimeout(int milliseconds)
{
    return milliseconds * testTimeFactor();
}
