#ifndef WEXEL_QTWRAPPER_CLICKORCHECKITEM_H
#define WEXEL_QTWRAPPER_CLICKORCHECKITEM_H

#include "itemlookup.h"

#include <QtCore/QModelIndex>
#include <QtCore/QStringList>

class QAbstractItemModel;
class QAbstractItemView;

namespace Wexel {
namespace QtWrapper {

// An item path's segments at its unescaped dots, still escaped; an empty
// path is one empty segment, a trailing dot adds an empty one.
QStringList splitTreePath(const QString &path);
// A segment's name with "\." , "\_" and "\\" unescaped.
QString unescapeSegment(const QString &segment);
// The item an item path names below the view's root (the model's top level
// without a view). Each segment's texts are compared column by column; a
// "_n" suffix takes the n-th match. Invalid when nothing matches; a bad
// suffix also sets *error.
QModelIndex getModelIndex(QAbstractItemModel *model, const QString &path, QAbstractItemView *view, QString *error);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CLICKORCHECKITEM_H
