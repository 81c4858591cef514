#ifndef WEXEL_QTWRAPPER_QABSTRACTITEMVIEWGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_QABSTRACTITEMVIEWGEOMETRYDELEGATE_H

#include "qwidgetgeometrydelegate.h"

namespace Wexel {
namespace QtWrapper {

// Item views: the item that lies at a point; the rest is the widget's.
class QAbstractItemViewGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    QAbstractItemViewGeometryDelegate();
    // (x, y) relative to the view; a point past the largest viewport is
    // refused before the view is asked.
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QABSTRACTITEMVIEWGEOMETRYDELEGATE_H
