#ifndef WEXEL_QTWRAPPER_NATIVEEVENTFILTER_H
#define WEXEL_QTWRAPPER_NATIVEEVENTFILTER_H

namespace Wexel {
namespace QtWrapper {

// The window system's own events need nothing from the hook on the
// platforms it runs on, so installing and removing do nothing.
class NativeEventFilter
{
public:
    static void installEventFilter();
    static void removeEventFilter();

    // A close or move that came from the window system, not from Qt.
    static bool sSpontClose;
    static bool sSpontMove;
};

// Qt's own dialogs instead of the platform's.
void disableNativeDialogs();
// Menu bars stay in their windows.
void disableNativeMenuBarMerging();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NATIVEEVENTFILTER_H
