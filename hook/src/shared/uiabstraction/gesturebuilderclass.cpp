#include "gesturebuilderclass.h"

namespace Wexel {

GestureBuilderClass::GestureBuilderClass(Namespace *ns) : Class("GestureBuilder", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
