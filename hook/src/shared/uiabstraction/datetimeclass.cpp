#include "datetimeclass.h"

namespace Wexel {

DateTime_class::DateTime_class(Namespace *ns) : Class("DateTime", ns, true)
{
    setNumConstructors(0);
    setNumMethods(0);
    setNumProperties(0);
    setNumEnums(0);
}

} // namespace Wexel
