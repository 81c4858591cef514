#include "menuhierarchydelegates.h"

#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "matchtext.h"
#include "menuitem.h"
#include "objectname.h"
#include "qobjectmatch.h"
#include "qobjectwrapper.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace Wexel {
namespace QtWrapper {

namespace {
constexpr int QtWrapperType = 5;

QWidget *widgetOf(SharedPtr<Object> object)
{
    return object && !object->isNull() ? static_cast<QWidget *>(static_cast<QObject *>(object->data())) : nullptr;
}

QAction *actionOf(SharedPtr<Object> object)
{
    return object && !object->isNull() ? static_cast<QAction *>(static_cast<QObject *>(object->data())) : nullptr;
}

bool isBraced(const QString &name)
{
    return name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}'));
}

QList<QAction *> separatorsFromActions(QWidget *widget)
{
    QList<QAction *> separators;
    for (QAction *action : widget->actions()) {
        if (action->isSeparator() && action->text().isEmpty())
            separators.append(action);
    }
    return separators;
}

bool objectInActionList(QObject *object, const QList<QAction *> &actions)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action)
        return false;
    const QString text = action->text();
    for (QAction *listed : actions) {
        if (listed->text() == text)
            return true;
    }
    return false;
}

QAction *actionByQualifiedName(const QList<QAction *> &actions, const ObjectName &name)
{
    int left = name.occurrenceValue();
    for (QAction *action : actions) {
        QList<QString> unmatched;
        if (qObjectMatches(action, name, unmatched) && --left == 0)
            return action;
    }
    return nullptr;
}

// How a menu or a menu bar hands out what it found.
enum class Found { AsItem, AsRegistered };

SharedPtr<Object> handOut(QAction *action, QWidget *widget, Found how)
{
    return how == Found::AsItem ? wrapMenuItem(action, widget) : wrapAndRegisterQObject(action);
}

// The lookup by text, object name or "QAction" and a number. Null with
// *final set when the name was a number; a number that does not denote an
// entry finds nothing rather than reading outside the list.
SharedPtr<Object> entryByName(QWidget *widget, const QString &name, Found how, bool *final)
{
    const QList<QAction *> actions = widget->actions();
    const QLatin1String prefix("QAction");
    if (name.startsWith(prefix)) {
        *final = true;
        bool ok = false;
        const int number = name.mid(prefix.size()).toInt(&ok);
        if (!ok || number < 1 || number > actions.size())
            return SharedPtr<Object>();
        const int k = number - 1;
        const QList<QAction *> separators = separatorsFromActions(widget);
        if (k < separators.size())
            return wrapAndRegisterQObject(separators.at(k));
        return handOut(actions.at(k), widget, how);
    }
    *final = false;
    for (QAction *action : actions) {
        if (removeMnemonic(action->text()) == name || action->objectName() == name)
            return handOut(action, widget, how);
    }
    return SharedPtr<Object>();
}

// An entry of the widget, else a real name among its entries, else a
// child of the object tree.
SharedPtr<Object> childByNameIn(QObjectHierarchyDelegateBase *delegate, QWidget *widget, SharedPtr<Object> object,
                                const QString &name, Found how)
{
    if (widget) {
        bool final = false;
        const SharedPtr<Object> found = entryByName(widget, name, how, &final);
        if (found || final)
            return found;
    }
    if (isBraced(name))
        return delegate->objectByQualifiedName(object, ObjectName(name));
    return delegate->QObjectHierarchyDelegateBase::childByName(object, name);
}

SharedPtr<Object> itemByQualifiedName(QWidget *widget, const ObjectName &name)
{
    QAction *action = widget ? actionByQualifiedName(widget->actions(), name) : nullptr;
    return action ? wrapMenuItem(action, widget) : SharedPtr<Object>();
}
}

MenuBarDelegate::MenuBarDelegate(ObjectHierarchyDelegate *qobjectDelegate)
    : QObjectHierarchyDelegateBase(QStringLiteral("QMenuBar")), m_qobjectDelegate(qobjectDelegate)
{
}

QList<QObject *> MenuBarDelegate::nonEntryChildren(SharedPtr<Object> object, const QList<QAction *> &actions)
{
    QList<QObject *> out;
    for (QObject *entry : visibleChildren(object)) {
        if (!objectInActionList(entry, actions))
            out.append(entry);
    }
    return out;
}

int MenuBarDelegate::numChildren(SharedPtr<Object> object, const QList<QAction *> &actions)
{
    return int(nonEntryChildren(object, actions).size());
}

int MenuBarDelegate::numChildren(SharedPtr<Object> object)
{
    QWidget *bar = widgetOf(object);
    if (!bar)
        return 0;
    const QList<QAction *> actions = bar->actions();
    return numChildren(object, actions) + int(actions.size());
}

SharedPtr<Object> MenuBarDelegate::child(SharedPtr<Object> object, int i)
{
    QWidget *bar = widgetOf(object);
    if (!bar || i < 0)
        return SharedPtr<Object>();
    const QList<QAction *> actions = bar->actions();
    const QList<QObject *> others = nonEntryChildren(object, actions);
    if (i < others.size())
        return wrapAndRegisterQObject(others.at(i));
    if (i - others.size() < actions.size())
        return wrapMenuItem(actions.at(i - others.size()), bar);
    return SharedPtr<Object>();
}

SharedPtr<Object> MenuBarDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    return childByNameIn(this, unwrapQObject<QMenuBar>(object), object, name, Found::AsItem);
}

SharedPtr<Object> MenuBarDelegate::objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name)
{
    return itemByQualifiedName(widgetOf(object), name);
}

QString MenuBarDelegate::name(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->name(object) : QString();
}

QString MenuBarDelegate::qualifiedName(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->qualifiedName(object) : QString();
}

MenuDelegate::MenuDelegate(const QString &className) : QObjectHierarchyDelegateBase(className) {}

int MenuDelegate::numChildren(SharedPtr<Object> object)
{
    QWidget *menu = widgetOf(object);
    return menu ? int(menu->actions().size()) : 0;
}

SharedPtr<Object> MenuDelegate::child(SharedPtr<Object> object, int i)
{
    QWidget *menu = widgetOf(object);
    if (!menu)
        return SharedPtr<Object>();
    const QList<QAction *> actions = menu->actions();
    return i >= 0 && i < actions.size() ? wrapMenuItem(actions.at(i), menu) : SharedPtr<Object>();
}

SharedPtr<Object> MenuDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    return childByNameIn(this, unwrapQObject<QMenu>(object), object, name, Found::AsRegistered);
}

SharedPtr<Object> MenuDelegate::objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name)
{
    return itemByQualifiedName(widgetOf(object), name);
}

ObjectHierarchyDelegate *MenuDelegate::superDelegate() const
{
    const Class *menuClass = Inspector::self()->type(QStringLiteral("QMenu"));
    const Class *super = menuClass ? menuClass->super() : nullptr;
    return super ? getDelegate<ObjectHierarchyDelegate>(super) : nullptr;
}

QString MenuDelegate::name(SharedPtr<Object> object)
{
    ObjectHierarchyDelegate *delegate = superDelegate();
    return delegate ? delegate->name(object) : QString();
}

QString MenuDelegate::qualifiedName(SharedPtr<Object> object)
{
    ObjectHierarchyDelegate *delegate = superDelegate();
    return delegate ? delegate->qualifiedName(object) : QString();
}

QActionPropertyDelegate::QActionPropertyDelegate(ObjectHierarchyDelegate *qobjectDelegate)
    : ObjectHierarchyDelegate(QStringLiteral("QAction")), m_qobjectDelegate(qobjectDelegate)
{
}

int QActionPropertyDelegate::numChildren(SharedPtr<Object> object)
{
    QAction *action = actionOf(object);
    if (!action)
        return 0;
    if (QMenu *submenu = QMenu::menuInAction(action))
        return int(submenu->actions().size());
    return m_qobjectDelegate ? m_qobjectDelegate->numChildren(object) : 0;
}

SharedPtr<Object> QActionPropertyDelegate::child(SharedPtr<Object> object, int i)
{
    QAction *action = actionOf(object);
    if (!action)
        return SharedPtr<Object>();
    if (QMenu *submenu = QMenu::menuInAction(action)) {
        const SharedPtr<Object> menu = wrapQObject(submenu);
        return menu ? menu->child(i) : SharedPtr<Object>();
    }
    return m_qobjectDelegate ? m_qobjectDelegate->child(object, i) : SharedPtr<Object>();
}

SharedPtr<Object> QActionPropertyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    QAction *action = actionOf(object);
    QMenu *submenu = action ? QMenu::menuInAction(action) : nullptr;
    if (!submenu)
        return SharedPtr<Object>();
    const SharedPtr<Object> menu = wrapQObject(submenu);
    return menu ? menu->childByName(name) : SharedPtr<Object>();
}

QString QActionPropertyDelegate::name(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->name(object) : QString();
}

QString QActionPropertyDelegate::qualifiedName(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->qualifiedName(object) : QString();
}

SharedPtr<Object> QActionPropertyDelegate::parent(SharedPtr<Object> object)
{
    QWidget *widget = menuItemWidget(object);
    return widget ? wrapQObject(widget) : SharedPtr<Object>();
}

int QActionPropertyDelegate::wrapperType()
{
    return QtWrapperType;
}

} // namespace QtWrapper
} // namespace Wexel
