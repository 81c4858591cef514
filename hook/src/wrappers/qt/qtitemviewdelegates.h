#ifndef WEXEL_QTWRAPPER_QTITEMVIEWDELEGATES_H
#define WEXEL_QTWRAPPER_QTITEMVIEWDELEGATES_H

#include "qobjectdelegate.h"

#include <QtCore/QModelIndex>

class QAbstractItemView;

namespace Wexel {

class ObjectName;

namespace QtWrapper {

class AbstractViewData;

// The hierarchy of item views: their own children, then one item per cell
// under the root, named "item_<row>/<column>", and lookups of items by a
// multi-property name whose type is the item type.
class QAbstractItemViewDelegate : public QObjectHierarchyDelegateBase
{
public:
    explicit QAbstractItemViewDelegate(const QString &className);

    int numChildren(SharedPtr<Object> view) override;
    SharedPtr<Object> child(SharedPtr<Object> view, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> view, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> view, const ObjectName &name) override;
    // Named like any other widget.
    QString qualifiedName(SharedPtr<Object> view) override;

    virtual SharedPtr<Object> findContainedObject(SharedPtr<Object> view, const ObjectName &name) = 0;
    virtual SharedPtr<Object> createItem(QAbstractItemView *widget, SharedPtr<Object> view,
                                         const QModelIndex &index);
    virtual QString itemType() const;

    // Whether the item has every property of the name, apart from the scope
    // properties, with a matching value.
    static bool matches(SharedPtr<Object> item, const ObjectName &name);
};

// Header sections, "HeaderViewItem<n>" from 1, as extension objects.
class QHeaderViewDelegate : public QAbstractItemViewDelegate
{
public:
    QHeaderViewDelegate();
    int numChildren(SharedPtr<Object> header) override;
    SharedPtr<Object> child(SharedPtr<Object> header, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> header, const QString &name) override;
    SharedPtr<Object> findContainedObject(SharedPtr<Object> header, const ObjectName &name) override;
    QString itemType() const override;
};

class QListViewDelegate : public QAbstractItemViewDelegate
{
public:
    QListViewDelegate();
    SharedPtr<Object> findContainedObject(SharedPtr<Object> view, const ObjectName &name) override;
    SharedPtr<Object> createItem(QAbstractItemView *widget, SharedPtr<Object> view,
                                 const QModelIndex &index) override;
};

// Tries the cell a name's row and column give before it scans.
class QTableViewDelegate : public QAbstractItemViewDelegate
{
public:
    QTableViewDelegate();
    SharedPtr<Object> findContainedObject(SharedPtr<Object> view, const ObjectName &name) override;
    SharedPtr<Object> createItem(QAbstractItemView *widget, SharedPtr<Object> view,
                                 const QModelIndex &index) override;
};

// Only the direct children of an index are searched, of one column when
// the name gives one.
class QTreeViewDelegate : public QAbstractItemViewDelegate
{
public:
    QTreeViewDelegate();
    SharedPtr<Object> findContainedObject(SharedPtr<Object> view, const ObjectName &name) override;
    static SharedPtr<Object> childByObjectName(SharedPtr<Object> view, const QModelIndex &parent,
                                               const ObjectName &name);
};

// Other item views: the model's top level, whatever the view's root.
class ConcreteItemViewDelegate : public QAbstractItemViewDelegate
{
public:
    ConcreteItemViewDelegate();
    SharedPtr<Object> findContainedObject(SharedPtr<Object> view, const ObjectName &name) override;
    SharedPtr<Object> createItem(QAbstractItemView *widget, SharedPtr<Object> view,
                                 const QModelIndex &index) override;
};

// A combo box's children: its own, then those of its popup list.
class QComboBoxDelegate : public QObjectHierarchyDelegate
{
public:
    QComboBoxDelegate();
    int numChildren(SharedPtr<Object> combo) override;
    SharedPtr<Object> child(SharedPtr<Object> combo, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> combo, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> combo, const ObjectName &name) override;
};

// The combo box's popup list as a script object carrying a copy of the
// combo object's user data, and the popup's hierarchy delegate; null for
// anything but a combo box.
SharedPtr<Object> viewObject(SharedPtr<Object> combo, ObjectHierarchyDelegate **delegate);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTITEMVIEWDELEGATES_H
