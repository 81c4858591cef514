#include "nativeinputstandins.h"

#include "environment.h"
#include "hook.h"


namespace Wexel {
namespace QtWrapper {

bool useCursorAnimation()
{
    static const bool animate = Environment::getVariable("WEXEL_CURSOR_ANIMATION") != "0";
    return animate;
}

NativeInterface *applicationNativeInterface()
{
    Hook *hook = Hook::instance();
    return hook ? hook->nativeInterface() : nullptr;
}

} // namespace QtWrapper
} // namespace Wexel
