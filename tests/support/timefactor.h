#pragma once

#include <QtCore/QtGlobal>

// Programs that run under an emulator (the cross-built test tree) take
// several times as long as native ones; their CTest entries pass the factor
// in TAVLO_TEST_TIME_FACTOR (cmake/Tavlo.cmake). A test's waits for other
// processes and for events grow by it; what it checks does not change.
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
