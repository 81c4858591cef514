#include "nativemodifiers.h"

#include "inputconstants.h"

namespace Wexel {

FunctionCallResult<int> wexelModifiersToNative(int modifiers)
{
    constexpr int known = Modifier::Control | Modifier::Shift | Modifier::Alt | Modifier::Win | Modifier::Command;
    if (modifiers & ~known)
        return FunctionCallResult<int>::error(
            QStringLiteral("Unknown modifier bits 0x%1").arg(modifiers & ~known, 0, 16));
    // The native interfaces of this program take the hook's own bits.
    return FunctionCallResult<int>::success(modifiers);
}

} // namespace Wexel
