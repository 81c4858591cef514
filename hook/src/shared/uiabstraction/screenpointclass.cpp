#include "screenpointclass.h"

namespace Wexel {

ScreenPointClass::ScreenPointClass(Namespace *ns) : Class("ScreenPoint", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
