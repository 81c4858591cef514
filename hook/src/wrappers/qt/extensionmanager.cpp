#include "extensionmanager.h"

#include "embeddedextensions.h"
#include "inspector.h"
#include "multipropertyobjectquery.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "staticextensionregistry.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
ExtensionManager *&instance()
{
    static ExtensionManager *manager = nullptr;
    return manager;
}

QString classNameOf(const QMetaObject *type)
{
    return QString::fromLatin1(type->className());
}

// The script class must exist before a delegate can stand for it.
void ensureScriptClass(const QMetaObject *type)
{
    if (!Inspector::self()->type(classNameOf(type)))
        QtClass::wrapClass(type);
}

QWidget *widgetOf(SharedPtr<Object> object)
{
    return unwrapQObject<QWidget>(object);
}
} // namespace

ExtensionManager *ExtensionManager::self()
{
    if (!instance()) {
        instance() = new ExtensionManager;
        instance()->init();
    }
    return instance();
}

bool ExtensionManager::initialized()
{
    return instance() != nullptr;
}

void ExtensionManager::init()
{
    if (std::exchange(m_initDone, true))
        return;
    wexel_register_qt_extensions();
    loadFrom(embeddedExtensionDirectory());
}

void ExtensionManager::extensionLoaded(Extension *extension)
{
    extension->registerTypes(this);
}

void ExtensionManager::registerChildAt(const QMetaObject *type, ChildAtFunction childAt)
{
    if (!type) {
        Log::error("Invalid type passed to registerChildAt()\n");
        return;
    }
    if (!childAt) {
        Log::error("Null childAt function passed for type '%s'\n", type->className());
        return;
    }
    ensureScriptClass(type);
    new ExtensionGeometryDelegate(classNameOf(type), childAt);
    m_childAt[type->className()] = childAt;
}

bool ExtensionManager::hasRegisteredChildAt(const QMetaObject *type) const
{
    if (m_childAt.empty())
        return false;
    for (const QMetaObject *m = type; m; m = m->superClass()) {
        if (m_childAt.count(m->className()))
            return true;
    }
    return false;
}

ExtensionManager::ChildAtFunction ExtensionManager::childAtFunction(const char *className) const
{
    const auto found = m_childAt.find(className);
    return found == m_childAt.end() ? nullptr : found->second;
}

void ExtensionManager::registerChildren(const QMetaObject *type, ChildrenFunction children, int view)
{
    registerChildren(type, children, nullptr, view);
}

void ExtensionManager::registerChildren(const QMetaObject *type, ChildrenFunction children, FindFunction find,
                                        int view)
{
    if (!type) {
        Log::error("Invalid type passed to registerChildren()\n");
        return;
    }
    if (!children) {
        Log::error("Null children function passed for type '%s'\n", type->className());
        return;
    }
    ensureScriptClass(type);
    new ExtensionHierarchyDelegate(classNameOf(type), children, find, view == ExtensionAndQObjectChildren);
}

void ExtensionManager::registerDesktopImage(DesktopImageFunction function)
{
    if (function)
        m_desktopImages.push_back(function);
}

namespace {
// One more function for a class name, in registration order.
template<typename Function>
void addFunction(std::map<std::string, std::vector<Function>> &table, const char *className, Function function,
                 const char *kind)
{
    if (!function) {
        Log::error("Null %s function passed for type '%s'\n", kind, className ? className : "");
        return;
    }
    table[className ? className : ""].push_back(function);
}

// The script class first, so the class name is known to scripts.
template<typename Function>
void addFunction(std::map<std::string, std::vector<Function>> &table, const QMetaObject *type, Function function,
                 const char *kind)
{
    if (!type) {
        Log::error("Invalid type passed for %s function\n", kind);
        return;
    }
    QtClass::wrapClass(type);
    addFunction(table, type->className(), function, kind);
}
} // namespace

void ExtensionManager::registerHandlesEvent(const char *className, HandlesEventFunction function)
{
    addFunction(m_handlesEvent, className, function, "handlesEvent");
}

void ExtensionManager::registerHandlesEvent(const QMetaObject *type, HandlesEventFunction function)
{
    addFunction(m_handlesEvent, type, function, "handlesEvent");
}

void ExtensionManager::registerPassiveEventListener(const char *className, PassiveEventListener function)
{
    addFunction(m_listeners, className, function, "PassiveEventListener");
}

void ExtensionManager::registerPassiveEventListener(const QMetaObject *type, PassiveEventListener function)
{
    addFunction(m_listeners, type, function, "PassiveEventListener");
}

void ExtensionManager::registerCleanup(CleanupFunction function)
{
    if (!function) {
        Log::error("Null cleanup function passed for extension");
        return;
    }
    m_cleanups.push_back(function);
}

bool ExtensionManager::handlesEvents()
{
    const ExtensionManager *manager = instance();
    return manager && !manager->m_handlesEvent.empty();
}

bool ExtensionManager::handlesEvent(QObject *receiver, QEvent *event)
{
    // Asked for every event while recording: nothing to walk while empty.
    if (m_handlesEvent.empty() || !receiver)
        return false;
    for (const QMetaObject *m = receiver->metaObject(); m; m = m->superClass()) {
        const auto found = m_handlesEvent.find(m->className());
        if (found == m_handlesEvent.end())
            continue;
        for (HandlesEventFunction f : found->second) {
            if (f(receiver, event))
                return true;
        }
    }
    return false;
}

void ExtensionManager::notifyPassiveEventListeners(QObject *receiver, const QEvent *event)
{
    if (m_listeners.empty() || !receiver)
        return;
    for (const QMetaObject *m = receiver->metaObject(); m; m = m->superClass()) {
        const auto found = m_listeners.find(m->className());
        if (found == m_listeners.end())
            continue;
        for (PassiveEventListener f : found->second)
            f(receiver, event);
    }
}

bool ExtensionManager::desktopImage(QImage *image, double *scale)
{
    for (DesktopImageFunction f : m_desktopImages) {
        if (f(image, scale))
            return true;
    }
    return false;
}

void ExtensionManager::flushEventQueue()
{
    for (Extension *extension : extensions())
        extension->flushEventQueue();
}

void ExtensionManager::cleanup()
{
    for (CleanupFunction f : m_cleanups)
        f();
}

SharedPtr<Object> ExtensionGeometryDelegate::childAt(SharedPtr<Object> object, int x, int y)
{
    const GUIObjectPtr found = m_childAt(widgetOf(object), x, y);
    return found ? wrapObject(found) : SharedPtr<Object>();
}

std::list<GUIObjectPtr> ExtensionHierarchyDelegate::extensionChildren(SharedPtr<Object> object) const
{
    return m_children(widgetOf(object));
}

int ExtensionHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    const int own = int(extensionChildren(object).size());
    return m_withQObjectChildren ? own + QObjectHierarchyDelegateBase::numChildren(object) : own;
}

SharedPtr<Object> ExtensionHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    if (i < 0)
        return SharedPtr<Object>();
    const std::list<GUIObjectPtr> list = extensionChildren(object);
    if (i < int(list.size()))
        return wrapObject(*std::next(list.begin(), i));
    if (m_withQObjectChildren)
        return QObjectHierarchyDelegateBase::child(object, i - int(list.size()));
    return SharedPtr<Object>();
}

SharedPtr<Object> ExtensionHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    for (const GUIObjectPtr &c : extensionChildren(object)) {
        const SharedPtr<Object> wrapped = wrapObject(c);
        if (wrapped && wrapped->name() == name)
            return wrapped;
    }
    if (m_withQObjectChildren)
        return QObjectHierarchyDelegateBase::childByName(object, name);
    return SharedPtr<Object>();
}

SharedPtr<Object> ExtensionHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                    const ObjectName &name)
{
    MultiPropertyObjectQuery query(name, false);
    if (m_find) {
        if (const GUIObjectPtr found = m_find(widgetOf(object), &query))
            return wrapObject(found);
    }
    for (const GUIObjectPtr &c : extensionChildren(object)) {
        if (query.matches(c))
            return wrapObject(c);
    }
    if (m_withQObjectChildren)
        return ObjectHierarchyDelegateBase::objectByQualifiedName(object, name);
    return SharedPtr<Object>();
}

SharedPtr<Object> ExtensionHierarchyDelegate::parent(SharedPtr<Object> object)
{
    QWidget *container = widgetOf(object);
    QObject *up = container ? container->parent() : nullptr;
    return up ? wrapQObject(up) : SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
