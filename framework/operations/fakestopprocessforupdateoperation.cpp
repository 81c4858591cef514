#include "fakestopprocessforupdateoperation.h"

#include "abstractpackagemanager.h"

#include <QtCore/QDir>

namespace Tavlo {

FakeStopProcessForUpdateOperation::FakeStopProcessForUpdateOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("FakeStopProcessForUpdate"));
}

void FakeStopProcessForUpdateOperation::backup()
{
}

bool FakeStopProcessForUpdateOperation::performOperation()
{
    return true;
}

bool FakeStopProcessForUpdateOperation::undoOperation()
{
    setError(NoError);
    if (!checkArgumentCount(1))
        return false;

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Cannot get package manager core."));
        return false;
    }

    QStringList names = arguments().at(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = names.count() - 1; i >= 0; --i) {
        if (!core->isProcessRunning(names.at(i)))
            names.removeAt(i);
    }
    if (names.isEmpty())
        return true;

    for (QString &name : names)
        name = QDir::toNativeSeparators(name);
    if (names.count() == 1) {
        setError(UserDefinedError,
                 tr("This process should be stopped before continuing: %1").arg(names.first()));
        return false;
    }
    const QString separator = QStringLiteral("\n   \u2022 ");
    setError(UserDefinedError, tr("These processes should be stopped before continuing: %1")
             .arg(separator + names.join(separator)));
    return false;
}

bool FakeStopProcessForUpdateOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
