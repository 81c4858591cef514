#ifndef WEXEL_QTWRAPPER_QTITEMDELEGATE_H
#define WEXEL_QTWRAPPER_QTITEMDELEGATE_H

// The view data that ties an item object to the view showing it, and the
// makers of items: for an index, a combo-box entry and the cell at a point.

#include "modelindexobject.h"
#include "userdata.h"

#include <QtCore/QPointer>

class QAbstractItemView;
class QComboBox;

namespace Wexel {

class ObjectName;

namespace QtWrapper {

// An item's user data: the script object of its view (an item view, or the
// combo box whose list holds the item). The widget is found anew through
// that object on every call, and is null once it is gone.
class AbstractViewData : public UserData
{
public:
    explicit AbstractViewData(SharedPtr<Object> view);
    ~AbstractViewData() override;

    virtual AbstractViewData *clone() const;
    // The item's parent object: here the view object.
    virtual SharedPtr<Object> parent(const QModelIndex &index) const;
    // A child of the item found by name: none here.
    virtual SharedPtr<Object> child(const QModelIndex &index, const ObjectName &name) const;
    UserData *copy() const override { return clone(); }

    SharedPtr<Object> view() const { return m_view; }
    QWidget *widget() const;
    // The combo box's popup list, else the view itself; null for neither.
    QAbstractItemView *itemView() const;
    // Opens a combo box's popup so that its entries take input.
    void makeReady() const;

protected:
    SharedPtr<Object> m_view;

private:
    QPointer<QObject> m_alive;
};

class ListViewData : public AbstractViewData
{
public:
    using AbstractViewData::AbstractViewData;
    AbstractViewData *clone() const override;
    // The combo box of a combo popup's entry, else the view object.
    SharedPtr<Object> parent(const QModelIndex &index) const override;
};

class TableViewData : public AbstractViewData
{
public:
    using AbstractViewData::AbstractViewData;
    AbstractViewData *clone() const override;
};

class TreeViewData : public AbstractViewData
{
public:
    using AbstractViewData::AbstractViewData;
    AbstractViewData *clone() const override;
    // The parent item, or the view object at the top level.
    SharedPtr<Object> parent(const QModelIndex &index) const override;
    SharedPtr<Object> child(const QModelIndex &index, const ObjectName &name) const override;
};

// The item's view data; null for none or for an empty handle.
AbstractViewData *viewDataOf(SharedPtr<Object> item);

// New view data by the kind of view; null for a widget that is no item
// view (a combo box among them) and for no object.
AbstractViewData *createAbstractViewData(SharedPtr<Object> view);
AbstractViewData *createAbstractViewData(QWidget *view);
// The item object of the index carrying the view data, which it owns.
SharedPtr<Object> wrapQModelIndex(const QModelIndex &index, AbstractViewData *viewData);
// An entry of the combo box's list; only a valid index gets view data.
SharedPtr<Object> wrapComboItem(QComboBox *comboBox, const QModelIndex &index);
// The item (or header section) at (x, y) in the view's viewport, or null.
SharedPtr<Object> createQAbstractItemViewItem(SharedPtr<Object> view, int x, int y);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTITEMDELEGATE_H
