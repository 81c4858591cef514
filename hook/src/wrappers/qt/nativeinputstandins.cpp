#include "nativeinputstandins.h"

#include "hook.h"

namespace Wexel {
namespace QtWrapper {

NativeInterface *applicationNativeInterface()
{
    Hook *hook = Hook::instance();
    return hook ? hook->nativeInterface() : nullptr;
}

} // namespace QtWrapper
} // namespace Wexel
