// What a killed run left in an installation: the snapshot of its files taken
// before it changed them, and the marks of the components it was changing.
// A run that changes the installation first puts it back to that snapshot;
// a run that only reads says so and leaves it.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "binarycontent.h"
#include "errors.h"
#include "fileio.h"
#include "globals.h"
#include "installationsnapshot.h"
#include "localpackagehub.h"
#include "loggingutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <sys/stat.h>

namespace Tavlo {

namespace {

// The components that the registry marks as being changed.
QStringList pendingIn(const QString &registry)
{
    if (!QFileInfo::exists(registry))
        return {};
    LumoUpdater::LocalPackageHub hub;
    hub.setFileName(registry);
    QStringList names;
    for (const LumoUpdater::LocalPackage &package : hub.packageInfos()) {
        if (package.pending)
            names.append(package.name);
    }
    names.sort();
    return names;
}

// The identity of a file, to tell whether the restore put back another one.
QPair<quint64, quint64> inodeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return { 0, 0 };
    return { quint64(info.st_dev), quint64(info.st_ino) };
}

} // namespace

void PackageManagerCorePrivate::restoreInterruptedRun(const QString &directory)
{
    const QString registryName = QFileInfo(componentsXmlPath()).fileName();
    const QString registry = QDir(directory).filePath(registryName);
    const QString folder = QDir::toNativeSeparators(QDir(directory).filePath(InstallationSnapshot::folderName()));
    const bool left = InstallationSnapshot::isLeftIn(directory);
    const QStringList pending = pendingIn(registry);
    if (!left && pending.isEmpty())
        return;

    LoggingHandler &logging = LoggingHandler::instance();
    // A run that may not write here cannot put anything back either.
    if (PackageManagerCore::readsOnly() || !QFileInfo(directory).isWritable()) {
        logging.warnWhereErrorsGo(tr("An earlier run was interrupted: the installation is part-changed%1. "
                                     "The next command that changes the installation restores it.")
                                      .arg(pending.isEmpty() ? QString()
                                           : QLatin1String(" (") + pending.join(QLatin1String(", "))
                                               + QLatin1Char(')')));
        return;
    }

    if (!left) {
        // The run could not take a snapshot: the files cannot be put back,
        // and an update installs the marked components again.
        logging.warnWhereErrorsGo(tr("An earlier run was interrupted and left the components %1 part-changed, "
                                     "with no snapshot of their files: updating them installs them again.")
                                      .arg(pending.join(QLatin1String(", "))));
        return;
    }

    const QString taken = QLocale::c().toString(QFileInfo(folder).lastModified(),
                                                QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString dat = m_datFileName;
    const auto datBefore = inodeOf(dat);
    InstallationSnapshot snapshot(directory);
    snapshot.adopt();
    if (!snapshot.restore({ registryName }, InstallationSnapshot::Added::Remove)) {
        throw Error(tr("An earlier run was interrupted, and the installation could not be restored "
                       "from %1; it is left for the next run.").arg(folder));
    }
    logging.warnWhereErrorsGo(tr("An earlier run was interrupted; the installation was restored to its "
                                 "state of %1, before that run.").arg(taken));
    if (!dat.isEmpty() && inodeOf(dat) != datBefore)
        rereadStoredOperations();
}

// The stored operations as the restored data file holds them.
void PackageManagerCorePrivate::rereadStoredOperations()
{
    QFile file(m_datFileName);
    openForRead(&file);
    QList<OperationBlob> operations;
    ResourceCollectionManager manager;
    BinaryContent::readBinaryContent(&file, &operations, &manager, nullptr, BinaryContent::DataFileCookie);
    qDeleteAll(m_performedOperationsOld);
    m_performedOperationsOld.clear();
    rebuildStoredOperations(operations);
}

} // namespace Tavlo
