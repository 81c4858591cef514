#ifndef WEXEL_QTWRAPPER_GETVIEWITEMNAME_H
#define WEXEL_QTWRAPPER_GETVIEWITEMNAME_H

#include "viewitem.h"

class QAbstractItemView;
class QModelIndex;

namespace Wexel {
namespace QtWrapper {

// The item at (x, y) of the view's viewport, named so that clickItem finds
// it again: parents' names and dots, then the item's own name; "row/column"
// for a table. Invalid for a point on no item.
ViewItem getAbstractViewItemName(int x, int y, const QAbstractItemView *view);
// The item's text, escaped for item paths, with the "_n" suffix that picks
// it among the siblings the same name matches.
QString nameOfIndex(const QModelIndex &index);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GETVIEWITEMNAME_H
