#include "copyoperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace LumoUpdater {

namespace {
const QString scBackupKey = QStringLiteral("backupOfExistingDestination");
}

CopyOperation::CopyOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Copy"));
}

CopyOperation::~CopyOperation()
{
    deleteFileNowOrLater(value(scBackupKey).toString());
}

QString CopyOperation::sourcePath() const
{
    return arguments().value(0);
}

QString CopyOperation::destinationPath() const
{
    const QString destination = arguments().value(1);
    if (QFileInfo(destination).isDir())
        return QDir(destination).absoluteFilePath(QFileInfo(sourcePath()).fileName());
    return destination;
}

void CopyOperation::backup()
{
    const QString destination = destinationPath();
    if (!moveToBackup(destination, scBackupKey)) {
        setError(StepFailure, tr("Cannot backup file \"%1\".")
                 .arg(QDir::toNativeSeparators(destination)));
    }
}

bool CopyOperation::performOperation()
{
    if (!checkArgumentCount(2, 4, tr("<source filename> <destination filename> [UNDOOPERATION, \"\"]")))
        return false;

    const QString source = sourcePath();
    const QString destination = destinationPath();
    if (!QFile::exists(source)) {
        setError(StepFailure, tr("Cannot copy a non-existent file: %1")
                 .arg(QDir::toNativeSeparators(source)));
        return false;
    }

    if (!removeExistingFile(destination) || !copyFile(source, destination))
        return false;
    return true;
}

bool CopyOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    const QString source = sourcePath();
    QString destination = destinationPath();
    if (QFileInfo(destination).isDir())
        destination += QLatin1Char('/') + QFileInfo(source).fileName();

    QFile file(destination);
    if (file.exists() && !file.remove()) {
        setError(StepFailure, tr("Cannot delete file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(destination), file.errorString()));
        return false;
    }

    QString reason;
    if (!restoreBackup(scBackupKey, destination, &reason)) {
        setError(StepFailure, tr("Cannot restore backup file into \"%1\": %2")
                 .arg(QDir::toNativeSeparators(destination), reason));
        return false;
    }
    return true;
}

bool CopyOperation::testOperation()
{
    return true;
}

QDomDocument CopyOperation::toXml() const
{
    return toXmlWithout(scBackupKey);
}

} // namespace LumoUpdater
