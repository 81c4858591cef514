#ifndef WEXEL_QTWRAPPER_QMODELINDEXGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_QMODELINDEXGEOMETRYDELEGATE_H

#include "qwidgetgeometrydelegate.h"

namespace Wexel {
namespace QtWrapper {

// Where an item lies: its visual cell in a shown item view, neither
// scrolled into view nor clipped. Combo-box entries, items of hidden views
// and items whose row is gone have the invalid rectangle.
class QModelIndexGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    QModelIndexGeometryDelegate();
    Rect<> globalBounds(SharedPtr<Object> object) override;
    Rect<> nativeGlobalBounds(SharedPtr<Object> object) override;
    Point<> relativeToNative(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QMODELINDEXGEOMETRYDELEGATE_H
