#include "selfrestartoperation.h"

#include "abstractpackagemanager.h"
#include "selfrestarter.h"

namespace Tavlo {

namespace {

const QString scPreviousSelfRestart = QStringLiteral("PreviousSelfRestart");

} // namespace

SelfRestartOperation::SelfRestartOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("SelfRestart"));
}

void SelfRestartOperation::backup()
{
    setValue(scPreviousSelfRestart, SelfRestarter::restartOnQuit());
}

bool SelfRestartOperation::performOperation()
{
    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Installer object needed in operation %1 is empty.").arg(name()));
        return false;
    }
    if (!core->isMaintainer()) {
        setError(UserDefinedError, tr("Self Restart: Only valid within updater or package "
                                      "manager mode."));
        return false;
    }
    if (!arguments().isEmpty()) {
        setError(InvalidArguments, tr("Self Restart: Invalid arguments"));
        return false;
    }

    SelfRestarter::setRestartOnQuit(true);
    if (!SelfRestarter::restartOnQuit()) {
        setError(UserDefinedError, tr("Self Restart: This process cannot restart itself."));
        return false;
    }
    return true;
}

bool SelfRestartOperation::undoOperation()
{
    SelfRestarter::setRestartOnQuit(value(scPreviousSelfRestart).toBool());
    return true;
}

bool SelfRestartOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
