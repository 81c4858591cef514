#include "qcoreprivateheaders.h"

#include <QtCore/private/qobject_p.h>

// The private layout read here is the one of this Qt release.
static_assert(QT_VERSION == QT_VERSION_CHECK(6, 4, 2), "QObjectPrivate's layout is pinned to Qt 6.4.2");

namespace QCorePrivateHeaders {

bool isQmlObject(QObject *object)
{
    const QObjectPrivate *d = object ? QObjectPrivate::get(object) : nullptr;
    return d && !d->isDeletingChildren && d->declarativeData;
}

bool objectNameStartsWith(const QObject *object, const QLatin1String &prefix)
{
    const QObjectPrivate *d = QObjectPrivate::get(object);
    return d->extraData && d->extraData->objectName.value().startsWith(prefix);
}

} // namespace QCorePrivateHeaders
