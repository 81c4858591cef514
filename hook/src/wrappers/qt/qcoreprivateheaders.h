#ifndef WEXEL_QCOREPRIVATEHEADERS_H
#define WEXEL_QCOREPRIVATEHEADERS_H

#include <QtCore/private/qobject_p.h>

// The private layout read here is the one of this Qt release.
static_assert(QT_VERSION == QT_VERSION_CHECK(6, 4, 2), "QObjectPrivate's layout is pinned to Qt 6.4.2");

// What the hook reads of Qt Core's private object data.
namespace QCorePrivateHeaders {

// Whether the QML engine knows the object: its declarative data is set and
// the object is not deleting its children (the two share one field).
bool isQmlObject(QObject *object);

// The two below are asked for every event the application delivers: inline.

// objectName().startsWith(prefix) without copying the name.
inline bool objectNameStartsWith(const QObject *object, const QLatin1String &prefix)
{
    const QObjectPrivate *d = QObjectPrivate::get(object);
    return d->extraData && d->extraData->objectName.value().startsWith(prefix);
}

// a->thread() == b->thread(), by the thread data first: the same data is
// the same thread.
inline bool sameThread(const QObject *a, const QObject *b)
{
    return QObjectPrivate::get(a)->threadData.loadRelaxed() == QObjectPrivate::get(b)->threadData.loadRelaxed()
        || a->thread() == b->thread();
}

} // namespace QCorePrivateHeaders

#endif // WEXEL_QCOREPRIVATEHEADERS_H
