#include "windowdelegates.h"

#include "qwidgetwindowinteractiondelegate.h"
#include "qwindowwindowinteractiondelegate.h"
#include "windowgeometrydelegate.h"

namespace Wexel {
namespace QtWrapper {

// The delegates register themselves and live as long as the process.
void initQWidgetDelegates()
{
    new QWidgetWindowInteractionDelegate;
}

// The window's input-replay and property-value delegates join these where
// they are built.
void initWindowDelegates()
{
    new WindowGeometryDelegate;
    new QWindowWindowInteractionDelegate;
}

} // namespace QtWrapper
} // namespace Wexel
