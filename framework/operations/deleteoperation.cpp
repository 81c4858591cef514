#include "deleteoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace LumoUpdater {

namespace {
const QString scBackupKey = QStringLiteral("backupOfExistingFile");
}

DeleteOperation::DeleteOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Delete"));
}

DeleteOperation::~DeleteOperation()
{
    deleteFileNowOrLater(value(scBackupKey).toString());
}

void DeleteOperation::backup()
{
    const QString fileName = arguments().value(0);
    if (fileName.isEmpty())
        return;
    const QString backupName = backupFileName(fileName);
    setValue(scBackupKey, backupName);

    QFile file(fileName);
    if (!file.copy(backupName)) {
        setError(StepFailure, tr("Cannot create backup of file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}

bool DeleteOperation::performOperation()
{
    if (!checkArgumentCount(1, 3, tr("<file to remove> [UNDOOPERATION, \"\"]")))
        return false;

    // The code stays as it was: nothing was deleted, so a rollback has nothing
    // to undo here; the text says why the file is still there.
    const QString fileName = arguments().at(0);
    QString reason;
    if (deleteFileNowOrLater(fileName, &reason))
        return true;
    setErrorString(tr("Cannot remove file \"%1\": %2")
                   .arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}

bool DeleteOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    const QString fileName = arguments().value(0);
    const QString backupName = value(scBackupKey).toString();
    QFile backupFile(backupName);
    if (!backupFile.copy(fileName) || !deleteFileNowOrLater(backupName)) {
        setError(StepFailure, tr("Cannot restore backup file for \"%1\": %2")
                 .arg(QDir::toNativeSeparators(fileName), backupFile.errorString()));
        return false;
    }
    return true;
}

bool DeleteOperation::testOperation()
{
    return true;
}

QDomDocument DeleteOperation::toXml() const
{
    return toXmlWithout(scBackupKey);
}

} // namespace LumoUpdater
