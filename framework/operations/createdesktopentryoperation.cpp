#include "createdesktopentryoperation.h"

#include "errors.h"
#include "fileutils.h"
#include "globals.h"
#include "xdgdatadirectory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace Tavlo {

namespace {
const QString scDirectory = QStringLiteral("directory");
const QString scBackup = QStringLiteral("backupOfExistingDesktopEntry");
} // namespace

CreateDesktopEntryOperation::CreateDesktopEntryOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("CreateDesktopEntry"));
}

QString CreateDesktopEntryOperation::absoluteFileName()
{
    const QString fileName = arguments().value(0);
    if (QFileInfo(fileName).isAbsolute())
        return fileName;
    if (hasValue(scDirectory))
        return QDir(value(scDirectory).toString()).filePath(fileName);

    const QString directory = XdgDataDirectory::choose(packageManager(),
                                                       QStringLiteral("applications"), fileName);
    setValue(scDirectory, directory);
    return QDir(directory).filePath(fileName);
}

void CreateDesktopEntryOperation::backup()
{
    const QString fileName = absoluteFileName();
    QFile file(fileName);
    if (!file.exists())
        return;

    QString backupName;
    try {
        backupName = generateTemporaryFileName(fileName);
    } catch (const Tavlo::Error &error) {
        setErrorString(error.message());
        return;
    }
    setValue(scBackup, backupName);
    if (!file.copy(backupName)) {
        setErrorString(tr("Cannot backup file \"%1\": %2")
                       .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}

bool CreateDesktopEntryOperation::performOperation()
{
    if (!checkArgumentCount(2))
        return false;

    const QString fileName = absoluteFileName();
    QFile file(fileName);
    if (file.exists()) {
        // Without a copy of the entry there would be nothing to give back on
        // undo: keep it and fail.
        if (!hasValue(scBackup) || !QFile::exists(value(scBackup).toString())) {
            const QString reason = errorString().isEmpty()
                    ? tr("Cannot backup file \"%1\": %2").arg(QDir::toNativeSeparators(fileName),
                                                             tr("No backup was made."))
                    : errorString();
            setError(StepFailure, reason);
            return false;
        }
        if (!file.remove()) {
            setError(StepFailure, tr("Failed to overwrite file \"%1\".")
                     .arg(QDir::toNativeSeparators(fileName)));
            return false;
        }
    }

    const QString cannotWrite = tr("Cannot write desktop entry to \"%1\".")
            .arg(QDir::toNativeSeparators(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        setError(StepFailure, cannotWrite);
        return false;
    }
    setDefaultFilePermissions(&file, ExecutableFile);

    QString text = QStringLiteral("[Desktop Entry]\n");
    const QStringList lines = arguments().at(1).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Entries written on another system may carry CRLF line ends, which
        // desktop environments reject.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    const QByteArray data = text.toUtf8();
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        setError(StepFailure, cannotWrite);
        return false;
    }
    return true;
}

bool CreateDesktopEntryOperation::undoOperation()
{
    const QString fileName = absoluteFileName();
    QFile file(fileName);
    if (file.exists() && !file.remove()) {
        qCWarning(lcInstallerInstallLog) << "Cannot delete file" << fileName << ":"
                                         << file.errorString();
        return true;
    }
    if (!hasValue(scBackup))
        return true;

    QFile backupFile(value(scBackup).toString());
    if (!backupFile.exists()) {
        qCWarning(lcInstallerInstallLog) << "Cannot restore original desktop entry at" << fileName
                                         << ": Backup file" << backupFile.fileName()
                                         << "does not exist anymore.";
        return true;
    }
    if (!backupFile.rename(fileName)) {
        qCWarning(lcInstallerInstallLog) << "Cannot restore the file" << fileName << ":"
                                         << backupFile.errorString();
    }
    return true;
}

bool CreateDesktopEntryOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
