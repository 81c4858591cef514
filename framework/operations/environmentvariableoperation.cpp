#include "environmentvariableoperation.h"

#include "environment.h"

namespace Tavlo {

namespace {

const QString scOldValue = QStringLiteral("oldvalue");

} // namespace

EnvironmentVariableOperation::EnvironmentVariableOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("EnvironmentVariable"));
}

void EnvironmentVariableOperation::backup()
{
}

bool EnvironmentVariableOperation::performOperation()
{
    // The third and fourth arguments (persistent, system-wide) mean nothing here.
    if (!checkArgumentCount(2, 4))
        return false;

    const QString name = arguments().at(0);
    LumoUpdater::Environment &environment = LumoUpdater::Environment::instance();
    setValue(scOldValue, environment.value(name, QString()));
    environment.setTemporaryValue(name, arguments().at(1));
    return true;
}

bool EnvironmentVariableOperation::undoOperation()
{
    const QStringList args = arguments();
    if (args.count() < 2 || args.count() > 4) {
        // The code stays; the text tells the user why the undo failed.
        setErrorString(tr("Invalid arguments in %1: %2 arguments stored, 2 to 4 expected.")
                       .arg(name()).arg(args.count()));
        return false;
    }

    const QString name = args.at(0);
    LumoUpdater::Environment &environment = LumoUpdater::Environment::instance();
    // Something else may have changed the variable since: then it stays.
    if (environment.value(name, QString()) == args.at(1))
        environment.setTemporaryValue(name, value(scOldValue).toString());
    return true;
}

bool EnvironmentVariableOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
