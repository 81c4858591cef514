#include "operationtracer.h"

#include "globals.h"

#include <QtCore/QDebug>

namespace Tavlo {

OperationTracer::OperationTracer(LumoUpdater::UpdateOperation *operation)
    : AbstractOperationTracer(operation)
{
}

OperationTracer::~OperationTracer()
{
    if (m_operation)
        qCDebug(lcInstallerInstallLog).noquote() << "Done";
}

void OperationTracer::trace(const QString &state)
{
    traceStep(QStringLiteral("%1 %2 operation: %3"), state);
}

} // namespace Tavlo
