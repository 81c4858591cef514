#include "widgetdesktopimage.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

bool qWidgetDesktopImage(QImage *image, double *scale)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QList<QWidget *> shown;
    QRect extent;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (!widget->isVisible() || !widget->isWindow())
            continue;
        shown.append(widget);
        extent |= widget->geometry();
    }
    if (shown.isEmpty() || extent.right() < 0 || extent.bottom() < 0)
        return false;
    QImage painted(extent.right() + 1, extent.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::black);
    QPainter painter(&painted);
    for (QWidget *widget : shown)
        widget->render(&painter, widget->geometry().topLeft());
    painter.end();
    *image = painted;
    *scale = 1.0;
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
