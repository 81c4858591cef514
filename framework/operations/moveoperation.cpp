#include "moveoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace LumoUpdater {

namespace {
const QString scBackupKey = QStringLiteral("backupOfExistingDestination");
}

MoveOperation::MoveOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Move"));
}

MoveOperation::~MoveOperation()
{
    deleteFileNowOrLater(value(scBackupKey).toString());
}

void MoveOperation::backup()
{
    const QString destination = arguments().value(1);
    if (!moveToBackup(destination, scBackupKey)) {
        setError(StepFailure, tr("Cannot backup file \"%1\".")
                 .arg(QDir::toNativeSeparators(destination)));
    }
}

bool MoveOperation::performOperation()
{
    if (!checkArgumentCount(2, 4, tr("<complete source file name> <complete destination file name> "
                                     "[UNDOOPERATION, \"\"]"))) {
        return false;
    }

    const QString source = arguments().at(0);
    const QString destination = arguments().at(1);

    if (!removeExistingFile(destination) || !copyFile(source, destination))
        return false;
    deleteFileNowOrLater(source);
    return true;
}

bool MoveOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    const QString source = arguments().value(0);
    const QString destination = arguments().value(1);

    if (!copyFile(destination, source))
        return false;

    if (!deleteFileNowOrLater(destination)) {
        setError(StepFailure, tr("Cannot remove file \"%1\".")
                 .arg(QDir::toNativeSeparators(destination)));
        return false;
    }

    QString reason;
    if (!restoreBackup(scBackupKey, destination, &reason)) {
        setError(StepFailure, tr("Cannot restore backup file for \"%1\": %2")
                 .arg(QDir::toNativeSeparators(destination), reason));
        return false;
    }
    return true;
}

bool MoveOperation::testOperation()
{
    return true;
}

} // namespace LumoUpdater
