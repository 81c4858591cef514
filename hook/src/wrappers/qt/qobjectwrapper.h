#ifndef WEXEL_QOBJECTWRAPPER_H
#define WEXEL_QOBJECTWRAPPER_H

#include "inspector.h"
#include "object.h"

#include <QtCore/QObject>

#include <atomic>

namespace Wexel {
namespace QtWrapper {

// The script objects handed out for QObjects. While an object lives the
// same filed wrapper is given for it; when it is destroyed every wrapper
// filed for it loses its pointer, so scripts see a null object instead of
// a dangling one.
void createWrappedQObjectsMap();
void deleteWrappedQObjectsMap();
// Files a wrapper that does not own its object; its destroyed() signal is
// connected once, however many wrappers it gets.
void registerQObject(QObject *object, SharedPtr<Object> wrapper);
// The first filed wrapper whose class is still the object's own class.
SharedPtr<Object> existingWrappedQObject(QObject *object);
SharedPtr<Object> wrapAndRegisterQObject(QObject *object);
// A new wrapper of the object's most-derived class, not filed.
SharedPtr<Object> wrapQObject(QObject *object);
QObject *retrieveQObject(SharedPtr<Object> wrapper);
// A wrapper that owns the object a script made: it is the object's one
// wrapper while both live, and it loses its pointer when the object is
// destroyed by other means. The registry keeps no reference to it; the
// owner's class forgets it before deleting the object.
void watchOwnedQObject(QObject *object, Object *owner);
void forgetOwnedQObject(QObject *object);
// The number of wrappers filed for an object.
int numWrappedQObjects(QObject *object);

// The class registered under T's class name, looked up on every call.
template<typename T>
const Class *classOfQObjectType()
{
    return Inspector::self()->type(QString::fromLatin1(T::staticMetaObject.className()));
}

// The object as a T when its class is T's or a subclass of it. T's class is
// kept only once found, so a call made before it registers does not leave
// every later call failing.
template<typename T>
T *unwrapQObject(SharedPtr<Object> object)
{
    static std::atomic<const Class *> kept{nullptr};
    if (!object)
        return nullptr;
    const Class *cls = kept.load();
    if (!cls) {
        cls = classOfQObjectType<T>();
        if (!cls)
            return nullptr;
        kept.store(cls);
    }
    if (!object->isA(cls))
        return nullptr;
    return static_cast<T *>(static_cast<QObject *>(object->data()));
}

template<typename T>
bool unwrapQObject(SharedPtr<Object> object, T **out)
{
    *out = unwrapQObject<T>(object);
    return *out != nullptr;
}

} // namespace QtWrapper
} // namespace Wexel

extern "C" void qtwrapper_removeWrappedQObject(QObject *object);

#endif // WEXEL_QOBJECTWRAPPER_H
