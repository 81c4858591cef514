#ifndef WEXEL_QTWRAPPER_STANDINS_H
#define WEXEL_QTWRAPPER_STANDINS_H

// The widget recorder still passes real events on untouched; until it takes
// them in itself, it says what it was handed in standInCalls(), so tests can
// see that the adapter reached it. Drop this with that pass-through.

#include <QtCore/QStringList>

namespace Wexel {
namespace QtWrapper {

// What the recorder was handed, in order ("recorder MouseButtonPress",
// ...), kept only while a test has switched it on.
QStringList &standInCalls();
// Asked for every event: read in place.
extern bool g_keepStandInCalls;
inline bool keepsStandInCalls()
{
    return g_keepStandInCalls;
}
void setKeepsStandInCalls(bool keep);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_STANDINS_H
