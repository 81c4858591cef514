#ifndef WEXEL_GUIOBJECTDELEGATES_H
#define WEXEL_GUIOBJECTDELEGATES_H

#include "comparisondelegate.h"
#include "geometrydelegate.h"
#include "guiobject.h"

namespace Wexel {

// The GUI object a script object holds as its data; empty for a null one.
GUIObjectPtr unwrapObject(SharedPtr<Object> object);

// Two script objects are equal when their GUI objects are the same.
class GUIObjectComparisonDelegate : public ComparisonDelegate
{
public:
    explicit GUIObjectComparisonDelegate(const QString &className) : ComparisonDelegate(className) {}
    bool compare(SharedPtr<Object> a, SharedPtr<Object> b) override;
    bool sameObjects(SharedPtr<Object> a, SharedPtr<Object> b) override;
};

// A GUI object's own rectangle, taken as global logical coordinates.
class GUIObjectGeometryDelegate : public GeometryDelegate
{
public:
    explicit GUIObjectGeometryDelegate(const QString &className) : GeometryDelegate(className) {}
    Rect<> globalBounds(SharedPtr<Object> object) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

} // namespace Wexel

#endif // WEXEL_GUIOBJECTDELEGATES_H
