#include "windowhelpers.h"

#include "delegatefactory.h"
#include "environment.h"
#include "faketouchdevice.h"
#include "geometrydelegate.h"
#include "qobjectwrapper.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPointingDevice>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
struct Mapping
{
    SharedPtr<Object> object;
    GeometryDelegate *delegate = nullptr;
};

Mapping mappingOf(QObject *object)
{
    Mapping mapping;
    mapping.object = wrapQObject(object);
    if (mapping.object)
        mapping.delegate = getDelegate<GeometryDelegate>(mapping.object->type());
    return mapping;
}
}

Point<> geometryDelegateMapToGlobal(QObject *object, const QPoint &point)
{
    const Mapping mapping = mappingOf(object);
    return mapping.delegate ? mapping.delegate->relativeToGlobal(mapping.object, point.x(), point.y()) : Point<>();
}

Rect<> geometryDelegateMapToGlobal(QObject *object, const QRect &rect)
{
    const Point<> corner = geometryDelegateMapToGlobal(object, rect.topLeft());
    return Rect<>(corner.x, corner.y, rect.width(), rect.height(), -1);
}

Point<> geometryDelegateMapToNative(QObject *object, const QPoint &point)
{
    const Mapping mapping = mappingOf(object);
    return mapping.delegate ? mapping.delegate->relativeToNative(mapping.object, point.x(), point.y()) : Point<>();
}

Rect<> geometryDelegateMapToNative(QObject *object, const QRect &rect)
{
    const Mapping mapping = mappingOf(object);
    if (!mapping.delegate)
        return Rect<>(0, 0, -1, -1, -1);
    const Point<> from = mapping.delegate->relativeToNative(mapping.object, rect.x(), rect.y());
    const Point<> to =
        mapping.delegate->relativeToNative(mapping.object, rect.x() + rect.width(), rect.y() + rect.height());
    return Rect<>(from.x, from.y, to.x - from.x, to.y - from.y, -1);
}

bool getCursorAnimationSetting()
{
    return Environment::getVariable("WEXEL_CURSOR_ANIMATION") != "0";
}

bool useCursorAnimation()
{
    static const bool animated = getCursorAnimationSetting();
    return animated;
}

CursorCleaner::CursorCleaner()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

CursorCleaner::~CursorCleaner()
{
    QGuiApplication::restoreOverrideCursor();
}

void prepareDesktopForAction()
{
}

QWidget *findToplevelWidgetForWindow(QWindow *window)
{
    const QWidgetList toplevels = QApplication::topLevelWidgets();
    for (QWidget *widget : toplevels) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

QWindow *getToplevelWindow(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

const QPointingDevice *suitableTouchDevice(QInputDevice::DeviceType type)
{
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    for (const QInputDevice *device : devices) {
        const auto *pointing = qobject_cast<const QPointingDevice *>(device);
        if (pointing && pointing->type() == type
            && (pointing->capabilities()
                & (QInputDevice::Capability::Position | QInputDevice::Capability::Area)))
            return pointing;
    }
    return fakeTouchDevice();
}

} // namespace QtWrapper

QObject *FObject::findChildByInheritance(const QObject *object, const char *className)
{
    if (!object)
        return nullptr;
    for (QObject *child : object->children()) {
        if (child->inherits(className))
            return child;
        if (QObject *found = findChildByInheritance(child, className))
            return found;
    }
    return nullptr;
}

} // namespace Wexel
