#include "licenseoperation.h"

#include "fileutils.h"
#include "globals.h"
#include "pathcomponent.h"

#include "localpackagehub.h"
#include "abstractpackagemanager.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace Tavlo {

namespace {

const QString scLicenses = QStringLiteral("licenses");
const QString scComponent = QStringLiteral("component");
const QString scLicensesDirectory = QStringLiteral("Licenses");

// The file's path in the licence directory, or an empty text when the name,
// which comes from repository metadata, would lead out of it.
QString licensePath(const QString &dir, const QString &fileName)
{
    const QString path = dir + QLatin1Char('/') + fileName;
    const QString cleanDir = QDir::cleanPath(dir);
    const QString cleanPath = QDir::cleanPath(path);
    if (dir.isEmpty() || fileName.isEmpty() || !cleanPath.startsWith(cleanDir + QLatin1Char('/')))
        return QString();
    return path;
}

} // namespace

LicenseOperation::LicenseOperation(AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("License"));
}

void LicenseOperation::backup()
{
}

bool LicenseOperation::performOperation()
{
    const QVariantMap licenses = value(scLicenses).toMap();
    if (licenses.isEmpty()) {
        setError(UserDefinedError, tr("No license files found to copy."));
        return false;
    }

    AbstractPackageManager *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Needed installer object in %1 operation is empty.").arg(name()));
        return false;
    }

    QString targetDir;
    targetDir = core->value(QStringLiteral("TargetDir"));
    const QString licensesDir = QStringLiteral("%1%2%3").arg(targetDir, QStringLiteral("/"),
                                                              scLicensesDirectory);
    // Components often ship licence files of one name (copyright.txt): each
    // keeps its own folder, so that none overwrites or removes another's.
    const QString component = value(scComponent).toString();
    if (!component.isEmpty() && !isSafePathComponent(component)) {
        setError(UserDefinedError, tr("Can not write license file \"%1\".")
                 .arg(QDir::toNativeSeparators(component)));
        return false;
    }
    const QString dir = component.isEmpty() ? licensesDir
                                            : licensesDir + QLatin1Char('/') + component;
    QDir().mkpath(dir);
    setDefaultFilePermissions(licensesDir, ExecutableFile);
    setDefaultFilePermissions(dir, ExecutableFile);
    setArguments(QStringList(dir));

    for (auto it = licenses.cbegin(); it != licenses.cend(); ++it) {
        QFile file(licensePath(dir, it.key()));
        if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            setError(UserDefinedError, tr("Can not write license file \"%1\".")
                     .arg(QDir::toNativeSeparators(it.key())));
            return false;
        }
        file.write(it.value().toString().toUtf8());
        file.close();
    }
    return true;
}

bool LicenseOperation::undoOperation()
{
    const QVariantMap licenses = value(scLicenses).toMap();
    if (licenses.isEmpty()) {
        qCWarning(lcInstallerInstallLog) << "No license files found to delete.";
        return true;
    }

    const QString dir = arguments().value(0);
    const QString component = value(scComponent).toString();
    const QFileInfo dirInfo(QDir::cleanPath(dir));
    const bool ownFolder = !component.isEmpty() && dirInfo.fileName() == component
        && dirInfo.dir().dirName() == scLicensesDirectory;
    for (auto it = licenses.cbegin(); it != licenses.cend(); ++it) {
        const QString path = licensePath(dir, it.key());
        if (path.isEmpty() || (!ownFolder && namedByAnotherInstalledComponent(dir, it.key())))
            continue;
        QFile::remove(path);
    }
    QDir().rmdir(dir);
    if (ownFolder)
        QDir().rmdir(dirInfo.path());
    return true;
}

// In the shared folder of older installations a file may be another
// component's too: it goes only with the last component that names it.
bool LicenseOperation::namedByAnotherInstalledComponent(const QString &dir,
                                                        const QString &fileName) const
{
    AbstractPackageManager *const core = packageManager();
    if (!core)
        return false;
    const QString component = value(scComponent).toString();
    const QString cleanDir = QDir::cleanPath(dir);
    QStringList owners;
    const QList<UpdateOperation *> stored = core->storedOperations();
    for (const UpdateOperation *operation : stored) {
        if (operation == this || operation->name() != name())
            continue;
        const QString owner = operation->value(scComponent).toString();
        if (owner.isEmpty() || owner == component
                || QDir::cleanPath(operation->arguments().value(0)) != cleanDir
                || !operation->value(scLicenses).toMap().contains(fileName)) {
            continue;
        }
        owners.append(owner);
    }
    if (owners.isEmpty())
        return false;
    const auto installed = core->localInstalledPackages();
    return std::any_of(owners.cbegin(), owners.cend(),
                       [&installed](const QString &owner) { return installed.contains(owner); });
}

bool LicenseOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
