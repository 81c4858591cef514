#include "mousewheel.h"

#include "delegatefactory.h"
#include "geometrydelegate.h"
#include "inspector.h"
#include "qobjectwrapper.h"
#include "sendqevent.h"
#include "setcursor.h"
#include "qtwrapper.h"
#include "windowhelpers.h"

#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>

namespace Wexel {
namespace QtWrapper {

bool objectMouseWheel(SharedPtr<Object> object, int x, int y, int dx, int dy, int modifiers)
{
    QObject *target = retrieveQObject(object);
    auto *geometry = object ? getDelegate<GeometryDelegate>(object->type()) : nullptr;
    if (!geometry) {
        Inspector::self()->setError(QStringLiteral("No geometry found for object"));
        return false;
    }
    const Point<> global = geometry->relativeToGlobal(object, x, y);
    const Point<> native = geometry->relativeToNative(object, x, y);
    if (NativeInterface *interface = adapterNativeInterface())
        set_cursor(interface, NativePoint(native.x, native.y, native.extra), useCursorAnimation(), nullptr, false);
    if (!target)
        return false;
    auto *event = new QWheelEvent(QPointF(x, y), QPointF(global.x, global.y), QPoint(0, 0), QPoint(dx * 8, dy * 8),
                                  Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false,
                                  Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
    postInputEvent(target, event);
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
