#include "qtguiobject.h"

#include "delegatefactory.h"
#include "guiobjectclass.h"
#include "guiobjectdelegates.h"
#include "guiobjectproxy.h"
#include "inputconstants.h"
#include "inspector.h"
#include "multipropertyobjectquery.h"
#include "namespace.h"
#include "objectmap.h"
#include "objectname.h"
#include "qobjectwrapper.h"

namespace Wexel {
namespace QtWrapper {

namespace {
const GUIObjectClass *&theClass()
{
    static const GUIObjectClass *cls = nullptr;
    return cls;
}

TraversalInterface *traversal(const GUIObjectPtr &object)
{
    return iface_cast<TraversalInterface>(object);
}

std::vector<GUIObjectPtr> childrenOf(TraversalInterface *t)
{
    std::vector<GUIObjectPtr> list;
    if (t) {
        for (const GUIObjectPtr &c : t->children())
            list.push_back(c);
    }
    return list;
}

const char *typeOf(const GUIObjectPtr &object)
{
    return object ? object->type() : "";
}

bool reportFailure(bool ok, const char *message)
{
    if (!ok)
        Inspector::self()->setError(QLatin1String(message));
    return ok;
}

GUIObjectProxy proxyOf(SharedPtr<Object> object)
{
    return GUIObjectProxy(GUIObjectClass::unwrapGUIObject(object));
}
} // namespace

void initQtGUIObject()
{
    if (theClass())
        return;
    Namespace *global = Inspector::self()->globalNamespace();
    const Class *base = Inspector::self()->type(QString::fromLatin1(GUIObjectBaseClassName));
    if (!base)
        base = new GUIObjectBaseClass(global);
    theClass() = new GUIObjectClass(GUIObjectPtr(), QtGUIObjectClassName, global, base, nullptr);
}

const GUIObjectClass *qtGUIObjectClass()
{
    return theClass();
}

SharedPtr<Object> wrapObject(const GUIObjectPtr &object)
{
    return GUIObjectClass::wrapGUIObject(object, theClass(), nullptr);
}

QtGUIObjectHierarchyDelegate::QtGUIObjectHierarchyDelegate()
    : ObjectHierarchyDelegateBase(QString::fromLatin1(QtGUIObjectClassName))
{
}

int QtGUIObjectHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    return int(childrenOf(traversal(unwrapObject(object))).size());
}

SharedPtr<Object> QtGUIObjectHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    const std::vector<GUIObjectPtr> list = childrenOf(traversal(unwrapObject(object)));
    if (i < 0 || i >= int(list.size()))
        return SharedPtr<Object>();
    return wrapObject(list[size_t(i)]);
}

ObjectList QtGUIObjectHierarchyDelegate::children(SharedPtr<Object> object)
{
    ObjectList result;
    for (const GUIObjectPtr &c : childrenOf(traversal(unwrapObject(object)))) {
        if (SharedPtr<Object> wrapped = wrapObject(c))
            result.push_back(wrapped);
    }
    return result;
}

SharedPtr<Object> QtGUIObjectHierarchyDelegate::parent(SharedPtr<Object> object)
{
    const GUIObjectPtr self = unwrapObject(object);
    if (auto *container = iface_cast<QtContainerInterface>(self)) {
        if (QObject *qobject = container->container())
            return wrapQObject(qobject);
    }
    if (TraversalInterface *t = traversal(self)) {
        if (const GUIObjectPtr p = t->parent())
            return wrapObject(p);
    }
    return SharedPtr<Object>();
}

QString QtGUIObjectHierarchyDelegate::name(SharedPtr<Object> object)
{
    const GUIObjectPtr self = unwrapObject(object);
    TraversalInterface *t = traversal(self);
    if (!t) {
        Log::warning("Object %s does not implement TraversalInterface!", typeOf(self));
        return QString();
    }
    const GUIObjectPtr p = t->parent();
    if (!p)
        return ObjectHierarchyDelegateBase::name(object);
    TraversalInterface *parentTraversal = traversal(p);
    if (!parentTraversal) {
        Log::warning("Parent of object %s does not implement TraversalInterface!", typeOf(self));
        return QString();
    }
    int counter = 0;
    for (const GUIObjectPtr &c : childrenOf(parentTraversal)) {
        if (object->sameAs(wrapObject(c)))
            return object->className() + QLatin1Char('_') + QString::number(counter);
        ++counter;
    }
    Log::warning("Could not find object of type %s in its parent object. Is IdentityInterface::sameAs() "
                 "implemented correctly?",
                 typeOf(self));
    return ObjectHierarchyDelegateBase::name(object);
}

SharedPtr<Object> QtGUIObjectHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    if (ObjectMap::isMultiPropertyName(name))
        return SharedPtr<Object>();
    const QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return SharedPtr<Object>();
    const QString &last = parts.last();
    const qsizetype underscore = last.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return SharedPtr<Object>();
    bool ok = false;
    const int index = last.mid(underscore + 1).toInt(&ok, 10);
    return ok ? child(object, index) : SharedPtr<Object>();
}

SharedPtr<Object> QtGUIObjectHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                      const ObjectName &name)
{
    if (!name.isMultiProperty() || !object || object->isNull())
        return SharedPtr<Object>();
    TraversalInterface *t = traversal(unwrapObject(object));
    if (!t) {
        Log::warning("Object %s does not implement TraversalInterface!", name.qualifiedName().toLocal8Bit().constData());
        return SharedPtr<Object>();
    }
    MultiPropertyObjectQuery query(name, false);
    for (const GUIObjectPtr &c : childrenOf(t)) {
        if (query.matches(c))
            return wrapObject(c);
    }
    for (const IString &property : query.unmatchedProperties())
        Inspector::self()->addUnmatchedProperty(name.qualifiedName(), QString::fromUtf8(property.utf8()));
    return SharedPtr<Object>();
}

QtGUIObjectInteractionDelegate::QtGUIObjectInteractionDelegate()
    : InteractionDelegate(QString::fromLatin1(QtGUIObjectClassName))
{
}

bool QtGUIObjectInteractionDelegate::click(SharedPtr<Object> object)
{
    return reportFailure(proxyOf(object).click(), "GUIObjectProxy.click failed");
}

bool QtGUIObjectInteractionDelegate::click(SharedPtr<Object> object, int x, int y, int button, int modifiers)
{
    return reportFailure(proxyOf(object).click(x, y, modifiers, button), "GUIObjectProxy.click failed");
}

bool QtGUIObjectInteractionDelegate::doubleClick(SharedPtr<Object> object)
{
    return reportFailure(proxyOf(object).doubleclick(), "GUIObjectProxy.doubleclick failed");
}

bool QtGUIObjectInteractionDelegate::doubleClick(SharedPtr<Object> object, int x, int y, int button,
                                                 int modifiers)
{
    return reportFailure(proxyOf(object).doubleclick(x, y, modifiers, button), "GUIObjectProxy.doubleclick failed");
}

bool QtGUIObjectInteractionDelegate::openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers)
{
    return reportFailure(proxyOf(object).click(x, y, modifiers, MouseButton::RightButton),
                         "GUIObjectProxy.openContextMenu failed");
}

FunctionCallResult<void> QtGUIObjectInteractionDelegate::ensureReady(SharedPtr<Object> object)
{
    if (proxyOf(object).isObjectReady())
        return FunctionCallResult<void>::success();
    return FunctionCallResult<void>::error(QStringLiteral("GUIObject not ready"));
}

FunctionCallResult<void> QtGUIObjectInteractionDelegate::setFocus(SharedPtr<Object> object)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("set focus"), object));
}

FunctionCallResult<void> QtGUIObjectInteractionDelegate::typeText(SharedPtr<Object> object, const QString &)
{
    return FunctionCallResult<void>::error(unsupportedText(QStringLiteral("type"), object));
}

} // namespace QtWrapper
} // namespace Wexel
