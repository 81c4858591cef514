#include "guiobjectdelegates.h"

#include "guiobjectclass.h"
#include "guiobjectproxy.h"

namespace Wexel {

GUIObjectPtr unwrapObject(SharedPtr<Object> object)
{
    return GUIObjectClass::unwrapGUIObject(object);
}

bool GUIObjectComparisonDelegate::compare(SharedPtr<Object> a, SharedPtr<Object> b)
{
    return sameObjects(a, b);
}

bool GUIObjectComparisonDelegate::sameObjects(SharedPtr<Object> a, SharedPtr<Object> b)
{
    return GUIObjectProxy(unwrapObject(a)).sameAs(GUIObjectProxy(unwrapObject(b)));
}

Rect<> GUIObjectGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    int x = -1, y = -1, width = -1, height = -1;
    GUIObjectProxy(unwrapObject(object)).rect(&x, &y, &width, &height);
    return Rect<>(x, y, width, height, -1);
}

SharedPtr<Object> GUIObjectGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> GUIObjectGeometryDelegate::focusProxy(SharedPtr<Object> object)
{
    return object;
}

} // namespace Wexel
