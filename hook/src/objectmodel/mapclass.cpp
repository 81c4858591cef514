#include "mapclass.h"

namespace Wexel {

MapClass::MapClass() : Class("Wexel_Map", true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
