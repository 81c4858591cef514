#ifndef WEXEL_QTWRAPPER_MODELINDEXOBJECT_H
#define WEXEL_QTWRAPPER_MODELINDEXOBJECT_H

// Script objects of the class "QModelIndex". Each holds a persistent copy
// of its index: a kept item follows its row when rows above it go, and
// reads as an invalid index once its row or its model is gone.

#include "object.h"

#include <QtCore/QModelIndex>

class QWidget;

namespace Wexel {

class Class;

namespace QtWrapper {

// Null before the class registers.
const Class *modelIndexClass();
// A new item object without view data; the empty handle while the class
// is missing.
SharedPtr<Object> wrapModelIndex(const QModelIndex &index);
// The same with the view data createAbstractViewData(view) makes.
SharedPtr<Object> wrapModelIndex(QWidget *view, const QModelIndex &index);
// The index an item object holds now; invalid for an empty handle, a null
// object or an object of another class.
QModelIndex retrieveModelIndex(SharedPtr<Object> object);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MODELINDEXOBJECT_H
