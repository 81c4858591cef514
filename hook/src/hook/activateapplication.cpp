#include "activateapplication.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {

void activateApplication(int)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->graphicsProxyWidget())
            continue;
        widget->raise();
        widget->activateWindow();
    }
    if (active) {
        active->raise();
        active->activateWindow();
    }
    QCoreApplication::processEvents();
}

} // namespace Wexel
