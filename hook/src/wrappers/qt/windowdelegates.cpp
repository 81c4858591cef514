#include "windowdelegates.h"

#include "qwidgetwindowinteractiondelegate.h"
#include "qwindowinteractiondelegate.h"
#include "qwindowwindowinteractiondelegate.h"
#include "windowgeometrydelegate.h"

namespace Wexel {
namespace QtWrapper {

// The delegates register themselves and live as long as the process.
void initQWidgetDelegates()
{
    new QWidgetWindowInteractionDelegate;
}

// The window's property-value delegate joins these where it is built.
void initWindowDelegates()
{
    new WindowGeometryDelegate;
    new QWindowWindowInteractionDelegate;
    addQWindowInteractionDelegate();
}

} // namespace QtWrapper
} // namespace Wexel
