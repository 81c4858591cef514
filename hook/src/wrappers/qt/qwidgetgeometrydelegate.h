#ifndef WEXEL_QTWRAPPER_QWIDGETGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_QWIDGETGEOMETRYDELEGATE_H

#include "geometrydelegate.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

class QObject;

namespace Wexel {
namespace QtWrapper {

// The view a widget is shown in (a QGraphicsView for a widget in a graphics
// scene, else its top-level widget's QWindow) and the widget's area from a
// local point to its bottom-right corner in that view's coordinates.
struct ViewGeometry
{
    QObject *view = nullptr;
    QRect rect;
};

ViewGeometry localToViewGeometry(SharedPtr<Object> object, const QPoint &local);

// Where widgets are, measured in the view that shows them. Hidden or dead
// widgets give the invalid rectangle and point; never an error.
class QWidgetGeometryDelegate : public GeometryDelegate
{
public:
    explicit QWidgetGeometryDelegate(const QString &className);

    Rect<> globalBounds(SharedPtr<Object> object) override;
    Rect<> nativeGlobalBounds(SharedPtr<Object> object) override;
    Point<> relativeToNative(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;

private:
    static Rect<> boundsIn(SharedPtr<Object> object, bool native);
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QWIDGETGEOMETRYDELEGATE_H
