#include "qcoreprivateheaders.h"

namespace QCorePrivateHeaders {

bool isQmlObject(QObject *object)
{
    const QObjectPrivate *d = object ? QObjectPrivate::get(object) : nullptr;
    return d && !d->isDeletingChildren && d->declarativeData;
}

} // namespace QCorePrivateHeaders
