#include "globalclass.h"

namespace Wexel {

GlobalClass::GlobalClass() : Class("Wexel::Global", true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
