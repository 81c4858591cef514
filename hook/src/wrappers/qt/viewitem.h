#ifndef WEXEL_QTWRAPPER_VIEWITEM_H
#define WEXEL_QTWRAPPER_VIEWITEM_H

#include <QtCore/QPointF>
#include <QtCore/QString>

namespace Wexel {
namespace QtWrapper {

// What a press hit, as the recorder names it: an item of an item view,
// a named item, a plain widget (or a graphics view's background) or a
// graphics item. Valid while its name is not null.
struct ViewItem
{
    enum Kind { Unset = -1, ItemViewItem = 4, NamedItem = 5, Widget = 6, GraphicsItem = 7 };

    int kind = Unset;
    QString name;
    int itemTop = -1;
    int itemHeight = -1;
    // The point relative to the item (to the widget for kind 6).
    int relX = -1;
    int relY = -1;
    // The point in the item view's coordinates.
    int viewX = -1;
    int viewY = -1;
    QPointF scenePos;

    bool isValid() const { return !name.isNull(); }
    void invalidate() { name = QString(); }
    // Only valid items are equal.
    bool operator==(const ViewItem &other) const
    {
        return isValid() && other.isValid() && kind == other.kind && name == other.name;
    }
    bool operator!=(const ViewItem &other) const { return !(*this == other); }
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_VIEWITEM_H
