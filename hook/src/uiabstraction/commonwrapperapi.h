#pragma once

namespace Wexel {

// The toolkit-neutral global functions of the script API: input at screen
// positions, native clicks and text, and the clipboard, all through the
// hook's native interface. Each registration runs once, at the wrapper's
// start; registerTypes comes before registerConsoleFunctions.
class CommonWrapperAPI
{
public:
    // "MouseButton" and "KeyboardModifier".
    static void registerTypes();
    // mouseClick, doubleClick, tapObject, touchPress, touchMove,
    // touchRelease, touchAndDrag.
    static void registerConsoleFunctions();
    // sendNativeEvent, nativeType, nativeMouseClick.
    static void registerNativeFunctions();
    // setClipboardText, getClipboardText.
    static void registerClipboardFunctions();
};

} // namespace Wexel
