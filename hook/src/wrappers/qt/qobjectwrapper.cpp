#include "qobjectwrapper.h"

#include "bindingclass.h"
#include "qobjectdelegate.h"
#include "qtwrapperstandins.h"
#include "qt4class.h"
#include "qtwrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QThread>

#include <map>

namespace Wexel {
namespace QtWrapper {

namespace {
struct WrappedObjects
{
    // Ordered by pointer; an object's wrappers in filing order.
    std::multimap<QObject *, SharedPtr<Object>> wrappers;
    // Each filed object's thread, noted when its first wrapper is filed:
    // a notice from another thread arrives after the object is gone.
    QHash<QObject *, QThread *> threads;
    // The wrappers that own what a script made, uncounted.
    QHash<QObject *, Object *> owners;
};

WrappedObjects *s_wrappedObjects = nullptr;

bool fits(QObject *object, const SharedPtr<Object> &wrapper)
{
    return wrapper && wrapper->className() == QLatin1String(object->metaObject()->className());
}
}

void createWrappedQObjectsMap()
{
    delete s_wrappedObjects;
    s_wrappedObjects = new WrappedObjects;
    // The bound Qt API hands out and watches its QObjects through here.
    Binding::QObjectWatch watch;
    watch.wrap = &wrapAndRegisterQObject;
    watch.watchOwned = &watchOwnedQObject;
    watch.forgetOwned = &forgetOwnedQObject;
    Binding::setQObjectWatch(watch);
}

void deleteWrappedQObjectsMap()
{
    Binding::setQObjectWatch(Binding::QObjectWatch());
    delete s_wrappedObjects;
    s_wrappedObjects = nullptr;
}

void registerQObject(QObject *object, SharedPtr<Object> wrapper)
{
    if (!object || !wrapper || wrapper->isNull() || !s_wrappedObjects)
        return;
    if (Application *application = Application::self())
        QObject::connect(object, &QObject::destroyed, application, &Application::removeQObjectFromWrappedObjects,
                         Qt::UniqueConnection);
    if (wrapper->isAutoDelete())
        return;
    if (!s_wrappedObjects->threads.contains(object))
        s_wrappedObjects->threads.insert(object, object->thread());
    auto end = s_wrappedObjects->wrappers.upper_bound(object);
    s_wrappedObjects->wrappers.emplace_hint(end, object, wrapper);
}

SharedPtr<Object> existingWrappedQObject(QObject *object)
{
    if (!object || !s_wrappedObjects)
        return SharedPtr<Object>();
    if (Object *owner = s_wrappedObjects->owners.value(object); owner && fits(object, SharedPtr<Object>(owner)))
        return SharedPtr<Object>(owner);
    const auto range = s_wrappedObjects->wrappers.equal_range(object);
    for (auto it = range.first; it != range.second; ++it) {
        if (fits(object, it->second))
            return it->second;
    }
    return SharedPtr<Object>();
}

SharedPtr<Object> wrapAndRegisterQObject(QObject *object)
{
    SharedPtr<Object> wrapper = existingWrappedQObject(object);
    if (!wrapper || wrapper->isNull()) {
        wrapper = wrapQObject(object);
        registerQObject(object, wrapper);
    }
    return wrapper;
}

SharedPtr<Object> wrapQObject(QObject *object)
{
    if (!object)
        return SharedPtr<Object>();
    const Class *cls = QtClass::wrapClass(object->metaObject());
    return cls ? cls->wrap(object, ObjectAttribute::Pointer()) : SharedPtr<Object>();
}

QObject *retrieveQObject(SharedPtr<Object> wrapper)
{
    return wrapper ? static_cast<QObject *>(wrapper->data()) : nullptr;
}

void watchOwnedQObject(QObject *object, Object *owner)
{
    if (!object || !owner || !s_wrappedObjects)
        return;
    if (Application *application = Application::self())
        QObject::connect(object, &QObject::destroyed, application, &Application::removeQObjectFromWrappedObjects,
                         Qt::UniqueConnection);
    if (!s_wrappedObjects->threads.contains(object))
        s_wrappedObjects->threads.insert(object, object->thread());
    s_wrappedObjects->owners.insert(object, owner);
}

void forgetOwnedQObject(QObject *object)
{
    if (s_wrappedObjects)
        s_wrappedObjects->owners.remove(object);
}

int numWrappedQObjects(QObject *object)
{
    return s_wrappedObjects ? int(s_wrappedObjects->wrappers.count(object)) : 0;
}

void Application::removeQObjectFromWrappedObjects(QObject *object)
{
    qtwrapper_removeWrappedQObject(object);
}

} // namespace QtWrapper
} // namespace Wexel

// The object is being destroyed or already gone: it is used as a key only.
extern "C" void qtwrapper_removeWrappedQObject(QObject *object)
{
    using namespace Wexel;
    using namespace Wexel::QtWrapper;
    QThread *guiThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    bool otherThread = false;
    if (s_wrappedObjects) {
        const auto noted = s_wrappedObjects->threads.constFind(object);
        otherThread = noted != s_wrappedObjects->threads.constEnd() && guiThread && noted.value() != guiThread;
        // The owner no longer owns anything: releasing it deletes nothing.
        if (Object *owner = s_wrappedObjects->owners.take(object)) {
            Inspector::self()->invalidateObjectCache(object);
            owner->setAutoDelete(false);
            owner->put(nullptr);
        }
        const auto range = s_wrappedObjects->wrappers.equal_range(object);
        if (range.first != range.second) {
            Inspector::self()->invalidateObjectCache(object);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second && !it->second->isNull() && !it->second->isAutoDelete())
                    it->second->put(nullptr);
            }
            s_wrappedObjects->wrappers.erase(range.first, range.second);
        }
        s_wrappedObjects->threads.remove(object);
    }
    // Top-level widgets and windows live in the GUI thread only.
    if (!otherThread)
        QObjectHierarchyDelegate::remove_qobject(object);
}
