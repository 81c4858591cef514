#include "qtitemdelegate.h"

#include "headerviewitem.h"
#include "qobjectwrapper.h"
#include "qtguiobject.h"
#include "treechildstandin.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

namespace Wexel {
namespace QtWrapper {

AbstractViewData::AbstractViewData(SharedPtr<Object> view)
    : m_view(view), m_alive(unwrapQObject<QWidget>(view))
{
}

AbstractViewData::~AbstractViewData() = default;

AbstractViewData *AbstractViewData::clone() const
{
    return new AbstractViewData(m_view);
}

SharedPtr<Object> AbstractViewData::parent(const QModelIndex &) const
{
    return m_view;
}

SharedPtr<Object> AbstractViewData::child(const QModelIndex &, const ObjectName &) const
{
    return SharedPtr<Object>();
}

// A view object that nobody filed keeps its address after the widget died:
// the guard answers for it.
QWidget *AbstractViewData::widget() const
{
    return m_alive ? unwrapQObject<QWidget>(m_view) : nullptr;
}

QAbstractItemView *AbstractViewData::itemView() const
{
    QWidget *w = widget();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->view();
    return qobject_cast<QAbstractItemView *>(w);
}

void AbstractViewData::makeReady() const
{
    if (auto *combo = qobject_cast<QComboBox *>(widget()))
        combo->showPopup();
}

AbstractViewData *ListViewData::clone() const
{
    return new ListViewData(m_view);
}

SharedPtr<Object> ListViewData::parent(const QModelIndex &) const
{
    QWidget *w = widget();
    if (!w || !w->inherits("QComboBoxListView"))
        return m_view;
    QWidget *combo = w->window()->parentWidget();
    if (!combo)
        return m_view;
    if (!m_view->userData())
        return wrapAndRegisterQObject(combo);
    // The combo box object carries the list's own view data: a new wrapper,
    // filed so that it turns null with the combo box.
    SharedPtr<Object> object = wrapQObject(combo);
    if (object) {
        object->setUserData(m_view->userData()->copy());
        registerQObject(combo, object);
    }
    return object;
}

AbstractViewData *TableViewData::clone() const
{
    return new TableViewData(m_view);
}

AbstractViewData *TreeViewData::clone() const
{
    return new TreeViewData(m_view);
}

SharedPtr<Object> TreeViewData::parent(const QModelIndex &index) const
{
    auto *tree = qobject_cast<QTreeView *>(widget());
    if (!tree || !tree->model())
        return m_view;
    const QModelIndex above = tree->model()->parent(index);
    if (!above.isValid() || above == tree->rootIndex())
        return m_view;
    return wrapQModelIndex(above, new TreeViewData(m_view));
}

SharedPtr<Object> TreeViewData::child(const QModelIndex &index, const ObjectName &name) const
{
    return m_view ? treeChildByObjectName(m_view, index, name) : SharedPtr<Object>();
}

AbstractViewData *viewDataOf(SharedPtr<Object> item)
{
    return item ? dynamic_cast<AbstractViewData *>(item->userData()) : nullptr;
}

AbstractViewData *createAbstractViewData(SharedPtr<Object> view)
{
    QWidget *w = unwrapQObject<QWidget>(view);
    if (qobject_cast<QListView *>(w))
        return new ListViewData(view);
    if (qobject_cast<QTableView *>(w))
        return new TableViewData(view);
    if (qobject_cast<QTreeView *>(w))
        return new TreeViewData(view);
    if (qobject_cast<QAbstractItemView *>(w))
        return new AbstractViewData(view);
    return nullptr;
}

AbstractViewData *createAbstractViewData(QWidget *view)
{
    return view ? createAbstractViewData(wrapAndRegisterQObject(view)) : nullptr;
}

SharedPtr<Object> wrapQModelIndex(const QModelIndex &index, AbstractViewData *viewData)
{
    SharedPtr<Object> object = wrapModelIndex(index);
    if (object)
        object->setUserData(viewData);
    else
        delete viewData;
    return object;
}

SharedPtr<Object> wrapComboItem(QComboBox *comboBox, const QModelIndex &index)
{
    SharedPtr<Object> object = wrapModelIndex(index);
    if (object && comboBox && index.isValid())
        object->setUserData(new AbstractViewData(wrapAndRegisterQObject(comboBox)));
    return object;
}

SharedPtr<Object> createQAbstractItemViewItem(SharedPtr<Object> view, int x, int y)
{
    QWidget *w = unwrapQObject<QWidget>(view);
    const QPoint point(x, y);
    if (auto *header = qobject_cast<QHeaderView *>(w)) {
        const int section = header->logicalIndexAt(point);
        if (section < 0 || !HeaderViewItem::rectWithoutHandles(header, section).contains(point))
            return SharedPtr<Object>();
        return wrapObject(GUIObjectPtr(new HeaderViewItem(header, section)));
    }
    if (auto *itemView = qobject_cast<QAbstractItemView *>(w)) {
        const QModelIndex index = itemView->indexAt(point);
        if (index.isValid())
            return wrapModelIndex(itemView, index);
    }
    return SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
