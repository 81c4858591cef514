#ifndef WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H
#define WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H

class QImage;
class QWidget;

namespace Wexel {
namespace QtWrapper {

// The desktop as the one on-screen top-level widget paints itself, when it
// fills its screen; false otherwise. scale, when given, is image pixels per
// widget pixel.
bool qWidgetDesktopImage(QImage *image, double *scale);
// That image, else what an extension grabs.
bool widgetOrExtensionDesktopImage(QImage *image, double *scale);
bool isNotOnScreen(QWidget *widget);
// Full screen, or exactly its screen's size.
bool isLikelyFullscreen(QWidget *widget);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WIDGETDESKTOPIMAGE_H
