#include "grabwindow.h"

#include "inspector.h"
#include "qobjectwrapper.h"
#include "qtwrapper.h"
#include "screenshot.h"
#include "windowhelpers.h"
#include "wrapperconfig.h"
#include "wrapvalue.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {

// The reason a window cannot be grabbed, or none.
QString grabRefusal(QWindow *window)
{
    if (!window->isVisible())
        return QStringLiteral("Cannot grab contents from invisible window");
    if (!window->isExposed())
        return QStringLiteral("Cannot grab contents from unexposed window");
    if (window->windowState() == Qt::WindowMinimized)
        return QStringLiteral("Cannot grab contents from minimized window");
    return QString();
}

} // namespace

int configuredDisplayRotation()
{
    const Application *application = Application::self();
    const WrapperConfig *config = application ? application->wrapperConfig() : nullptr;
    return config ? config->displayRotation() : 0;
}

bool isWindowGrabbable(QWindow *window, const QRect &)
{
    const QString refusal = grabRefusal(window);
    if (refusal.isEmpty())
        return true;
    Inspector::self()->setError(refusal);
    return false;
}

QPixmap nativeGrabWindow(QWindow *window, const QRect &rect)
{
    QScreen *screen = window->screen();
    if (!screen)
        return QPixmap();
    return screen->grabWindow(window->winId(), rect.x(), rect.y(), rect.width(), rect.height());
}

FunctionCallResult<QPixmap> grabWindowPixmap(QWindow *window, const QRect &rect)
{
    const QString refusal = grabRefusal(window);
    if (!refusal.isEmpty()) {
        Inspector::self()->setError(refusal);
        return FunctionCallResult<QPixmap>::error(refusal);
    }
    const CursorCleaner cleaner;
    const QPixmap pixmap = Screenshot::rotated(nativeGrabWindow(window, rect), configuredDisplayRotation());
    if (pixmap.isNull()) {
        const QString text = QStringLiteral("Grabbing contents from window returned no data");
        Inspector::self()->setError(text);
        return FunctionCallResult<QPixmap>::error(text);
    }
    return FunctionCallResult<QPixmap>::success(pixmap);
}

SharedPtr<Object> createResultObject(const QPixmap &pixmap)
{
    const QPixmap turned = Screenshot::rotated(pixmap, configuredDisplayRotation());
    if (turned.isNull()) {
        Inspector::self()->setError(QStringLiteral("Grabbing contents from window returned no data"));
        return SharedPtr<Object>();
    }
    return wrapValue<QPixmap>("QPixmap", turned);
}

SharedPtr<Object> grabWindow(QWindow *window, const QRect &rect)
{
    if (!isWindowGrabbable(window, rect))
        return SharedPtr<Object>();
    const CursorCleaner cleaner;
    return createResultObject(nativeGrabWindow(window, rect));
}

SharedPtr<Object> grabQWindow(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args.at(0);
    QWindow *window = unwrapQObject<QWindow>(object);
    if (!window) {
        Inspector::self()->setError(QStringLiteral("Cannot create screenshot for null object of type %1")
                                        .arg(object ? object->className() : QString()));
        return SharedPtr<Object>();
    }
    return grabWindow(window, QRect(QPoint(0, 0), window->size()));
}

} // namespace QtWrapper
} // namespace Wexel
