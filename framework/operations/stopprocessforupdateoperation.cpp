#include "stopprocessforupdateoperation.h"

#include "abstractpackagemanager.h"

namespace Tavlo {

StopProcessForUpdateOperation::StopProcessForUpdateOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("StopProcessForUpdate"));
}

void StopProcessForUpdateOperation::backup()
{
}

bool StopProcessForUpdateOperation::performOperation()
{
    setError(NoFailure, QString());
    if (!checkArgumentCount(1, 1, tr("<comma separated list of executable paths>")))
        return false;

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(StepFailure, tr("Cannot get package manager core."));
        return false;
    }

    const QStringList paths = arguments().at(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &path : paths) {
        if (!core->killProcess(path, KillTimeoutMs)) {
            setError(StepFailure, tr("Could not terminate process \"%1\"").arg(path));
            return false;
        }
    }
    return true;
}

// Stops the same programs again: they may have been started meanwhile.
bool StopProcessForUpdateOperation::undoOperation()
{
    return performOperation();
}

bool StopProcessForUpdateOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
