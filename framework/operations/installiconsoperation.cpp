#include "installiconsoperation.h"

#include "directoryutils.h"
#include "errors.h"
#include "fileutils.h"
#include "globals.h"
#include "abstractpackagemanager.h"
#include "xdgdatadirectory.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace Tavlo {

namespace {

const QString scDirectory = QStringLiteral("directory");
const QString scFiles = QStringLiteral("files");
const QString scBackupFiles = QStringLiteral("backupfiles");
const QString scCreatedDirectories = QStringLiteral("createddirectories");

// vendor-rest.suffix for base name "name-rest" (the part up to the first dot).
QString vendorFileName(const QString &target, const QString &vendor)
{
    const QFileInfo info(target);
    const QString baseName = info.baseName();
    const int dash = baseName.indexOf(QLatin1Char('-'));
    const QString rest = dash < 0 ? QString() : baseName.mid(dash);
    return info.path() + QLatin1Char('/') + vendor + rest + QLatin1Char('.') + info.completeSuffix();
}

} // namespace

InstallIconsOperation::InstallIconsOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("InstallIcons"));
}

void InstallIconsOperation::backup()
{
}

QString InstallIconsOperation::targetDirectory()
{
    if (hasValue(scDirectory))
        return value(scDirectory).toString();
    const QString directory = XdgDataDirectory::choose(packageManager(), QStringLiteral("icons"),
                                                       QStringLiteral("tmpfile"));
    setValue(scDirectory, directory);
    return directory;
}

void InstallIconsOperation::append(const QString &valueName, const QStringList &entries)
{
    setValue(valueName, value(valueName).toStringList() + entries);
}

bool InstallIconsOperation::installFile(const QString &source, QString target,
                                        const QString &vendor)
{
    if (!vendor.isEmpty())
        target = vendorFileName(target, vendor);

    if (QFile::exists(target)) {
        QString backupName;
        try {
            backupName = generateTemporaryFileName(target);
        } catch (const Tavlo::Error &error) {
            setError(UserDefinedError, tr("Cannot prepare to backup file \"%1\": %2")
                     .arg(QDir::toNativeSeparators(target), error.message()));
            return false;
        }
        QFile existing(target);
        if (!existing.copy(backupName)) {
            setError(UserDefinedError, tr("Cannot backup file \"%1\": %2")
                     .arg(QDir::toNativeSeparators(target), existing.errorString()));
            return false;
        }
        append(scBackupFiles, QStringList{target, backupName});
        QString reason;
        if (!deleteFileNowOrLater(target, &reason)) {
            setError(UserDefinedError, tr("Failed to overwrite \"%1\": %2")
                     .arg(QDir::toNativeSeparators(target), reason));
            return false;
        }
    }

    QFile file(source);
    if (!file.copy(target)) {
        setError(UserDefinedError, tr("Failed to copy file \"%1\": %2")
                 .arg(QDir::toNativeSeparators(target), file.errorString()));
        return false;
    }
    deleteFileNowOrLater(source);
    append(scFiles, QStringList{source, target});
    return true;
}

bool InstallIconsOperation::performOperation()
{
    if (!checkArgumentCount(1, 2, tr("<source path> [vendor prefix]")))
        return false;

    const QStringList args = parsePerformOperationArguments();
    const QString source = args.at(0);
    const QString vendor = args.value(1);
    if (source.isEmpty()) {
        setError(InvalidArguments, tr("Invalid Argument: source directory must not be empty."));
        return false;
    }

    const QDir sourceDir(source);
    const QDir targetDir(targetDirectory());
    AbstractPackageManager *core = packageManager();

    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (core && core->isFailedOrCanceled()) {
            return true;
        }

        const QString target = targetDir.absoluteFilePath(sourceDir.relativeFilePath(entry));
        emit outputTextChanged(target);

        if (it.fileInfo().isDir()) {
            if (QDir(target).exists())
                continue;
            errno = 0;
            if (!QDir().mkpath(target)) {
                setErrorString(tr("Cannot create directory \"%1\": %2")
                               .arg(QDir::toNativeSeparators(target), qt_error_string(errno)));
                undoOperation();
                return false;
            }
            setValue(scCreatedDirectories, QStringList(target)
                     + value(scCreatedDirectories).toStringList());
            continue;
        }

        if (!installFile(entry, target, vendor)) {
            undoOperation();
            return false;
        }
    }

    removeDirectory(source, true);
    return true;
}

bool InstallIconsOperation::undoOperation()
{
    QStringList problems;

    const QStringList files = value(scFiles).toStringList();
    for (int i = 0; i + 1 < files.count(); i += 2) {
        const QString &source = files.at(i);
        const QString &installed = files.at(i + 1);
        QDir().mkpath(QFileInfo(source).absolutePath());
        QFile file(installed);
        if (!file.exists())
            continue;
        if (!file.copy(source) || !file.remove()) {
            problems.append(tr("Cannot move file from \"%1\" to \"%2\": %3)")
                            .arg(installed, source, file.errorString()));
        }
    }

    const QStringList backupFiles = value(scBackupFiles).toStringList();
    for (int i = 0; i + 1 < backupFiles.count(); i += 2) {
        const QString &installed = backupFiles.at(i);
        const QString &backup = backupFiles.at(i + 1);
        if (QFile::exists(installed))
            deleteFileNowOrLater(installed);
        if (!QFile::copy(backup, installed)) {
            problems.append(tr("Cannot restore the backup \"%1\" to \"%2\".").arg(backup, installed));
            continue;
        }
        if (!deleteFileNowOrLater(backup))
            problems.append(tr("Cannot remove the backup \"%1\".").arg(backup));
    }

    const QStringList directories = value(scCreatedDirectories).toStringList();
    for (const QString &directory : directories) {
        removeSystemGeneratedFiles(directory);
        if (QDir(directory).exists() && !QDir().rmdir(directory))
            problems.append(tr("Cannot remove directory \"%1\".").arg(directory));
    }

    if (!problems.isEmpty()) {
        qCWarning(lcInstallerInstallLog) << "Undo of operation" << name() << "with arguments"
                                         << arguments().join(QLatin1String(", "))
                                         << "had some problems.";
        for (const QString &problem : problems)
            qCWarning(lcInstallerInstallLog).noquote() << problem;
    }
    return true;
}

bool InstallIconsOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
