#ifndef WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H
#define WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H

class QImage;

namespace Wexel {
namespace QtWrapper {

// A desktop image painted from the visible top-level widgets, from the
// desktop's origin to the farthest widget corner, without asking the screen;
// false when no widget is visible.
bool qWidgetDesktopImage(QImage *image, double *scale);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H
