#pragma once

#include <QtCore/QtGlobal>

// A case that waits out a real fixed interval runs as a CTest entry of its
// own (tavlo_add_long_wait_test), so that no entry runs much over a minute;
// the program's main entry skips it.
inline bool longWaitRunsApart()
{
    return qEnvironmentVariableIsSet("TAVLO_LONG_WAITS_APART");
}
