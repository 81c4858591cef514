#ifndef WEXEL_QTWRAPPER_QGRAPHICSITEMGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_QGRAPHICSITEMGEOMETRYDELEGATE_H

#include "geometrydelegate.h"
#include "objectlist.h"

namespace Wexel {

class Class;

namespace QtWrapper {

// Where a graphics item is: its scene rectangle as its view shows it.
// Hidden items, hidden views and items out of reach have no bounds.
class QGraphicsItemGeometryDelegate : public GeometryDelegate
{
public:
    explicit QGraphicsItemGeometryDelegate(const QString &className) : GeometryDelegate(className) {}

    Rect<> globalBounds(SharedPtr<Object> object) override;
    Rect<> nativeGlobalBounds(SharedPtr<Object> object) override;
    Point<> relativeToNative(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

// grabWidget of a graphics item: the item as its view renders it, clipped
// to the view unless ClipGraphicsItems is off.
SharedPtr<Object> grabGraphicsItem(const ObjectList &args, const Class *);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QGRAPHICSITEMGEOMETRYDELEGATE_H
