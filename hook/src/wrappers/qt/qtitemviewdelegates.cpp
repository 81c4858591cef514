#include "qtitemviewdelegates.h"

#include "delegatefactory.h"
#include "headerviewitem.h"
#include "inspector.h"
#include "modelindexobject.h"
#include "multipropertyobjectquery.h"
#include "objectname.h"
#include "property.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "qtitemdelegate.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>

#include <functional>
#include <vector>

namespace Wexel {
namespace QtWrapper {

namespace {
using ItemMaker = std::function<SharedPtr<Object>(const QModelIndex &)>;

QAbstractItemView *itemViewOf(const SharedPtr<Object> &view)
{
    return qobject_cast<QAbstractItemView *>(unwrapQObject<QObject>(view));
}

bool isScopeKey(const QString &key)
{
    return key == QLatin1String("container") || key == QLatin1String("window")
        || key == QLatin1String("occurrence") || key == QLatin1String("type");
}

// A number property of the name: -1 when absent, 0 when no number.
int numberOf(const ObjectName &name, const char *key)
{
    const QString k = QLatin1String(key);
    if (!name.properties().contains(k))
        return -1;
    return name.properties().value(k).stringValue().toInt();
}

// How many matches to pass over before the wanted one.
int skipsOf(const ObjectName &name)
{
    const int occurrence = numberOf(name, "occurrence");
    return occurrence < 0 ? 0 : occurrence - 1;
}

// The properties of an item that its raw index answers the same way, so
// that a scan makes item objects for candidates only.
class RawIndexTest
{
public:
    explicit RawIndexTest(const ObjectName &name)
    {
        const PropertyMap &properties = name.properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const int source = sourceOf(it.key());
            if (source == None)
                continue;
            // An exact text that names no object compares as it stands.
            const PropertyValue &value = it.value();
            const bool plain = value.matchingMode() == PropertyValue::Exact && !value.isObject()
                && !value.stringValue().startsWith(QLatin1Char(':'));
            m_tests.push_back({source, &value, plain, value.stringValue()});
        }
    }

    bool passes(const QModelIndex &index) const
    {
        for (const Test &test : m_tests) {
            const QString candidate = valueOf(index, test.source);
            if (test.plain ? candidate != test.expected : !test.value->matches(candidate))
                return false;
        }
        return true;
    }

private:
    enum Source { None = -3, Row = -2, Column = -1 };
    struct Test
    {
        int source;
        const PropertyValue *value;
        bool plain;
        QString expected;
    };

    static int sourceOf(const QString &key)
    {
        if (key == QLatin1String("row"))
            return Row;
        if (key == QLatin1String("column"))
            return Column;
        if (key == QLatin1String("text"))
            return Qt::DisplayRole;
        if (key == QLatin1String("toolTip"))
            return Qt::ToolTipRole;
        if (key == QLatin1String("statusTip"))
            return Qt::StatusTipRole;
        if (key == QLatin1String("whatsThis"))
            return Qt::WhatsThisRole;
        return None;
    }

    static QString valueOf(const QModelIndex &index, int source)
    {
        if (source == Row)
            return QString::number(index.row());
        if (source == Column)
            return QString::number(index.column());
        return index.data(source).toString();
    }

    std::vector<Test> m_tests;
};

// Counts matching items in visiting order up to the wanted occurrence.
class ItemScan
{
public:
    ItemScan(const ObjectName &name, int skips, ItemMaker make)
        : m_name(name), m_raw(name), m_skips(skips), m_make(std::move(make))
    {
    }

    // The item when it is the wanted match.
    SharedPtr<Object> visit(const QModelIndex &index)
    {
        if (!index.isValid() || !m_raw.passes(index))
            return SharedPtr<Object>();
        SharedPtr<Object> item = m_make(index);
        if (!item || !QAbstractItemViewDelegate::matches(item, m_name))
            return SharedPtr<Object>();
        if (m_skips-- == 0)
            return item;
        return SharedPtr<Object>();
    }

    // Every cell under parent, row by row; column >= 0 keeps to that column.
    SharedPtr<Object> rowMajor(const QAbstractItemModel *model, const QModelIndex &parent, int column = -1)
    {
        if (m_skips < 0)
            return SharedPtr<Object>();
        const int rows = model->rowCount(parent);
        const int columns = model->columnCount(parent);
        for (int r = 0; r < rows; ++r) {
            for (int c = column < 0 ? 0 : column; c < (column < 0 ? columns : column + 1); ++c) {
                if (SharedPtr<Object> found = visit(model->index(r, c, parent)))
                    return found;
            }
        }
        return SharedPtr<Object>();
    }

private:
    const ObjectName &m_name;
    RawIndexTest m_raw;
    int m_skips;
    ItemMaker m_make;
};

void recordUnmatched(const ObjectName &name, const char *property)
{
    Inspector::self()->addUnmatchedProperty(name.qualifiedName(), QLatin1String(property));
}

// The cell a name's row and column give: the item when it decides the
// lookup (*decided), else null and the scan goes on.
SharedPtr<Object> directCell(const QAbstractItemModel *model, const QModelIndex &parent, const ObjectName &name,
                             const ItemMaker &make, bool *decided)
{
    *decided = false;
    const int column = numberOf(name, "column");
    const int row = numberOf(name, "row");
    if (column < 0 || row < 0)
        return SharedPtr<Object>();
    const QModelIndex index = model->index(row, column, parent);
    if (!index.isValid()) {
        recordUnmatched(name, "row");
        recordUnmatched(name, "column");
        return SharedPtr<Object>();
    }
    SharedPtr<Object> item = make(index);
    if (!item || !QAbstractItemViewDelegate::matches(item, name))
        return SharedPtr<Object>();
    *decided = true;
    if (skipsOf(name) < 1)
        return item;
    recordUnmatched(name, "occurrence");
    return SharedPtr<Object>();
}

// "item_<row>/<column>"; false for any other text.
bool parseItemName(const QString &name, int *row, int *column)
{
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0 || name.left(underscore) != QLatin1String("item"))
        return false;
    const QString rest = name.mid(underscore + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    bool rowOk = false;
    bool columnOk = false;
    *row = rest.left(slash).toInt(&rowOk);
    *column = rest.mid(slash + 1).toInt(&columnOk);
    return rowOk && columnOk;
}

SharedPtr<Object> headerItem(QHeaderView *header, int section)
{
    return wrapObject(GUIObjectPtr(new HeaderViewItem(header, section)));
}
}

// ---- QAbstractItemViewDelegate

QAbstractItemViewDelegate::QAbstractItemViewDelegate(const QString &className)
    : QObjectHierarchyDelegateBase(className)
{
}

int QAbstractItemViewDelegate::numChildren(SharedPtr<Object> view)
{
    const int own = QObjectHierarchyDelegateBase::numChildren(view);
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return own;
    const QModelIndex root = widget->rootIndex();
    return own + widget->model()->rowCount(root) * widget->model()->columnCount(root);
}

SharedPtr<Object> QAbstractItemViewDelegate::child(SharedPtr<Object> view, int i)
{
    const int own = QObjectHierarchyDelegateBase::numChildren(view);
    if (i < own)
        return QObjectHierarchyDelegateBase::child(view, i);
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    const QModelIndex root = widget->rootIndex();
    const int columns = widget->model()->columnCount(root);
    if (columns <= 0)
        return SharedPtr<Object>();
    const int k = i - own;
    const QModelIndex index = widget->model()->index(k / columns, k % columns, root);
    return index.isValid() ? createItem(widget, view, index) : SharedPtr<Object>();
}

SharedPtr<Object> QAbstractItemViewDelegate::childByName(SharedPtr<Object> view, const QString &name)
{
    if (SharedPtr<Object> own = QObjectHierarchyDelegateBase::childByName(view, name))
        return own;
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    int row = 0;
    int column = 0;
    if (!parseItemName(name, &row, &column))
        return SharedPtr<Object>();
    const QAbstractItemModel *model = widget->model();
    const QModelIndex root = widget->rootIndex();
    if (row < 0 || row >= model->rowCount(root) || column < 0 || column >= model->columnCount(root))
        return SharedPtr<Object>();
    const QModelIndex index = model->index(row, column, root);
    return index.isValid() ? createItem(widget, view, index) : SharedPtr<Object>();
}

SharedPtr<Object> QAbstractItemViewDelegate::objectByQualifiedName(SharedPtr<Object> view, const ObjectName &name)
{
    if (!view)
        return SharedPtr<Object>();
    const PropertyValue type = name.property(QStringLiteral("type"));
    const QString model = QStringLiteral("QModelIndex");
    const bool applies = type.matches(itemType()) || (itemType() != model && type.matches(model));
    return applies ? findContainedObject(view, name) : SharedPtr<Object>();
}

QString QAbstractItemViewDelegate::qualifiedName(SharedPtr<Object> view)
{
    const Class *area = QtClass::wrapClass(&QAbstractScrollArea::staticMetaObject);
    auto *delegate = area ? getDelegate<ObjectHierarchyDelegate>(area) : nullptr;
    return delegate ? delegate->qualifiedName(view) : QString();
}

SharedPtr<Object> QAbstractItemViewDelegate::createItem(QAbstractItemView *, SharedPtr<Object> view,
                                                        const QModelIndex &index)
{
    return wrapQModelIndex(index, createAbstractViewData(view));
}

QString QAbstractItemViewDelegate::itemType() const
{
    return QStringLiteral("QModelIndex");
}

bool QAbstractItemViewDelegate::matches(SharedPtr<Object> item, const ObjectName &name)
{
    if (!item || !item->type())
        return false;
    const PropertyMap &properties = name.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (isScopeKey(it.key()))
            continue;
        const Property *property = item->type()->property(it.key());
        if (!property)
            return false;
        const SharedPtr<Object> value = property->get(item);
        if (!it.value().matches(value ? value->toString() : QString()))
            return false;
    }
    return true;
}

// ---- QHeaderViewDelegate

QHeaderViewDelegate::QHeaderViewDelegate() : QAbstractItemViewDelegate(QStringLiteral("QHeaderView")) {}

int QHeaderViewDelegate::numChildren(SharedPtr<Object> header)
{
    const int own = QObjectHierarchyDelegateBase::numChildren(header);
    auto *widget = qobject_cast<QHeaderView *>(unwrapQObject<QObject>(header));
    return widget ? own + widget->count() : own;
}

SharedPtr<Object> QHeaderViewDelegate::child(SharedPtr<Object> header, int i)
{
    const int own = QObjectHierarchyDelegateBase::numChildren(header);
    if (i < own)
        return QObjectHierarchyDelegateBase::child(header, i);
    auto *widget = qobject_cast<QHeaderView *>(unwrapQObject<QObject>(header));
    if (!widget || i - own >= widget->count())
        return SharedPtr<Object>();
    return headerItem(widget, i - own);
}

SharedPtr<Object> QHeaderViewDelegate::childByName(SharedPtr<Object> header, const QString &name)
{
    if (SharedPtr<Object> own = QObjectHierarchyDelegateBase::childByName(header, name))
        return own;
    auto *widget = qobject_cast<QHeaderView *>(unwrapQObject<QObject>(header));
    const QLatin1String prefix("HeaderViewItem");
    if (!widget || !name.startsWith(prefix))
        return SharedPtr<Object>();
    const int number = name.mid(prefix.size()).toInt();
    if (number < 1 || number - 1 >= widget->count())
        return SharedPtr<Object>();
    return headerItem(widget, number - 1);
}

SharedPtr<Object> QHeaderViewDelegate::findContainedObject(SharedPtr<Object> header, const ObjectName &name)
{
    auto *widget = qobject_cast<QHeaderView *>(unwrapQObject<QObject>(header));
    if (!widget)
        return SharedPtr<Object>();
    MultiPropertyObjectQuery query(name, true);
    if (!query.hasProperty(IString("type")) || query.getProperty(IString("type")) != IString("HeaderViewItem"))
        return SharedPtr<Object>();
    for (int section = 0; section < widget->count(); ++section) {
        const GUIObjectPtr item(new HeaderViewItem(widget, section));
        if (query.matches(item))
            return wrapObject(item);
    }
    return SharedPtr<Object>();
}

QString QHeaderViewDelegate::itemType() const
{
    return QStringLiteral("HeaderViewItem");
}

// ---- QListViewDelegate

QListViewDelegate::QListViewDelegate() : QAbstractItemViewDelegate(QStringLiteral("QListView")) {}

SharedPtr<Object> QListViewDelegate::findContainedObject(SharedPtr<Object> view, const ObjectName &name)
{
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    ItemScan scan(name, skipsOf(name),
                  [this, widget, view](const QModelIndex &index) { return createItem(widget, view, index); });
    return scan.rowMajor(widget->model(), widget->rootIndex());
}

SharedPtr<Object> QListViewDelegate::createItem(QAbstractItemView *, SharedPtr<Object> view, const QModelIndex &index)
{
    return wrapQModelIndex(index, new ListViewData(view));
}

// ---- QTableViewDelegate

QTableViewDelegate::QTableViewDelegate() : QAbstractItemViewDelegate(QStringLiteral("QTableView")) {}

SharedPtr<Object> QTableViewDelegate::findContainedObject(SharedPtr<Object> view, const ObjectName &name)
{
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    const ItemMaker make = [this, widget, view](const QModelIndex &index) { return createItem(widget, view, index); };
    bool decided = false;
    SharedPtr<Object> direct = directCell(widget->model(), widget->rootIndex(), name, make, &decided);
    if (decided)
        return direct;
    ItemScan scan(name, skipsOf(name), make);
    return scan.rowMajor(widget->model(), widget->rootIndex());
}

SharedPtr<Object> QTableViewDelegate::createItem(QAbstractItemView *, SharedPtr<Object> view,
                                                 const QModelIndex &index)
{
    return wrapQModelIndex(index, new TableViewData(view));
}

// ---- QTreeViewDelegate

QTreeViewDelegate::QTreeViewDelegate() : QAbstractItemViewDelegate(QStringLiteral("QTreeView")) {}

SharedPtr<Object> QTreeViewDelegate::findContainedObject(SharedPtr<Object> view, const ObjectName &name)
{
    QAbstractItemView *widget = itemViewOf(view);
    return widget ? childByObjectName(view, widget->rootIndex(), name) : SharedPtr<Object>();
}

SharedPtr<Object> QTreeViewDelegate::childByObjectName(SharedPtr<Object> view, const QModelIndex &parent,
                                                       const ObjectName &name)
{
    if (parent.column() > 0)
        return SharedPtr<Object>();
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    const ItemMaker make = [view](const QModelIndex &index) {
        return wrapQModelIndex(index, new TreeViewData(view));
    };
    bool decided = false;
    SharedPtr<Object> direct = directCell(widget->model(), parent, name, make, &decided);
    if (decided)
        return direct;
    ItemScan scan(name, skipsOf(name), make);
    return scan.rowMajor(widget->model(), parent, numberOf(name, "column"));
}

// ---- ConcreteItemViewDelegate

ConcreteItemViewDelegate::ConcreteItemViewDelegate() : QAbstractItemViewDelegate(QStringLiteral("QAbstractItemView"))
{
}

SharedPtr<Object> ConcreteItemViewDelegate::findContainedObject(SharedPtr<Object> view, const ObjectName &name)
{
    QAbstractItemView *widget = itemViewOf(view);
    if (!widget || !widget->model())
        return SharedPtr<Object>();
    ItemScan scan(name, skipsOf(name),
                  [this, widget, view](const QModelIndex &index) { return createItem(widget, view, index); });
    return scan.rowMajor(widget->model(), QModelIndex());
}

SharedPtr<Object> ConcreteItemViewDelegate::createItem(QAbstractItemView *, SharedPtr<Object> view,
                                                       const QModelIndex &index)
{
    return wrapQModelIndex(index, new AbstractViewData(view));
}

// ---- QComboBoxDelegate

SharedPtr<Object> viewObject(SharedPtr<Object> combo, ObjectHierarchyDelegate **delegate)
{
    *delegate = nullptr;
    auto *box = qobject_cast<QComboBox *>(unwrapQObject<QObject>(combo));
    if (!box || !box->view())
        return SharedPtr<Object>();
    // The shared wrapper unless the popup carries user data of its own.
    SharedPtr<Object> popup = combo->userData() ? wrapQObject(box->view()) : wrapAndRegisterQObject(box->view());
    if (!popup)
        return SharedPtr<Object>();
    if (combo->userData())
        popup->setUserData(combo->userData()->copy());
    *delegate = getDelegate<ObjectHierarchyDelegate>(popup->type());
    return popup;
}

QComboBoxDelegate::QComboBoxDelegate() : QObjectHierarchyDelegate(QStringLiteral("QComboBox")) {}

int QComboBoxDelegate::numChildren(SharedPtr<Object> combo)
{
    const int own = QObjectHierarchyDelegate::numChildren(combo);
    ObjectHierarchyDelegate *delegate = nullptr;
    const SharedPtr<Object> popup = viewObject(combo, &delegate);
    return popup && delegate ? own + delegate->numChildren(popup) : own;
}

SharedPtr<Object> QComboBoxDelegate::child(SharedPtr<Object> combo, int i)
{
    const int own = QObjectHierarchyDelegate::numChildren(combo);
    if (i < own)
        return QObjectHierarchyDelegate::child(combo, i);
    ObjectHierarchyDelegate *delegate = nullptr;
    const SharedPtr<Object> popup = viewObject(combo, &delegate);
    return popup && delegate ? delegate->child(popup, i - own) : SharedPtr<Object>();
}

SharedPtr<Object> QComboBoxDelegate::childByName(SharedPtr<Object> combo, const QString &name)
{
    if (SharedPtr<Object> own = QObjectHierarchyDelegate::childByName(combo, name))
        return own;
    ObjectHierarchyDelegate *delegate = nullptr;
    const SharedPtr<Object> popup = viewObject(combo, &delegate);
    return popup && delegate ? delegate->childByName(popup, name) : SharedPtr<Object>();
}

SharedPtr<Object> QComboBoxDelegate::objectByQualifiedName(SharedPtr<Object> combo, const ObjectName &name)
{
    ObjectHierarchyDelegate *delegate = nullptr;
    const SharedPtr<Object> popup = viewObject(combo, &delegate);
    return popup && delegate ? delegate->objectByQualifiedName(popup, name) : SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
