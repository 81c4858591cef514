#pragma once

#include <QtCore/QtGlobal>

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
