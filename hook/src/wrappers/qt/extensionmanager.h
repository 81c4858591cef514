#ifndef WEXEL_QTWRAPPER_EXTENSIONMANAGER_H
#define WEXEL_QTWRAPPER_EXTENSIONMANAGER_H

#include "extensionmanagerbase.h"
#include "qobjectdelegate.h"
#include "qwidgetgeometrydelegate.h"
#include "registrationfactory.h"

#include <map>
#include <string>
#include <vector>

namespace Wexel {
namespace QtWrapper {

// Loads the extensions the embedded descriptors name and answers the
// adapter's questions on what they registered. Without extensions every
// answer is neutral.
class ExtensionManager : public ExtensionManagerBase, public RegistrationFactory
{
public:
    // Made and initialised on the first call.
    static ExtensionManager *self();
    // Whether the manager exists; asks without making it.
    static bool initialized();

    // Reads and loads the descriptors once per process.
    void init();

    void extensionLoaded(Extension *extension) override;

    void registerChildAt(const QMetaObject *type, ChildAtFunction childAt) override;
    void registerChildren(const QMetaObject *type, ChildrenFunction children, int view) override;
    void registerChildren(const QMetaObject *type, ChildrenFunction children, FindFunction find,
                          int view) override;
    void registerDesktopImage(DesktopImageFunction function) override;
    void registerHandlesEvent(const char *className, HandlesEventFunction function) override;
    void registerHandlesEvent(const QMetaObject *type, HandlesEventFunction function) override;
    void registerPassiveEventListener(const char *className, PassiveEventListener function) override;
    void registerPassiveEventListener(const QMetaObject *type, PassiveEventListener function) override;
    void registerCleanup(CleanupFunction function) override;

    // Functions of derived classes first; true at the first that claims it.
    bool handlesEvent(QObject *receiver, QEvent *event);
    // Whether the manager exists and an extension registered a handlesEvent
    // function; asks without making it.
    static bool handlesEvents();
    void notifyPassiveEventListeners(QObject *receiver, const QEvent *event);
    bool hasRegisteredChildAt(const QMetaObject *type) const;
    bool desktopImage(QImage *image, double *scale);
    void flushEventQueue();
    void cleanup();

    // The childAt function registered last for the class name, or null.
    ChildAtFunction childAtFunction(const char *className) const;

private:
    ExtensionManager() = default;

    std::map<std::string, std::vector<HandlesEventFunction>> m_handlesEvent;
    std::map<std::string, std::vector<PassiveEventListener>> m_listeners;
    std::map<std::string, ChildAtFunction> m_childAt;
    std::vector<CleanupFunction> m_cleanups;
    std::vector<DesktopImageFunction> m_desktopImages;
    bool m_initDone = false;
};

// The widget geometry of one class with the item lookup of an extension.
class ExtensionGeometryDelegate : public QWidgetGeometryDelegate
{
public:
    ExtensionGeometryDelegate(const QString &className, RegistrationFactory::ChildAtFunction childAt)
        : QWidgetGeometryDelegate(className), m_childAt(childAt) {}
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;

private:
    RegistrationFactory::ChildAtFunction m_childAt;
};

// A container's children as an extension lists them, before the container's
// own QObject children when asked to.
class ExtensionHierarchyDelegate : public QObjectHierarchyDelegateBase
{
public:
    ExtensionHierarchyDelegate(const QString &className, RegistrationFactory::ChildrenFunction children,
                               RegistrationFactory::FindFunction find, bool withQObjectChildren)
        : QObjectHierarchyDelegateBase(className), m_children(children), m_find(find),
          m_withQObjectChildren(withQObjectChildren) {}
    int numChildren(SharedPtr<Object> object) override;
    SharedPtr<Object> child(SharedPtr<Object> object, int i) override;
    SharedPtr<Object> childByName(SharedPtr<Object> object, const QString &name) override;
    SharedPtr<Object> objectByQualifiedName(SharedPtr<Object> object, const ObjectName &name) override;
    SharedPtr<Object> parent(SharedPtr<Object> object) override;

private:
    std::list<GUIObjectPtr> extensionChildren(SharedPtr<Object> object) const;

    RegistrationFactory::ChildrenFunction m_children;
    RegistrationFactory::FindFunction m_find;
    bool m_withQObjectChildren;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_EXTENSIONMANAGER_H
