#ifndef TAVLO_OVALOTRACKERTYPES_H
#define TAVLO_OVALOTRACKERTYPES_H

#include <QtCore/QString>

namespace OvaloTracker {

// A named value sent along with an event.
template <typename T>
struct ContextData
{
    QString key;
    T value;
};

struct EventCoordinates
{
    int x = 0;
    int y = 0;
};

} // namespace OvaloTracker

#endif // TAVLO_OVALOTRACKERTYPES_H
