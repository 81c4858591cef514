// Where the package trees come from: the metadata job brings the
// repositories' descriptions into the cache, its items become package
// sources, and the update finder reads them.

#include "packagemanagercore.h"
#include "packagemanagercore_p.h"

#include "errors.h"
#include "globals.h"
#include "joberror.h"
#include "metadata.h"
#include "pathcomponent.h"
#include "update.h"
#include "updatefinder.h"

namespace Tavlo {

namespace {

// No part of the framework produces it; a job that does has ignored an error.
constexpr int IgnoredError = 150283;

} // namespace

bool PackageManagerCore::clearLocalCache(QString *error)
{
    MetadataJob &job = d_func()->m_metadataJob;
    const bool cleared = job.clearCache();
    if (!cleared && error)
        *error = job.errorString();
    return cleared;
}

bool PackageManagerCorePrivate::fetchMetaInformationFromRepositories(DownloadType type)
{
    if (isOfflineOnly() && type != CompressedRepositories)
        return true;

    m_updates = false;
    m_repoFetched = false;
    m_updateSourcesAdded = false;
    m_metadataJob.setDownloadType(type);

    try {
        m_metadataJob.start();
        m_metadataJob.waitForFinished();
    } catch (const Error &error) {
        setStatus(PackageManagerCore::Failure,
                  tr("Cannot retrieve meta information: %1").arg(error.message()));
        return m_repoFetched;
    }

    const int error = m_metadataJob.error();
    // A fetch of the plain repositories starts the list; the compressed
    // ones' fetch that follows adds to it.
    if (type != CompressedRepositories)
        m_repositoryFailures.clear();
    if (error == NoError || error == IgnoredError) {
        // The others answered; which one did not, and why, is said in the
        // output and kept for the pages.
        const QStringList failures = m_metadataJob.repositoryFailures();
        for (const QString &failure : failures) {
            if (m_repositoryFailures.contains(failure))
                continue;
            m_repositoryFailures.append(failure);
            qCWarning(lcInstallerInstallLog).noquote() << tr("Cannot read the repository %1").arg(failure);
        }
        m_repoFetched = true;
        return true;
    }
    // Not one repository answering is a failed download as well: another
    // mirror may help.
    if (error == MetadataDownloadError || m_metadataJob.noRepositoryAnswered())
        emit m_core->metadataDownloadFailed();
    // A cancel is the user's choice, not a failure: the wizard's exit code
    // and the caller's reaction depend on telling the two apart.
    setStatus(error == Canceled ? PackageManagerCore::Canceled : PackageManagerCore::Failure,
              m_metadataJob.errorString());
    return false;
}

bool PackageManagerCorePrivate::addUpdateResourcesFromRepositories(bool compressedRepository)
{
    if (!compressedRepository && m_updateSourcesAdded)
        return true;

    const QList<Metadata *> metadata = m_metadataJob.metadata();
    if (metadata.isEmpty()) {
        m_updateSourcesAdded = true;
        return true;
    }

    QSet<PackageSource> &sources = compressedRepository ? m_compressedPackageSources
                                                        : m_packageSources;
    sources.clear();
    if (!compressedRepository) {
        m_updates = false;
        m_updateSourcesAdded = false;
        if (isInstaller())
            sources.insert(PackageSource(QUrl(QStringLiteral("resource://metadata/")), 1));
    }

    for (const Metadata *item : metadata) {
        const Repository repository = item->repository();
        if (compressedRepository && !repository.isCompressed())
            continue;
        const int status = m_core->status();
        if (status == PackageManagerCore::Canceled || status == PackageManagerCore::Failure)
            return false;
        if (item->path().isEmpty())
            continue;
        const PackageSource source(QUrl::fromLocalFile(item->path()),
                                   repository.isCompressed() ? 2 : 0,
                                   repository.postLoadComponentScript());
        if (repository.isCompressed())
            m_compressedPackageSources.insert(source);
        else
            m_packageSources.insert(source);
    }

    if (!sources.isEmpty()) {
        m_updateSourcesAdded = true;
        return true;
    }
    setStatus(PackageManagerCore::Failure, tr("Cannot find any update source information."));
    return false;
}

namespace {

// Why the package cannot be installed, or nothing: its name, version and
// archive names become folders and files of the download and metadata
// directories.
QString unusableNameReason(const LumoUpdater::Update *update)
{
    const QString name = update->data(QStringLiteral("Name")).toString();
    const QString version = update->data(QStringLiteral("Version")).toString();
    const bool online = !update->packageSource().url.scheme().isEmpty();
    if (!isSafePathComponent(name)) {
        return PackageManagerCore::tr("Cannot use component \"%1\": its name cannot be used as a "
                                      "file name.").arg(name);
    }
    if (online && !isSafePathComponent(version)) {
        return PackageManagerCore::tr("Cannot use component \"%1\": its version \"%2\" cannot be "
                                      "used as a file name.").arg(name, version);
    }
    const QStringList archives = update->data(QStringLiteral("DownloadableArchives")).toString()
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &archive : archives) {
        const QString trimmed = archive.trimmed();
        if (!trimmed.isEmpty() && !isSafePathComponent(version + trimmed)) {
            return PackageManagerCore::tr("Cannot use component \"%1\": its archive \"%2\" cannot be "
                                          "used as a file name.").arg(name, trimmed);
        }
    }
    return QString();
}

} // namespace

QList<LumoUpdater::Update *> PackageManagerCorePrivate::remotePackages()
{
    // Packages that cannot be downloaded are neither shown nor registered.
    const auto usable = [this](const QList<LumoUpdater::Update *> &all) {
        QList<LumoUpdater::Update *> kept;
        for (LumoUpdater::Update *update : all) {
            const QString reason = unusableNameReason(update);
            if (reason.isEmpty()) {
                kept.append(update);
            } else if (!m_unusablePackages.contains(update->data(QStringLiteral("Name")).toString())) {
                qCWarning(lcInstallerInstallLog).noquote() << reason;
                m_unusablePackages.insert(update->data(QStringLiteral("Name")).toString(), reason);
            }
        }
        return kept;
    };
    if (m_updates && m_updateFinder)
        return usable(m_updateFinder->updates());
    m_unusablePackages.clear();

    delete m_updateFinder;
    m_updateFinder = new LumoUpdater::UpdateFinder;
    m_updateFinder->setAutoDelete(false);
    m_updateFinder->setPackageSources(m_packageSources + m_compressedPackageSources);
    m_updateFinder->setLocalPackageHub(m_localPackageHub);
    // The cache check has read most descriptions already.
    QList<LumoUpdater::UpdatesInfo> parsed;
    for (Metadata *item : m_metadataJob.metadata())
        parsed.append(item->takeDescription());
    m_updateFinder->setParsedDescriptions(parsed);
    m_updateFinder->run();

    const QList<LumoUpdater::Update *> updates = usable(m_updateFinder->updates());
    if (updates.isEmpty()) {
        // Name the repositories, not the cache files they were read from.
        QStringList repositories;
        for (const Metadata *item : m_metadataJob.metadata())
            repositories.append(item->repository().url().toString(QUrl::RemoveUserInfo));
        repositories.removeDuplicates();
        repositories.sort();
        const QString reason = repositories.isEmpty()
            ? m_updateFinder->errorString()
            : tr("no packages in %1").arg(repositories.join(QLatin1String(", ")));
        setStatus(PackageManagerCore::Failure, tr("Cannot retrieve remote tree: %1.").arg(reason));
        return {};
    }
    m_updates = true;
    return updates;
}

} // namespace Tavlo
