#ifndef WEXEL_QTWRAPPER_QGRAPHICSVIEWGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_QGRAPHICSVIEWGEOMETRYDELEGATE_H

#include "qwidgetgeometrydelegate.h"

namespace Wexel {
namespace QtWrapper {

// A graphics view measures as a widget; its children at a point are the
// scene's items, or the widgets embedded in it.
class QGraphicsViewGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    QGraphicsViewGeometryDelegate() : QWidgetGeometryDelegate(QStringLiteral("QGraphicsView")) {}

    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

// The geometry delegates of graphics views and items, for the registration rows.
void initGraphicsViewGeometryDelegate();
void initGraphicsItemGeometryDelegates(std::initializer_list<const char *> classNames);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QGRAPHICSVIEWGEOMETRYDELEGATE_H
