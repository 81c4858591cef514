#include "nativemodifiers.h"

#include "inputconstants.h"

namespace Wexel {

namespace {
constexpr struct {
    int hook;
    int native;
} table[] = {{Modifier::Shift, 0x1}, {Modifier::Alt, 0x4}, {Modifier::Control, 0x2}, {Modifier::Command, 0x10}};
}

FunctionCallResult<int> wexelModifiersToNative(int modifiers)
{
    int native = 0;
    int rest = modifiers;
    for (const auto &row : table) {
        if (rest & row.hook) {
            native |= row.native;
            rest &= ~row.hook;
        }
    }
    // Win has no native bit, so it always ends here.
    if (rest)
        return FunctionCallResult<int>::error(QStringLiteral("Invalid keyboard modifier(s) %1").arg(rest));
    return FunctionCallResult<int>::success(native);
}

int nativeModifiersToWexel(int nativeModifiers)
{
    int hook = 0;
    for (const auto &row : table) {
        if (nativeModifiers & row.native)
            hook |= row.hook;
    }
    return hook;
}

} // namespace Wexel
