// The package archives a run downloads before its operations extract them,
// and the extra disk space an installation needs besides its components.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "adminrights.h"
#include "binarycontent.h"
#include "component.h"
#include "downloadarchivesjob.h"
#include "errors.h"
#include "globals.h"
#include "progresscoordinator.h"

#include <QtCore/QFile>

namespace Tavlo {

namespace {

// Counted in place of the executable when its size cannot be read.
const quint64 FallbackMaintenanceToolSize = 58720256;

} // namespace

int PackageManagerCore::downloadNeededArchives(double partProgressSize)
{
    Q_D(PackageManagerCore);

    QList<std::pair<QString, QString>> archivesToDownload;
    quint64 totalSize = 0;
    const QList<Component *> components = orderedComponentsToInstall();
    for (Component *component : components) {
        const QStringList archives = component->downloadableArchives();
        for (const QString &archive : archives) {
            archivesToDownload.append({
                QStringLiteral("installer://%1/%2").arg(component->name(), archive),
                QStringLiteral("%1/%2/%3").arg(component->repositoryUrl().toString(),
                                               component->name(), archive) });
        }
        totalSize += component->value(QStringLiteral("CompressedSize")).toULongLong();
    }
    if (archivesToDownload.isEmpty())
        return 0;

    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n') + tr("Downloading packages..."));

    DownloadArchivesJob job(this, QStringLiteral("downloadArchiveJob"));
    job.setAutoDelete(false);
    job.setArchivesToDownload(archivesToDownload);
    job.setExpectedTotalSize(totalSize);
    connect(this, &PackageManagerCore::installationInterrupted, &job, &Job::cancel);
    connect(this, &PackageManagerCore::downloadsHeldChanged, &job, &DownloadArchivesJob::setHeld);
    connect(&job, &DownloadArchivesJob::outputTextChanged, coordinator,
            &ProgressCoordinator::emitDetailTextChanged);
    connect(&job, &DownloadArchivesJob::downloadStatusChanged, coordinator,
            &ProgressCoordinator::additionalProgressStatusChanged);
    connect(&job, &DownloadArchivesJob::fileDownloadReady, d,
            &PackageManagerCorePrivate::addPathForDeletion);
    connect(&job, &DownloadArchivesJob::hashDownloadReady, d,
            &PackageManagerCorePrivate::addPathForDeletion);
    coordinator->registerPartProgress(&job, SIGNAL(progressChanged(double)), partProgressSize);
    int registered = 0;
    connect(&job, &DownloadArchivesJob::fileDownloadReady, this, [&registered] { ++registered; });

    // The archives go to the user's own temporary folder: fetched with the
    // user's rights, they stay the user's and need no server round trips.
    const bool elevated = AdminRights::isClientActive();
    if (elevated)
        dropAdminRights();
    job.start();
    job.waitForFinished();
    if (elevated)
        gainAdminRights();

    // The last progress line would stay on the page as if the run went on.
    if (job.error() != 0)
        coordinator->emitAdditionalProgressStatus(QString());
    if (job.error() == JobError::Canceled)
        interrupt();
    else if (job.error() != 0)
        throw Error(job.errorString());

    if (d->statusCanceledOrFailed())
        throw Error(tr("Installation canceled by user."));

    coordinator->emitAdditionalProgressStatus(tr("All downloads finished."));
    emit downloadArchivesFinished();
    return registered;
}

quint64 PackageManagerCorePrivate::installationResourcesSpace()
{
    if (m_installationResourcesSpace != 0)
        return m_installationResourcesSpace;
    if (!isInstaller())
        return 0;

    quint64 space = 0;
    if (PackageManagerCore::createLocalRepositoryFromBinary()) {
        const QList<Component *> all = m_core->components(PackageManagerCore::All);
        for (Component *component : all)
            space += quint64(m_core->size(component, QStringLiteral("CompressedSize")));
    }

    if (m_core->tavloBaseBinary().isEmpty() && !m_disableWriteMaintenanceTool) {
        try {
            QFile binary(installerBinaryPath());
            if (!binary.open(QIODevice::ReadOnly))
                throw Error(binary.errorString());
            const BinaryLayout layout = BinaryContent::binaryLayout(&binary,
                                                                    BinaryContent::BinaryCookie);
            space += quint64(layout.contentStart);
            // The tool's data file carries the installer's resources on.
            for (const Range<qint64> &resource : layout.metaResourceRanges)
                space += quint64(resource.length());
        } catch (const Error &error) {
            qCWarning(lcDeveloperBuild).noquote()
                << "Could not add maintenance tool size to required disk space. "
                   + error.message();
            space += FallbackMaintenanceToolSize;
        }
    }
    m_installationResourcesSpace = space;
    return space;
}

} // namespace Tavlo
