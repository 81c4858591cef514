#include "licenseoperation.h"

#include "fileutils.h"
#include "globals.h"

#ifdef TAVLO_OPERATIONS_USE_CORE
#include "packagemanagercore.h"
#define TAVLO_HAS_CORE 1
#else
#define TAVLO_HAS_CORE 0
#endif

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace Tavlo {

namespace {

const QString scLicenses = QStringLiteral("licenses");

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

LicenseOperation::LicenseOperation(PackageManagerCore *core)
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

    PackageManagerCore *const core = packageManager();
    if (!core) {
        setError(UserDefinedError, tr("Needed installer object in %1 operation is empty.").arg(name()));
        return false;
    }

    QString targetDir;
#if TAVLO_HAS_CORE
    targetDir = core->value(QStringLiteral("TargetDir"));
#endif
    const QString dir = QStringLiteral("%1%2%3").arg(targetDir, QStringLiteral("/"),
                                                      QStringLiteral("Licenses"));
    QDir().mkpath(dir);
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
    for (auto it = licenses.cbegin(); it != licenses.cend(); ++it) {
        const QString path = licensePath(dir, it.key());
        if (!path.isEmpty())
            QFile::remove(path);
    }
    QDir().rmdir(dir);
    return true;
}

bool LicenseOperation::testOperation()
{
    return true;
}

} // namespace Tavlo
