#include "arrayclass.h"

namespace Wexel {

ArrayClass::ArrayClass() : Class("Wexel_Array", true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
