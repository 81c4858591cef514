/*
 * Takes a picture of the desktop from inside the application, by letting a lone screen-filling
 * widget paint itself and otherwise asking the extensions.
 */
#include "widgetdesktopimage.h"

#include "extensionmanager.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

bool isNotOnScreen(QWidget *widget)
{
    return !widget->isVisible() || widget->isMinimized();
}

bool isLikelyFullscreen(QWidget *widget)
{
    if (widget->isFullScreen())
        return true;
    // A widget without a native window has no handle; it then counts as fullscreen through its
    // state flag alone.
    const QWindow *window = widget->windowHandle();
    const QScreen *screen = window ? window->screen() : nullptr;
    return screen && screen->size() == widget->size();
}

bool qWidgetDesktopImage(QImage *image, double *scale)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QList<QWidget *> shown = QApplication::topLevelWidgets();
    shown.removeIf(isNotOnScreen);
    // With several windows shown, a grab of one would miss the others.
    if (shown.size() != 1 || !isLikelyFullscreen(shown.front()))
        return false;
    QWidget *widget = shown.front();
    *image = widget->grab(QRect(QPoint(0, 0), QSize(-1, -1))).toImage();
    if (image->isNull())
        return false;
    // An 800 wide widget grabbed as 1600 pixels gives 2.0. With a zero width *scale keeps the
    // caller's value.
    if (scale && widget->width() > 0)
        *scale = double(image->width()) / double(widget->width());
    return true;
}

bool widgetOrExtensionDesktopImage(QImage *image, double *scale)
{
    // Without a manager no extension registered a grab.
    return qWidgetDesktopImage(image, scale)
        || (ExtensionManager::initialized() && ExtensionManager::self()->desktopImage(image, scale));
}

} // namespace QtWrapper
} // namespace Wexel
