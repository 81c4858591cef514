#ifndef WEXEL_QTWRAPPER_QOBJECTWRAPSTANDIN_H
#define WEXEL_QTWRAPPER_QOBJECTWRAPSTANDIN_H

// Stand-in for the QObject wrapper registry until its own code lands: a
// QObject becomes a script object of the inspector's class nearest to its
// meta-object, and a script object gives its QObject back only while that
// QObject lives. Replace by the registry's functions, then drop this file.

#include "class.h"
#include "inspector.h"
#include "object.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace Wexel {
namespace QtWrapper {

namespace StandIn {
// The QObjects handed out so far, forgotten as they die.
inline QHash<const void *, QPointer<QObject>> &wrapped()
{
    static QHash<const void *, QPointer<QObject>> objects;
    return objects;
}
} // namespace StandIn

inline SharedPtr<Object> wrapQObject(QObject *object)
{
    if (!object)
        return SharedPtr<Object>();
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const Class *cls = Inspector::self()->type(QString::fromLatin1(meta->className()));
        if (cls) {
            StandIn::wrapped().insert(object, object);
            return cls->wrap(object, ObjectAttribute::Pointer());
        }
    }
    return SharedPtr<Object>();
}

inline SharedPtr<Object> wrapAndRegisterQObject(QObject *object)
{
    return wrapQObject(object);
}

// Null for the null object, a QObject that is gone and one of another class.
template<typename T>
T *unwrapQObject(const SharedPtr<Object> &object)
{
    if (!object || object->isNull())
        return nullptr;
    const QPointer<QObject> live = StandIn::wrapped().value(object->data());
    return live ? qobject_cast<T *>(live.data()) : nullptr;
}

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTWRAPSTANDIN_H
