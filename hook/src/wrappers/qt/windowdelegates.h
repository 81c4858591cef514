#ifndef WEXEL_QTWRAPPER_WINDOWDELEGATES_H
#define WEXEL_QTWRAPPER_WINDOWDELEGATES_H

namespace Wexel {
namespace QtWrapper {

// The window-interaction delegate of "QWidget". The hook's delegate set-up
// calls it after it has made the widget's geometry and input delegates.
void initQWidgetDelegates();
// The geometry and window-interaction delegates of "QWindow", right after
// the widget's.
void initWindowDelegates();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWDELEGATES_H
