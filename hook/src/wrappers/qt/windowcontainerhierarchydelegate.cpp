#include "windowcontainerhierarchydelegate.h"

#include "delegatefactory.h"
#include "inspector.h"
#include "qobjectwrapper.h"

#include <QtGui/QWindow>
#include <QtWidgets/private/qwindowcontainer_p.h>

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> getContainedChildWindowObject(SharedPtr<Object> container)
{
    if (!container || container->isNull())
        return SharedPtr<Object>();
    QObject *object = static_cast<QObject *>(container->data());
    auto *widget = qobject_cast<QWindowContainer *>(object);
    QWindow *window = widget ? widget->containedWindow() : nullptr;
    return window ? wrapAndRegisterQObject(window) : SharedPtr<Object>();
}

void initQWindowContainerDelegates()
{
    new WindowContainerHierarchyDelegate;
}

WindowContainerHierarchyDelegate::WindowContainerHierarchyDelegate()
    : ObjectHierarchyDelegate(QStringLiteral("QWindowContainer")),
      m_qobjectDelegate(getDelegate<ObjectHierarchyDelegate>(Inspector::self()->type(QStringLiteral("QObject"))))
{
}

WindowContainerHierarchyDelegate::~WindowContainerHierarchyDelegate() = default;

int WindowContainerHierarchyDelegate::numChildren(SharedPtr<Object> object)
{
    const int n = m_qobjectDelegate ? m_qobjectDelegate->numChildren(object) : 0;
    return getContainedChildWindowObject(object) ? n + 1 : n;
}

SharedPtr<Object> WindowContainerHierarchyDelegate::child(SharedPtr<Object> object, int i)
{
    const int n = m_qobjectDelegate ? m_qobjectDelegate->numChildren(object) : 0;
    if (i < n)
        return m_qobjectDelegate->child(object, i);
    return i == n ? getContainedChildWindowObject(object) : SharedPtr<Object>();
}

SharedPtr<Object> WindowContainerHierarchyDelegate::childByName(SharedPtr<Object> object, const QString &name)
{
    const SharedPtr<Object> window = getContainedChildWindowObject(object);
    if (window && window->name() == name)
        return window;
    return m_qobjectDelegate ? m_qobjectDelegate->childByName(object, name) : SharedPtr<Object>();
}

SharedPtr<Object> WindowContainerHierarchyDelegate::objectByQualifiedName(SharedPtr<Object> object,
                                                                         const ObjectName &name)
{
    if (!m_qobjectDelegate)
        return SharedPtr<Object>();
    if (const SharedPtr<Object> window = getContainedChildWindowObject(object)) {
        if (SharedPtr<Object> found = m_qobjectDelegate->objectByQualifiedName(window, name))
            return found;
    }
    return m_qobjectDelegate->objectByQualifiedName(object, name);
}

QString WindowContainerHierarchyDelegate::name(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->name(object) : QString();
}

QString WindowContainerHierarchyDelegate::qualifiedName(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->qualifiedName(object) : QString();
}

ObjectList WindowContainerHierarchyDelegate::children(SharedPtr<Object> object)
{
    ObjectList list = m_qobjectDelegate ? m_qobjectDelegate->children(object) : ObjectList();
    if (const SharedPtr<Object> window = getContainedChildWindowObject(object))
        list.push_back(window);
    return list;
}

SharedPtr<Object> WindowContainerHierarchyDelegate::parent(SharedPtr<Object> object)
{
    return m_qobjectDelegate ? m_qobjectDelegate->parent(object) : SharedPtr<Object>();
}

int WindowContainerHierarchyDelegate::wrapperType()
{
    return 5;
}

} // namespace QtWrapper
} // namespace Wexel
