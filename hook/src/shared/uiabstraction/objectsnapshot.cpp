#include "objectsnapshot.h"

namespace Wexel {

namespace {
ObjectSnapshotStandIn &standIn()
{
    static ObjectSnapshotStandIn function;
    return function;
}
}

void setObjectSnapshotStandIn(const ObjectSnapshotStandIn &function)
{
    standIn() = function;
}

QByteArray dumpObjectTreeToByteArray(SharedPtr<Object> object, const DumpFilters &filters, QString *error)
{
    if (!standIn()) {
        *error = QStringLiteral("Object snapshots are not available");
        return QByteArray();
    }
    return standIn()(object, filters, error);
}

} // namespace Wexel
