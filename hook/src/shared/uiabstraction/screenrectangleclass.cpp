#include "screenrectangleclass.h"

namespace Wexel {

ScreenRectangle_class::ScreenRectangle_class(Namespace *ns) : Class("ScreenRectangle", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
