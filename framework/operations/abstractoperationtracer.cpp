#include "abstractoperationtracer.h"

#include "globals.h"
#include "updateoperation.h"

#include "abstractpackagemanager.h"

#include <QtCore/QDebug>

namespace Tavlo {

AbstractOperationTracer::AbstractOperationTracer(LumoUpdater::UpdateOperation *operation)
{
    if (operation && operation->name() != QLatin1String("MinimumProgress"))
        m_operation = operation;
}

bool AbstractOperationTracer::traceStep(const QString &format, const QString &state)
{
    if (!m_operation)
        return false;

    qCDebug(lcInstallerInstallLog).noquote() << format.arg(state,
        m_operation->value(QStringLiteral("component")).toString(), m_operation->name());

    QStringList args = m_operation->arguments();
    if (m_operation->requiresUnreplacedVariables() && m_operation->packageManager())
        args = m_operation->packageManager()->replaceVariables(args);
    qCDebug(lcInstallerInstallLog).noquote()
        << QStringLiteral("\t- arguments: %1").arg(args.join(QLatin1String(", ")));
    return true;
}

} // namespace Tavlo
