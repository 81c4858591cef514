// Repository updates announced by a description: repositories to add,
// remove or replace, which make the fetch start over, and the credentials
// a server or proxy asks for.

#include "metadatajob.h"

#include "authenticationrequiredexception.h"
#include "credentialsprompt.h"
#include "filetaskitem.h"
#include "globals.h"
#include "joberror.h"
#include "abstractmetadatacore.h"
#include "packagemanagerproxyfactory.h"
#include "settings.h"
#include "utils.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomElement>

namespace Tavlo {

namespace {

using RepositoryUpdates = QMultiHash<QString, std::pair<Repository, Repository>>;

// Applies updates to the configured repositories and writes the maintenance
// configuration when something changed in a maintenance tool.
bool updateConfiguredRepositories(AbstractMetadataCore *core, const RepositoryUpdates &updates,
                                  bool withCategories)
{
    Settings &settings = core->settings();
    if (withCategories && settings.updateRepositoryCategories(updates) == Settings::RepositoriesUpdated)
        qCDebug(lcDeveloperBuild) << "Repository categories updated.";
    bool changed = settings.updateDefaultRepositories(updates) == Settings::RepositoriesUpdated;
    if (!changed && withCategories)
        changed = settings.updateUserRepositories(updates) == Settings::RepositoriesUpdated;
    if (!changed)
        return false;
    if (core->isMaintainer()) {
        const QString targetDir = core->value(QStringLiteral("TargetDir"));
        const bool gainRights = !QFileInfo(targetDir).isWritable();
        if (gainRights)
            core->gainAdminRights();
        core->writeMaintenanceConfigFiles();
        if (gainRights)
            core->dropAdminRights();
    }
    return true;
}

} // namespace

QUrl resolveUrl(const FileTaskResult &result, const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isRelative())
        return parsed;
    const FileTaskItem item = result.value(TaskItemRole).value<FileTaskItem>();
    return QUrl(item.source()).resolved(parsed);
}

MetadataJob::FetchStatus MetadataJob::parseRepositoryUpdates(const QDomElement &root,
                                                             const FileTaskResult &result,
                                                             Metadata *metadata)
{
    const QDomElement element = root.firstChildElement(QStringLiteral("RepositoryUpdate"));
    if (element.isNull())
        return FetchSuccess;
    const RepositoryUpdates updates = searchAdditionalRepositories(element, result, *metadata);
    if (updates.isEmpty())
        return FetchSuccess;
    return setAdditionalRepositories(updates, result, *metadata);
}

RepositoryUpdates MetadataJob::searchAdditionalRepositories(const QDomNode &repoUpdate,
                                                            const FileTaskResult &result,
                                                            const Metadata &metadata)
{
    RepositoryUpdates updates;
    for (QDomNode node = repoUpdate.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("Repository"))
            continue;
        const QString action = element.attribute(QStringLiteral("action"));
        if (action == QLatin1String("add")) {
            Repository repository(resolveUrl(result, element.attribute(QStringLiteral("url"))),
                                  true, false);
            repository.setUsername(element.attribute(QStringLiteral("username")));
            repository.setPassword(element.attribute(QStringLiteral("password")));
            repository.setDisplayName(element.attribute(QStringLiteral("displayname")));
            updates.insert(action, { repository, Repository() });
            qDebug() << "Repository to add:" << repository.displayname();
        } else if (action == QLatin1String("remove")) {
            Repository repository(resolveUrl(result, element.attribute(QStringLiteral("url"))),
                                  true, false);
            repository.setDisplayName(element.attribute(QStringLiteral("displayname")));
            updates.insert(action, { repository, Repository() });
            qDebug() << "Repository to remove:" << repository.displayname();
        } else if (action == QLatin1String("replace")) {
            Repository oldRepository(resolveUrl(result, element.attribute(QStringLiteral("oldUrl"))),
                                     true, false);
            Repository newRepository(resolveUrl(result, element.attribute(QStringLiteral("newUrl"))),
                                     true, false);
            newRepository.setUsername(element.attribute(QStringLiteral("username")));
            newRepository.setPassword(element.attribute(QStringLiteral("password")));
            newRepository.setDisplayName(element.attribute(QStringLiteral("displayname")));
            // The settings take a replacement as (old, new).
            updates.insert(action, { oldRepository, newRepository });
            qDebug() << "Replace repository" << oldRepository.displayname() << "with"
                     << newRepository.displayname();
        } else {
            qDebug() << "Invalid additional repositories action set in Updates.xml fetched from"
                     << metadata.repository().displayname() << "line:" << element.lineNumber();
        }
    }
    return updates;
}

MetadataJob::FetchStatus MetadataJob::setAdditionalRepositories(RepositoryUpdates repositoryUpdates,
                                                                const FileTaskResult &result,
                                                                const Metadata &metadata)
{
    Settings &settings = m_core->settings();
    const QSet<Repository> temporaries = settings.temporaryRepositories();
    const auto dropFetched = [this, &result]() {
        QFile::remove(result.target());
        m_defaultRepositoriesFetched = false;
        qDeleteAll(m_fetchedMetadata);
        m_fetchedMetadata.clear();
    };

    if (temporaries.contains(metadata.repository())) {
        QSet<Repository> added;
        for (auto it = repositoryUpdates.cbegin(); it != repositoryUpdates.cend(); ++it) {
            if (it.key() == QLatin1String("add"))
                added.insert(it.value().first);
            else if (it.key() == QLatin1String("replace"))
                added.insert(it.value().second);
        }
        added.subtract(temporaries);
        if (added.isEmpty())
            return FetchSuccess;
        settings.addTemporaryRepositories(added, true);
        dropFetched();
        return FetchRestart;
    }

    if (!updateConfiguredRepositories(m_core, repositoryUpdates, false))
        return FetchSuccess;
    dropFetched();
    return FetchRestart;
}

void MetadataJob::handleAuthenticationRequired(const AuthenticationRequiredException &e)
{
    qCWarning(lcInstallerInstallLog).noquote() << e.message();
    if (e.type() == AuthenticationRequiredException::Proxy) {
        PackageManagerProxyFactory *factory = m_core->proxyFactory();
        if (factory->askProxyCredentials(e.proxy())) {
            m_core->setProxyFactory(factory);
            reset();
            restart();
        } else {
            delete factory;
            reset();
            emitFinishedWithError(TransferFailure, tr("Missing proxy credentials."));
        }
        return;
    }
    if (e.type() != AuthenticationRequiredException::Server) {
        reset();
        emitFinishedWithError(TransferFailure, tr("Failure to fetch repositories."));
        return;
    }

    QString username;
    QString password;
    if (m_core->isCommandLineInstance()) {
        qCDebug(lcInstallerInstallLog) << "Server Requires Authentication";
        qCDebug(lcInstallerInstallLog) << "You need to supply a username and password to access this site.";
        askForCredentials(&username, &password, QStringLiteral("Username: "),
                          QStringLiteral("Password: "));
    } else if (CredentialsPrompt *dialog = CredentialsPrompt::dialogPrompt()) {
        // The wizard's login dialog starts from what was tried last.
        const QAuthenticator tried = e.taskItem().value(AuthenticatorRole).value<QAuthenticator>();
        username = tried.user();
        password = tried.password();
        if (!dialog->askServerCredentials(e.message(), &username, &password)) {
            username.clear();
            password.clear();
        }
    }
    if (username.isEmpty()) {
        reset();
        emitFinishedWithError(TransferFailure, tr("Authentication failed."));
        return;
    }

    const Repository oldRepository = e.taskItem().value(FirstUserRole).value<Repository>();
    Repository newRepository = oldRepository;
    newRepository.setUsername(username);
    newRepository.setPassword(password);

    Settings &settings = m_core->settings();
    QSet<Repository> temporaries = settings.temporaryRepositories();
    if (temporaries.contains(oldRepository)) {
        temporaries.remove(oldRepository);
        temporaries.insert(newRepository);
        // In place of the one without the login; whether the temporary ones
        // stand beside the defaults or replace them stays as it was set.
        settings.setTemporaryRepositories(temporaries, settings.hasReplacementRepos());
    } else {
        RepositoryUpdates updates;
        updates.insert(QStringLiteral("replace"), { oldRepository, newRepository });
        updateConfiguredRepositories(m_core, updates, true);
    }
    reset();
    restart();
}

} // namespace Tavlo
