#include "concurrentoperationtracer.h"

#include "globals.h"

#include <QtCore/QDebug>

namespace Tavlo {

ConcurrentOperationTracer::ConcurrentOperationTracer(LumoUpdater::UpdateOperation *operation)
    : AbstractOperationTracer(operation)
{
}

void ConcurrentOperationTracer::trace(const QString &state)
{
    if (traceStep(QStringLiteral("%1 %2 concurrent operation: %3"), state))
        qCDebug(lcInstallerInstallLog).noquote() << "Started";
}

} // namespace Tavlo
