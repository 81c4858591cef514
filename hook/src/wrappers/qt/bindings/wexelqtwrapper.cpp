#include "wexelqtwrapper.h"

#include "classregistrar.h"
#include "qtbindingsinit.h"

#include <initializer_list>

namespace Wexel {

void wexelqtwrapper_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The runner hears of the whole batch at once.
    ClassRegistrar batch;
    // Every header's classes first: their members name each other's
    // classes only when first used.
    for (auto init : {WEXEL_INITS})
        init();
    for (auto init : {WEXEL_GINITS})
        init();
}

} // namespace Wexel
