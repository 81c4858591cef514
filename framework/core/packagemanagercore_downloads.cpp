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

QList<std::pair<QString, QString>> PackageManagerCorePrivate::archivesToDownload(
    const QList<Component *> &components, quint64 *totalSize, QHash<QString, int> *owners)
{
    QList<std::pair<QString, QString>> archives;
    quint64 total = 0;
    for (qsizetype index = 0; index < components.size(); ++index) {
        Component *component = components.at(index);
        const QStringList names = component->downloadableArchives();
        for (const QString &archive : names) {
            archives.append({
                QStringLiteral("installer://%1/%2").arg(component->name(), archive),
                QStringLiteral("%1/%2/%3").arg(component->repositoryUrl().toString(),
                                               component->name(), archive) });
            if (owners)
                owners->insert(archives.constLast().first, int(index));
        }
        total += component->value(QStringLiteral("CompressedSize")).toULongLong();
    }
    if (totalSize)
        *totalSize = total;
    return archives;
}

void PackageManagerCorePrivate::prepareDownloadJob(DownloadArchivesJob *job,
    const QList<std::pair<QString, QString>> &archives, quint64 totalSize, double share,
    int *registered)
{
    ProgressCoordinator *coordinator = ProgressCoordinator::instance();
    job->setAutoDelete(false);
    job->setArchivesToDownload(archives);
    job->setExpectedTotalSize(totalSize);
    connect(m_core, &PackageManagerCore::installationInterrupted, job, &Job::cancel);
    connect(m_core, &PackageManagerCore::downloadsHeldChanged, job, &DownloadArchivesJob::setHeld);
    connect(job, &DownloadArchivesJob::outputTextChanged, coordinator,
            &ProgressCoordinator::emitDetailTextChanged);
    connect(job, &DownloadArchivesJob::downloadStatusChanged, coordinator,
            &ProgressCoordinator::additionalProgressStatusChanged);
    connect(job, &DownloadArchivesJob::fileDownloadReady, this,
            &PackageManagerCorePrivate::addPathForDeletion);
    connect(job, &DownloadArchivesJob::hashDownloadReady, this,
            &PackageManagerCorePrivate::addPathForDeletion);
    coordinator->registerPartProgress(job, SIGNAL(progressChanged(double)), share);
    // Lives as long as the job, which the caller declares after the count.
    connect(job, &DownloadArchivesJob::fileDownloadReady, job, [registered] { ++*registered; });
    // The label lets events through: a cancel taken there reaches the job,
    // which then never starts.
    coordinator->emitLabelAndDetailTextChanged(QLatin1Char('\n')
                                               + PackageManagerCore::tr("Downloading packages..."));
}

QString PackageManagerCorePrivate::downloadResult(const DownloadArchivesJob &job)
{
    // The last progress line would stay on the page as if the run went on.
    if (job.error() != 0)
        ProgressCoordinator::instance()->emitAdditionalProgressStatus(QString());
    if (job.error() == JobError::Canceled)
        m_core->interrupt();
    else if (job.error() != 0)
        return job.errorString();

    if (statusCanceledOrFailed())
        return PackageManagerCore::tr("Installation canceled by user.");

    ProgressCoordinator::instance()->emitAdditionalProgressStatus(
        PackageManagerCore::tr("All downloads finished."));
    emit m_core->downloadArchivesFinished();
    return QString();
}

int PackageManagerCore::downloadNeededArchives(double partProgressSize)
{
    Q_D(PackageManagerCore);

    quint64 totalSize = 0;
    const QList<std::pair<QString, QString>> archivesToDownload
        = d->archivesToDownload(orderedComponentsToInstall(), &totalSize);
    if (archivesToDownload.isEmpty())
        return 0;

    int registered = 0;
    DownloadArchivesJob job(this, QStringLiteral("downloadArchiveJob"));
    d->prepareDownloadJob(&job, archivesToDownload, totalSize, partProgressSize, &registered);

    // The archives go to the user's own temporary folder: fetched with the
    // user's rights, they stay the user's and need no server round trips.
    const bool elevated = AdminRights::isClientActive();
    // A cancel taken before the job was made has no job to reach.
    if (!d->statusCanceledOrFailed()) {
        if (elevated)
            dropAdminRights();
        job.start();
        job.waitForFinished();
        if (elevated)
            gainAdminRights();
    }

    const QString error = d->downloadResult(job);
    if (!error.isEmpty())
        throw Error(error);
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
