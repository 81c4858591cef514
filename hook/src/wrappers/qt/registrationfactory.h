#ifndef WEXEL_REGISTRATIONFACTORY_H
#define WEXEL_REGISTRATIONFACTORY_H

#include "guiobject.h"

#include <list>

class QEvent;
class QImage;
class QObject;
class QWidget;
struct QMetaObject;

namespace Wexel {

class ObjectQuery;

// What a loaded extension attaches to Qt classes, by meta-object or by
// class name.
class RegistrationFactory
{
public:
    // How an extension's children mix with the container's own: any value
    // but 1 means the extension's only.
    enum ChildrenView { ExtensionChildrenOnly = 0, ExtensionAndQObjectChildren = 1 };

    using ChildAtFunction = GUIObjectPtr (*)(QObject *container, int x, int y);
    using ChildrenFunction = std::list<GUIObjectPtr> (*)(QObject *container);
    using FindFunction = GUIObjectPtr (*)(QWidget *container, ObjectQuery *query);
    using HandlesEventFunction = bool (*)(QObject *receiver, QEvent *event);
    using PassiveEventListener = void (*)(QObject *receiver, const QEvent *event);
    using DesktopImageFunction = bool (*)(QImage *image, double *scale);
    using CleanupFunction = void (*)();

    virtual ~RegistrationFactory() = default;
    virtual void registerChildAt(const QMetaObject *type, ChildAtFunction childAt) = 0;
    virtual void registerChildren(const QMetaObject *type, ChildrenFunction children, int view) = 0;
    virtual void registerChildren(const QMetaObject *type, ChildrenFunction children, FindFunction find,
                                  int view) = 0;
    virtual void registerDesktopImage(DesktopImageFunction function) = 0;
    virtual void registerHandlesEvent(const char *className, HandlesEventFunction function) = 0;
    virtual void registerHandlesEvent(const QMetaObject *type, HandlesEventFunction function) = 0;
    virtual void registerPassiveEventListener(const char *className, PassiveEventListener function) = 0;
    virtual void registerPassiveEventListener(const QMetaObject *type, PassiveEventListener function) = 0;
    virtual void registerCleanup(CleanupFunction function) = 0;
};

} // namespace Wexel

#endif // WEXEL_REGISTRATIONFACTORY_H
