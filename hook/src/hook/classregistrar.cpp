#include "classregistrar.h"

#include "hook.h"

namespace Wexel {

int ClassRegistrar::depth = 0;
int ClassRegistrar::firstId[2] = {0, 0};

ClassRegistrar::ClassRegistrar()
{
    ++depth;
}

ClassRegistrar::~ClassRegistrar()
{
    if (--depth == 0) {
        if (Hook *hook = Hook::instance())
            hook->registerClasses(firstId[Runner]);
    }
}

} // namespace Wexel
